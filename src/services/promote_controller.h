#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/engine_local.h"
#include "engine/object.h"
#include "services/connect_server.h"

namespace orbrail {

// One cross-promotion of the promotion document.
struct Promote {
    enum class PromoteType { QuitDialog = 0, PopupDialog = 1 };
    enum class RewardType { None = 0, RemoveAds = 1, Currency = 2 };

    PromoteType type = PromoteType::QuitDialog;
    std::string package;  // the promoted app's package identifier; the promotion's key
    std::string featureUrl;
    int featureWidth = 0;
    int featureHeight = 0;
    std::string message;
    RewardType rewardType = RewardType::None;
    int rewardValue = 0;
    std::string rewardMessage;
};

// The promotion document: {"promotes": [Promote, ...]}.
struct Promotes {
    // The `promotes` list of a document (nothing when it has none). False with `error`
    // naming the member when the text is not a JSON object or a member has the wrong type.
    static bool Parse(std::string_view text, std::optional<std::vector<Promote>>& promotes,
                      std::string& error);
};

// Keeps the promotion list, pays the reward for an installed promoted app once, and picks
// the promotion of the quit dialog.
class PromoteController : public ConnectServer {
  public:
    static inline Instance<PromoteController> instance;
    static constexpr const char* DOCUMENT = "/promote.txt";
    static constexpr float TOAST_SECONDS = 1.5f;
    // The rubies a promotion may pay; a document's value outside them pays nothing.
    static constexpr int MIN_REWARD = 1;
    static constexpr int MAX_REWARD = 1000;

    std::optional<std::vector<Promote>> promotes;

    std::string KeyPref() const;  // "promotes_" + versionAPI

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

    // The current list, else the cached copy's, else nothing.
    std::optional<std::vector<Promote>> GetPromotes();
    // A document's list; nothing (and a log line) when it does not parse.
    static std::optional<std::vector<Promote>> GetPromotes(const std::string& data);
    // Caches the document, takes its list and caches every promotion's picture. A document
    // that does not parse is not cached and changes nothing (logged).
    void ApplyPromotion(const std::string& data);
    // Re-checks the installed promoted apps: clears the ads flag when no RemoveAds app is
    // installed, lets a removed RemoveAds app be rewarded again, and pays every installed,
    // clicked and unrewarded app.
    void UpdatePromotion();
    // A promotion of that type whose app is not installed and whose picture is cached,
    // chosen uniformly at random; nothing when there is none.
    std::optional<Promote> GetPromote(Promote::PromoteType promoteType);
    // Whether GetPromote would find one (draws no random number).
    bool HasPromote(Promote::PromoteType promoteType) const;
    static void OnInstallClick(std::string_view package);
    static bool IsRewarded(std::string_view package);
    std::vector<std::string> GetPackages() const;
    // The packages that are installed and not yet rewarded, in list order.
    std::vector<std::string> GetInstalledApp() const;
    // Pays every package of the list whose install was clicked.
    void Reward(const std::vector<std::string>& packages);
    // Pays the package's reward (of its first entry) once: a package already rewarded is
    // paid nothing, however often the document lists it; a ruby value outside MIN_REWARD ..
    // MAX_REWARD is refused with a log line and leaves the package unrewarded. The reward
    // and the package's mark are committed together or not at all; the toast says which.
    void Reward(const std::string& package);
    void CacheFeature();
};

}  // namespace orbrail
