/*
 * Turns the web service's configuration document into a GameConfig and keeps the one in use. Awake
 * loads the cached text, then Start asks the service for a newer one, which ApplyConfig checks,
 * stores and loads back through GetConfig. A fetched document and a cached one thus take the same
 * path into `config`, and a refused one changes neither the store nor `config`.
 */
#include "services/config_controller.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "progress/pref_catalogue.h"
#include "services/app_util.h"
#include "services/document_reader.h"

namespace orbrail {

// Starts from an empty record, not from Defaults: {"adPeriod": 90} gives a rewardedVideoPeriod of
// 0, not 60. The readers share `error`, so one test at the end discards the whole record if a
// member was refused.
std::optional<GameConfig> GameConfig::Parse(std::string_view text, std::string& error) {
    const auto object = ParseDocumentObject(text, error);
    if (!object) return std::nullopt;
    GameConfig config;
    DocumentReader reader(*object, error);
    if (const nlohmann::json* ids = reader.Object("adUnitIds")) {
        DocumentReader inner(*ids, error, "adUnitIds.");
        inner.Read("androidInterstitial", config.adUnitIds.androidInterstitial);
        inner.Read("iosInterstitial", config.adUnitIds.iosInterstitial);
        inner.Read("androidBanner", config.adUnitIds.androidBanner);
        inner.Read("iosBanner", config.adUnitIds.iosBanner);
        inner.Read("androidRewarded", config.adUnitIds.androidRewarded);
        inner.Read("iosRewarded", config.adUnitIds.iosRewarded);
    }
    reader.Read("adPeriod", config.adPeriod);
    reader.Read("rewardedVideoPeriod", config.rewardedVideoPeriod);
    reader.Read("rewardedVideoAmount", config.rewardedVideoAmount);
    reader.Read("androidPackageID", config.androidPackageID);
    reader.Read("iosAppID", config.iosAppID);
    reader.Read("macAppID", config.macAppID);
    reader.Read("facebookPageID", config.facebookPageID);
    if (!error.empty()) return std::nullopt;
    return config;
}

GameConfig GameConfig::Defaults() {
    GameConfig config;
    config.adPeriod = 120;
    config.rewardedVideoPeriod = 60;
    config.rewardedVideoAmount = 5;
    config.androidPackageID = AppUtil::PACKAGE;
    return config;
}

GameConfig ConfigController::Config() {
    if (ConfigController* controller = instance.get()) return controller->config;
    return GameConfig::Defaults();
}

std::string ConfigController::KeyPref() const {
    return PrefCatalogue::GameConfig(versionAPI);
}

void ConfigController::Awake() {
    instance = this;
    GetConfig();
}

void ConfigController::Start() {
    // The key makes the request conditional and lets GetDataFromServer see whether ApplyConfig
    // stored the text. No onCurrent is passed: when the document is unchanged, the copy loaded in
    // Awake stays in use.
    StartRoutine(GetDataFromServer(rootUrl + versionAPI + DOCUMENT,
                                   [this](const std::string& data) { ApplyConfig(data); },
                                   KeyPref()));
}

void ConfigController::GetConfig() {
    const std::string key = KeyPref();
    const auto text = ReadCachedDocument(key);
    if (!text) return;
    std::string error;
    if (auto parsed = GameConfig::Parse(*text, error)) {
        config = std::move(*parsed);
        configSource = key;
    } else {
        Debug::Warning(key + ": the cached configuration is not used: " + error);
    }
}

void ConfigController::ApplyConfig(const std::string& data) {
    std::string error;
    // Parsed here just as a test, before the store is touched: storing first would overwrite the
    // good copy.
    if (!GameConfig::Parse(data, error)) {
        Debug::Warning(rootUrl + versionAPI + DOCUMENT +
                       ": the configuration is refused: " + error);
        return;
    }
    StoreCachedDocument(KeyPref(), data);
    GetConfig();
}

}  // namespace orbrail
