#include "app/online_session.h"

#include <map>
#include <memory>
#include <mutex>
#include <ostream>

#include "art/canvas.h"
#include "art/picture_art.h"
#include "backend/sdl/sdl_services.h"
#include "engine/texture.h"
#include "platform/url_opener.h"
#include "services/app_util.h"
#include "services/c_utils_web.h"
#include "services/http_util.h"
#include "services/online_services.h"
#include "services/promote_quit_dialog.h"
#include "services/services_hooks.h"
#include "services/services_state.h"

namespace orbrail {

namespace {

// A headless frame is 1/60 s of game time: while a request is pending it waits up to that
// long for the network, so requests complete in about as many frames as in the window.
constexpr int HEADLESS_NETWORK_WAIT_MS = 16;
// A picture's decode and cache write are bounded by the decoder's size limits (tens of
// milliseconds): a headless frame waits for them whole, so a picture arrives on the same
// frame in every run.
constexpr int HEADLESS_PICTURE_WAIT_MS = 5000;

// Makes a downloaded picture one of the window's pictures: a drawing of its own name that
// scales the sprite's rectangle of the texture to the size asked (nearest pixel).
std::string RegisterDownloadedPicture(const Sprite& sprite, const std::string& key) {
    if (!sprite.texture || sprite.width <= 0 || sprite.height <= 0) return {};
    // The same picture shown again (a friend's avatar on each visit of the map) keeps its
    // drawing rather than adding one.
    static std::mutex guard;
    const std::lock_guard lock(guard);
    static std::map<std::string, std::pair<std::weak_ptr<const Texture>, std::string>> shown;
    const std::string shownKey = key + "#" + std::to_string(sprite.x) + "," +
                                 std::to_string(sprite.y) + "," + std::to_string(sprite.width) +
                                 "," + std::to_string(sprite.height);
    if (const auto it = shown.find(shownKey);
        it != shown.end() && it->second.first.lock() == sprite.texture)
        return it->second.second;
    static int serial = 0;
    const std::string name = "download/" + std::to_string(++serial);
    shown[shownKey] = {sprite.texture, name};
    const float aspect = static_cast<float>(sprite.width) / static_cast<float>(sprite.height);
    art::RegisterDrawing(name, aspect, [sprite](art::Canvas& canvas) {
        const Texture& texture = *sprite.texture;
        art::Image image(canvas.Width(), canvas.Height());
        for (int y = 0; y < image.height; ++y) {
            const int ty = sprite.y + y * sprite.height / image.height;
            for (int x = 0; x < image.width; ++x) {
                const int tx = sprite.x + x * sprite.width / image.width;
                const std::uint8_t* from =
                    texture.rgba.data() + (static_cast<std::size_t>(ty) * texture.width + tx) * 4;
                std::copy(from, from + 4, image.Pixel(x, y));
            }
        }
        canvas.Blit(image, 0, 0);
    });
    return name;
}

}  // namespace

OnlineSession::OnlineSession(const std::optional<std::filesystem::path>& dataDir, Opener opener,
                             std::ostream& err, std::optional<unsigned long long> seed) {
    if (seed) RandomUtil::Seed(*seed);
    if (const std::string error = SetUpOnlineServices(dataDir.value_or(std::filesystem::path()));
        !error.empty()) {
        err << "orbrail: " << error << "; the online services use their defaults\n";
    }
    // Friends' pictures are drawn in screenshots too.
    ServicesHooks& pictures = GameRun::Current().part<ServicesHooks>();
    pictures.showPicture = RegisterDownloadedPicture;
    if (opener == Opener::Desktop) {
        UrlOpener::SetCurrent(std::make_shared<sdl::SdlUrlOpener>());
        pictures.showPromotePicture = RegisterDownloadedPicture;
    } else {
        UrlOpener::SetCurrent(std::make_shared<RecordingUrlOpener>());
        ServicesState& state = GameRun::Current().part<ServicesState>();
        state.httpWaitPerFrameMs = HEADLESS_NETWORK_WAIT_MS;
        state.pictureWaitMs = HEADLESS_PICTURE_WAIT_MS;
    }
}

OnlineSession::~OnlineSession() {
    TearDownOnlineServices();
    if (GameRun* run = GameRun::CurrentOrNull()) {
        run->part<ServicesHooks>() = ServicesHooks{};
        run->part<ServicesState>().httpWaitPerFrameMs = 0;
        run->part<ServicesState>().pictureWaitMs = 0;
    }
    RandomUtil::Unseed();
}

}  // namespace orbrail
