#include "app/online_session.h"

#include <memory>
#include <ostream>

#include "backend/sdl/sdl_services.h"
#include "engine/texture.h"
#include "platform/url_opener.h"
#include "services/app_util.h"
#include "services/online_services.h"

namespace orbrail {

OnlineSession::OnlineSession(const std::optional<std::filesystem::path>& dataDir, Opener opener,
                             std::ostream& err, std::optional<unsigned long long> seed) {
    if (seed) RandomUtil::Seed(*seed);
    if (const std::string error = SetUpOnlineServices(dataDir.value_or(std::filesystem::path()));
        !error.empty()) {
        err << "orbrail: " << error << "; the online services use their defaults\n";
    }
    ImageDecoder::SetCurrent(std::make_shared<sdl::SdlImageDecoder>());
    if (opener == Opener::Desktop) {
        UrlOpener::SetCurrent(std::make_shared<sdl::SdlUrlOpener>());
    } else {
        UrlOpener::SetCurrent(std::make_shared<RecordingUrlOpener>());
    }
}

OnlineSession::~OnlineSession() {
    TearDownOnlineServices();
    ImageDecoder::SetCurrent(nullptr);
    RandomUtil::Unseed();
}

}  // namespace orbrail
