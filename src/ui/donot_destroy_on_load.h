#pragma once

#include <functional>

#include "engine/behaviour.h"
#include "engine/engine_local.h"
#include "engine/object.h"

namespace orbrail {

// Marks the root of the run-wide objects: the first copy is kept across scene loads and
// becomes `instance`; a later copy (a scene loaded again) destroys itself, so the objects
// exist once.
class DonotDestroyOnLoad : public Behaviour {
  public:
    static inline Instance<DonotDestroyOnLoad> instance;

    void Awake() override;
    void OnDestroy() override;
};

// The boot object: kept for the whole run; loads the stored start-up values when made.
class BootRap : public Behaviour {
  public:
    // Loads the stored server information (the start-up values); empty until the online
    // services set it.
    static inline std::function<void()> initInfo;

    void Awake() override;
    void InitInfo();
};

// Registers the template "RunWide" (RUN_WIDE_TEMPLATE): DonotDestroyOnLoad with the boot
// object, Music, Sound and the ScreenFader as children.
void RegisterRunWideTemplate();

}  // namespace orbrail
