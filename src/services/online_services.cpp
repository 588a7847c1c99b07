/*
 * Connects the online services to a run and disconnects them again. SetUpOnlineServices makes the
 * settings current, installs the web client and fills the UI hooks; the controllers themselves are
 * made later, when the initInfo hook is called. TearDownOnlineServices puts back default settings
 * and empties the same hooks, so a hook added to one function belongs in the other too.
 */
#include "services/online_services.h"

#include "engine/engine.h"
#include "engine/node.h"
#include "platform/settings.h"
#include "platform/url_opener.h"
#include "platform/web_client.h"
#include "progress/c_utils_clock.h"
#include "progress/corvane_utils.h"
#include "services/ad_controller.h"
#include "services/app_init_info.h"
#include "services/c_utils_web.h"
#include "services/config_controller.h"
#include "services/facebook_controller.h"
#include "services/promote_controller.h"
#include "services/promote_quit_dialog.h"
#include "ui/dialog.h"
#include "services/rating.h"
#include "services/service_settings.h"
#include "ui/donot_destroy_on_load.h"
#include "ui/map_controller.h"
#include "ui/ad_layer.h"
#include "ui/my_button.h"
#include "ui/ui_hooks.h"

namespace orbrail {

std::string SetUpOnlineServices(const std::filesystem::path& dataDir) {
    ServiceSettings settings;
    settings.dataDir = dataDir;
    std::string error;
    if (!dataDir.empty()) {
        const Settings::Loaded loaded = Settings::Load(dataDir / Settings::kFileName);
        // A file that fails to load is not read at all, so the settings keep their defaults apart
        // from dataDir.
        error = loaded.error.empty() ? settings.ReadFrom(loaded.settings) : loaded.error;
    }
    ServiceSettings::Current() = settings;
    InstallWebClient(settings);
    UiHooks& hooks = GameRun::Current().part<UiHooks>();
    hooks.initInfo = [] {
        AppInitInfo::Load();
        // The instance checks let initInfo be called again without making a second set of
        // controllers. The statement after the creation dereferences PromoteController::instance,
        // which Awake sets, so Awake has to run while the component is being added.
        if (!ConfigController::instance && !PromoteController::instance) {
            CreateServiceControllers();
            // Once a run, before any picture is fetched: the cache keeps only what the
            // cached documents and the saved game still name, within its size cap.
            PromoteController::instance->StartRoutine(
                CUtils::PrunePictureCache(CUtils::NamedPictures()));
        }
        if (!AdUnitController::instance) CreateAdControllers(MakeAdNetwork());
        if (!FacebookController::instance) CreateSocialControllers(MakeSocialNetwork());
    };
    InstallAdLayer();
    hooks.showInterstitialIfReady = [] {
        if (AdLayer::Get().IsInterstitialReady()) AdLayer::Get().ShowInterstitial();
    };
    hooks.promotionEligible = [] {
        // Before initInfo has made the controllers there is no instance, and the answer is simply
        // that nothing can be promoted.
        PromoteController* controller = PromoteController::instance.get();
        return controller != nullptr && controller->HasPromote(Promote::PromoteType::QuitDialog);
    };
    hooks.shouldAskRate = [](int unlockLevel) {
        return Rating::ShouldAskRate(unlockLevel, CUtils::IsGameRated(), CUtils::GetCurrentTime(),
                                     Corvane::Utils::GetAskRateTime());
    };
    return error;
}

void TearDownOnlineServices() {
    ServiceSettings::Current() = ServiceSettings{};
    WebClient::SetCurrent(nullptr);
    UrlOpener::SetCurrent(nullptr);
    // The run may have ended before (with its last engine): then its hooks went with it.
    if (GameRun* run = GameRun::CurrentOrNull()) {
        UiHooks& hooks = run->part<UiHooks>();
        hooks.initInfo = nullptr;
        hooks.promotionEligible = nullptr;
        hooks.shouldAskRate = nullptr;
        hooks.showInterstitialIfReady = nullptr;
    }
    UninstallAdLayer();
}

Node* CreateServiceControllers() {
    Node* node = Engine::Current().CreateNode("OnlineServices");
    node->AddComponent<ConfigController>();
    node->AddComponent<PromoteController>();
    // Without this the node and both controllers would go with the scene, and their instances with
    // them.
    Engine::Current().DontDestroyOnLoad(node);
    RegisterServiceDialogTemplates();
    return node;
}

}  // namespace orbrail
