/*
 * Fills the run's service settings from a settings object and derives from them the probe address,
 * the store page address and the web client. ReadFrom changes only members that are present and
 * valid, so the rest keep what they held, and it reports just the first problem found.
 * InstallWebClient looks at the root address once, when called, so it belongs after ReadFrom, and
 * a later change of root needs another call.
 */
#include "services/service_settings.h"

#include "platform/game_run.h"
#include "platform/settings.h"
#include "platform/web_address.h"
#include "services/app_util.h"

namespace orbrail {

ServiceSettings& ServiceSettings::Current() {
    return GameRun::Current().part<ServiceSettings>();
}

std::string ServiceSettings::ReadFrom(const Settings& settings) {
    std::string firstError;
    // A wrong type or a bad address leaves the target untouched and the reading goes on. An empty
    // string is accepted only where allowEmpty says that empty has a meaning of its own, such as
    // no service root.
    const auto readAddress = [&](const char* name, std::string& target, bool allowEmpty) {
        std::string error;
        const auto value = settings.GetString(name, error);
        if (!error.empty()) {
            if (firstError.empty()) firstError = error;
            return;
        }
        if (!value) return;
        if ((value->empty() && allowEmpty) || IsHttpAddress(*value)) {
            target = *value;
        } else if (firstError.empty()) {
            firstError =
                settings.Origin() + ": field \"" + name + "\": not an http or https address";
        }
    };
    readAddress("serviceRootUrl", serviceRootUrl, true);
    readAddress("storeDetailsUrlPrefix", storeDetailsUrlPrefix, false);
    readAddress("iosDeveloperPageUrl", iosDeveloperPageUrl, false);
    readAddress("connectivityProbeUrl", connectivityProbeUrl, true);
    readAddress("gameStorePageUrl", gameStorePageUrl, true);
    readAddress("moreGamesPageUrl", moreGamesPageUrl, false);
    readAddress("sharePictureUrl", sharePictureUrl, true);
    std::string error;
    if (const auto title = settings.GetString("shareTitle", error)) {
        if (!title->empty() && title->size() <= 200) {
            shareTitle = *title;
        } else if (firstError.empty()) {
            firstError = settings.Origin() + ": field \"shareTitle\": not 1-200 characters";
        }
    } else if (!error.empty() && firstError.empty()) {
        firstError = error;
    }
    // The string is shared with the title's read, so it is emptied to keep that member's error
    // from being taken for this one's.
    error.clear();
    if (const auto version = settings.GetString("serviceApiVersion", error)) {
        serviceApiVersion = *version;
    } else if (!error.empty() && firstError.empty()) {
        firstError = error;
    }
    // Both bounds are inclusive, and a value outside them is reported rather than clamped. The
    // store callback converts the unit, so 1500 ms becomes 1.5 s and 25 percent becomes 0.25.
    const auto readInteger = [&](const char* name, std::int64_t lo, std::int64_t hi, auto&& store) {
        std::string e;
        const auto value = settings.GetInteger(name, e);
        if (!e.empty()) {
            if (firstError.empty()) firstError = e;
        } else if (value && (*value < lo || *value > hi)) {
            if (firstError.empty())
                firstError = settings.Origin() + ": field \"" + name + "\": not in " +
                             std::to_string(lo) + "-" + std::to_string(hi);
        } else if (value) {
            store(*value);
        }
    };
    readInteger("adLoadDelayMs", 0, 600000,
                [&](std::int64_t v) { adLoadDelaySeconds = static_cast<float>(v) / 1000.0f; });
    readInteger("adFillPercent", 0, 100,
                [&](std::int64_t v) { adFillRate = static_cast<float>(v) / 100.0f; });
    readInteger("pictureCacheMiB", 1, 4096, [&](std::int64_t v) {
        // The cast comes before the multiplication so that the product is formed in the wide type:
        // the upper bound, 4096 MiB, is 4294967296 bytes, one more than 32 bits hold.
        pictureCacheMaxBytes = static_cast<std::uintmax_t>(v) * 1024 * 1024;
    });
    while (!serviceRootUrl.empty() && serviceRootUrl.back() == '/')
        serviceRootUrl.pop_back();
    return firstError;
}

std::string ServiceSettings::ProbeUrl() const {
    if (!connectivityProbeUrl.empty()) return connectivityProbeUrl;
    return serviceRootUrl.empty() ? std::string() : serviceRootUrl + "/";
}

std::string ServiceSettings::GameStorePage() const {
    if (!gameStorePageUrl.empty()) return gameStorePageUrl;
    return storeDetailsUrlPrefix + EscapeUrlValue(AppUtil::PACKAGE);
}

void InstallWebClient(const ServiceSettings& settings) {
    if (settings.serviceRootUrl.empty()) {
        WebClient::SetCurrent(nullptr);
    } else {
        CurlWebClient::Options options;
        options.localAddresses = LocalKindOfRoot(settings.serviceRootUrl);
        WebClient::SetCurrent(std::make_shared<CurlWebClient>(options));
    }
}

}  // namespace orbrail
