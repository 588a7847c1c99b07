#pragma once

#include <functional>
#include <string>
#include <utility>

#include "engine/behaviour.h"
#include "engine/engine.h"
#include "engine/engine_local.h"
#include "engine/node.h"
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

// The Awake of a behaviour that exists once per run: the first one made becomes `instance` and
// its node is kept across scene loads; a later one (its scene loaded again, or a second copy
// of its template) has its node destroyed at once. Whether `self` is the one kept.
template <class T>
bool KeepOnlyInstance(T& self, Instance<T>& instance) {
    if (instance && instance.get() != &self) {
        self.engine().Destroy(self.node());
        return false;
    }
    instance = &self;
    self.engine().DontDestroyOnLoad(self.node());
    return true;
}

// The run's single T: the one that exists, else a new T on a new node `name` that is kept
// across scene loads (it becomes `instance`).
template <class T>
T& RunWideInstance(Instance<T>& instance, std::string name) {
    if (T* existing = instance.get()) return *existing;
    Node* node = Node::Create(std::move(name));
    Engine::Current().DontDestroyOnLoad(node);
    T* made = node->AddComponent<T>();
    instance = made;
    return *made;
}

// The boot object: kept for the whole run; loads the stored start-up values when made.
class BootRap : public Behaviour {
  public:
    // Loads the stored server information (the start-up values) through the run's
    // UiHooks::initInfo.

    void Awake() override;
    void InitInfo();
};

// Registers the template "RunWide" (RUN_WIDE_TEMPLATE): DonotDestroyOnLoad with the boot
// object, Music, Sound and the ScreenFader as children.
void RegisterRunWideTemplate();

}  // namespace orbrail
