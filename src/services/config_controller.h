#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/engine_local.h"
#include "engine/object.h"
#include "services/connect_server.h"

namespace orbrail {

struct AdUnitIds {
    std::string androidInterstitial, iosInterstitial;
    std::string androidBanner, iosBanner;
    std::string androidRewarded, iosRewarded;
};

// The game configuration document (JSON): members matched by name, missing ones zero or
// empty, unknown ones ignored.
struct GameConfig {
    AdUnitIds adUnitIds;
    int adPeriod = 0;
    int rewardedVideoPeriod = 0;
    int rewardedVideoAmount = 0;
    std::string androidPackageID;
    std::string iosAppID;
    std::string macAppID;
    std::string facebookPageID;

    // The record of a document; nothing with `error` naming the member when the text is
    // not a JSON object or a member has the wrong type.
    static std::optional<GameConfig> Parse(std::string_view text, std::string& error);
    // The configuration the game starts with before any document.
    static GameConfig Defaults();
};

// Keeps the configuration document: the cached copy is loaded when the controller is made,
// and a fresh copy is fetched before its first frame and replaces it.
class ConfigController : public ConnectServer {
  public:
    static inline Instance<ConfigController> instance;
    static constexpr const char* DOCUMENT = "/config.txt";

    GameConfig config = GameConfig::Defaults();
    // Where `config` came from: the cached document's store key, empty while it is the
    // game's own.
    std::string configSource;

    // The current configuration (the defaults while there is no controller).
    static GameConfig Config();
    std::string KeyPref() const;  // "game_config_" + versionAPI

    void Awake() override;
    void Start() override;

    // Loads the cached copy when there is one that parses; otherwise `config` stays.
    void GetConfig();
    // Caches the document and loads it. A document that does not parse is not cached (the
    // good copy before it stays) and leaves `config` as it is; both are logged.
    void ApplyConfig(const std::string& data);
};

}  // namespace orbrail
