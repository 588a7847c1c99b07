#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "ui/music.h"

namespace orbrail {

// The run-wide template a scene controller makes when the run has none yet: the fader, the
// music and the sound players (see donot_destroy_on_load.h).
inline constexpr std::string_view RUN_WIDE_TEMPLATE = "RunWide";

// The base of every scene controller (home, map, level): makes the run-wide objects once,
// counts the scene's entries, saves the preference store before the first frame and when
// the app is paused or resumed, tells the scene-entered listener and starts the scene's
// music.
class BaseController : public Behaviour {
  public:
    // The run-wide template; empty: none is made.
    std::string donotDestroyOnLoad{RUN_WIDE_TEMPLATE};
    // The scene's name: the entry counter's key and the scene-entered event.
    std::string sceneName;
    // The scene's music; None keeps whatever plays.
    Music::Type music = Music::Type::None;
    // How often this scene has been entered, this entry included.
    int numofEnterScene = 0;

    // Every scene entered is told, before its first frame, to the run's
    // UiHooks::onEnterScene (the app-wide event hooks).

    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;
};

}  // namespace orbrail
