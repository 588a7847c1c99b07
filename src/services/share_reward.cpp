/*
 * Runs the share button with its one-time ruby reward, and the map's log-in and invite buttons.
 * Both behaviours go through the FacebookController instance, which may be missing, so each entry
 * point looks it up again and does nothing without it. Network answers come back through
 * callbacks, while the map buttons follow the log-in state by checking it in every Update.
 */
#include "services/share_reward.h"

#include <nlohmann/json.hpp>

#include "engine/controls.h"
#include "engine/node.h"
#include "platform/log.h"
#include "platform/prefs_store.h"
#include "progress/c_player_prefs.h"
#include "progress/currency_controller.h"
#include "progress/pref_catalogue.h"
#include "services/facebook_controller.h"
#include "services/service_settings.h"
#include "ui/sound.h"
#include "ui/toast.h"

namespace orbrail {

void Test::Start() {
    FacebookController* facebook = FacebookController::instance.get();
    if (facebook == nullptr || !facebook->network || facebook->network->IsInitialized()) return;
    std::shared_ptr<SocialNetwork> network = facebook->network;
    network->Init(
        [network] {
            if (network->IsInitialized()) {
                network->ActivateApp();
                Debug::Info("FB has been initialized.");
            } else {
                Debug::Warning("Failed to Initialize the Facebook SDK");
            }
        },
        {});
}

void Test::Share() {
    Sound::PlayButton();
    FacebookController* facebook = FacebookController::instance.get();
    if (facebook == nullptr || !facebook->network) return;
    SocialNetwork& network = *facebook->network;
    if (!network.IsLoggedIn()) {
        // The log-in callback looks the controller up afresh, because the instance may have
        // changed or gone before the answer comes. It only completes the log-in and shares nothing
        // itself.
        network.LogInWithReadPermissions({READ_PERMISSION}, [](const SocialResult&) {
            FacebookController* c = FacebookController::instance.get();
            if (c != nullptr && c->IsLoggedIn()) c->OnLoggedIn();
        });
        return;
    }
    const ServiceSettings& settings = ServiceSettings::Current();
    network.ShareLink(settings.GameStorePage(), settings.shareTitle, SHARE_DESCRIPTION,
                      settings.sharePictureUrl, [](const SocialResult& r) {
                          if (r.cancelled) {
                              Toast::ShowMessage("Cancelled", TOAST_SECONDS);
                              return;
                          }
                          // An error is only logged and does not end the callback: whether the
                          // reward is due depends on the raw answer containing "posted" and on the
                          // mark not being stored yet. A share that fails either test ends without
                          // a toast.
                          if (!r.error.empty()) Debug::Warning("share: " + r.error);
                          PrefsStore& store = CPlayerPrefs::Current().Store();
                          if (r.raw.find("posted") == std::string::npos ||
                              store.HasKey(PrefCatalogue::FB_SHARE))
                              return;
                          // The reward and its mark are one commit: never one without the
                          // other, so a refused one can be earned by the next share.
                          const bool paid = CurrencyController::CreditWith(
                              SHARE_REWARD,
                              [&store] {
                                  return static_cast<bool>(
                                      store.SetInt(PrefCatalogue::FB_SHARE, 1));
                              },
                              {PrefCatalogue::FB_SHARE});
                          Toast::ShowMessage(
                              paid ? "You got 3 free rubies" : "The 3 rubies could not be saved",
                              TOAST_SECONDS);
                      });
}

void SocialMapButtons::Start() {
    // The button's callback keeps a handle, not a bare pointer, so a press after this behaviour is
    // gone does nothing.
    Handle<SocialMapButtons> self(this);
    if (Button* b = login.get()) {
        b->onClick = [] {
            Sound::PlayButton();
            if (FacebookController* c = FacebookController::instance.get()) c->LoginFacebook();
        };
    }
    if (Button* b = invite.get()) {
        b->onClick = [self] {
            if (SocialMapButtons* s = self.get()) s->OnInviteClick();
        };
    }
    if (FacebookController* c = FacebookController::instance.get()) {
        // These callbacks capture nothing of this behaviour, so they stay valid on the controller
        // after the map's buttons are destroyed. Assigning them replaces whatever was set before.
        c->onAppRequestComplete = [] {
            Toast::ShowMessage("Invitations sent", TOAST_SECONDS);
        };
        c->onAppRequestFailed = [](const std::string&) {
            Toast::ShowMessage("The invitations could not be sent", TOAST_SECONDS);
        };
    }
    // Sets the buttons' visibility at once instead of leaving it to the next Update.
    Update();
}

void SocialMapButtons::Update() {
    const FacebookController* c = FacebookController::instance.get();
    const bool in = c != nullptr && c->IsLoggedIn();
    // SetActive is called only on a change: logged in with the log-in button active gives true ==
    // true, so it is hidden, and on the next frame false == true leaves it alone. A missing
    // controller counts as logged out.
    if (Button* b = login.get(); b != nullptr && b->node()->activeSelf() == in)
        b->node()->SetActive(!in);
    if (Button* b = invite.get(); b != nullptr && b->node()->activeSelf() != in)
        b->node()->SetActive(in);
    if (wantInvite_ && c != nullptr && c->HasFriendsData()) {
        // Cleared before the page opens, so one press opens it once and not on every following
        // frame.
        wantInvite_ = false;
        OpenInvitePage();
    }
}

void SocialMapButtons::OnInviteClick() {
    Sound::PlayButton();
    FacebookController* c = FacebookController::instance.get();
    if (c == nullptr || !c->IsLoggedIn()) return;
    if (!c->HasFriendsData()) {
        wantInvite_ = true;
        c->GetInvitableFriends();
        return;
    }
    // The friends are asked for again even when some are known, but the page opens straight away
    // without waiting for the answer.
    c->GetInvitableFriends();
    OpenInvitePage();
}

void SocialMapButtons::OpenInvitePage() {
    FacebookController* c = FacebookController::instance.get();
    if (c == nullptr) return;
    // Friends data can be present while there is no list to invite from, so this is checked
    // separately from HasFriendsData.
    if (!c->invitableFriends) {
        Toast::ShowMessage("Not enough friends to invite yet", TOAST_SECONDS);
        return;
    }
    c->CustomInviteFriends();
}

}  // namespace orbrail
