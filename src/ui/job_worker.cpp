/*
 * Connects run-wide events to stored progress and social data: Awake installs the scene hook,
 * Start subscribes and OnDestroy unsubscribes.
 */
#include "ui/job_worker.h"

#include <climits>

#include "progress/currency_controller.h"
#include "ui/base_controller.h"
#include "ui/social_events.h"
#include "ui/ui_hooks.h"

namespace orbrail {

void JobWorker::Awake() {
    instance = this;
    // Looks the worker up at each call and does not capture `this`, because the hook is stored
    // outside the worker.
    GameRun::Current().part<UiHooks>().onEnterScene = [](const std::string& name) {
        if (JobWorker* j = instance.get(); j != nullptr && j->onEnterScene) j->onEnterScene(name);
    };
}

void JobWorker::Start() {
    credited_ = CurrencyController::onBallanceIncreased->Add(this, [](int amount) {
        const long long total = static_cast<long long>(CUtils::GetLeaderboardScore()) + amount;
        // Summed in 64 bits and capped: 2147483000 + 1000 would overflow an int, so INT_MAX is
        // stored.
        CUtils::SetLeaderboardScore(static_cast<int>(std::min<long long>(total, INT_MAX)));
    });
    SocialEvents::onFacebookLoginComplete->Add(this, [](SocialFriends& friends) {
        if (!friends.HasFriendsData()) friends.GetInvitableFriends();
    });
    subscribedSocial_ = true;
}

void JobWorker::OnDestroy() {
    CurrencyController::onBallanceIncreased->Remove(credited_);
    if (subscribedSocial_) SocialEvents::onFacebookLoginComplete->Remove(this);
}

}  // namespace orbrail
