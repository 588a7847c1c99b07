#pragma once

#include <functional>
#include <string>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/event.h"
#include "engine/object.h"

namespace orbrail {

// The hub of app-wide event hooks (one per run). Each hook is a callback that may be empty;
// raising an empty one does nothing. Before its first frame it keeps the lifetime ruby
// total: every credit of the balance raises the stored leaderboard score by its amount.
// The scene controllers' scene-entered report reaches onEnterScene. After each login to the
// social network it asks for the friends when none are known yet.
class JobWorker : public Behaviour {
  public:
    static inline Instance<JobWorker> instance;

    std::function<void(const std::string&)> onEnterScene;
    std::function<void()> onLink2Store;
    std::function<void()> onDailyGiftReceived;
    std::function<void()> onShowBanner, onCloseBanner;
    std::function<void()> onShowFixedBanner;
    std::function<void()> onShowInterstitial;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    Event<int>::Token credited_;
    bool subscribedSocial_ = false;
};

}  // namespace orbrail
