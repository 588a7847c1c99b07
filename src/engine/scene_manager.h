#pragma once

#include <functional>

#include "engine/engine.h"

namespace orbrail {

// Scenes by build index, on the current engine. A scene is made by its builder function;
// LoadScene takes effect at the frame's flush: every node not kept alive
// (DontDestroyOnLoad) is destroyed, the builder runs, then sceneLoaded is raised.
struct SceneManager {
    static void Register(int buildIndex, std::function<void()> builder) {
        Engine::Current().RegisterScene(buildIndex, std::move(builder));
    }
    static void LoadScene(int buildIndex) { Engine::Current().LoadScene(buildIndex); }
    static int GetActiveSceneIndex() { return Engine::Current().activeSceneIndex(); }
    static Event<int>& sceneLoaded() { return Engine::Current().sceneLoaded; }
};

// Templates by name, on the current engine (see Engine::RegisterTemplate).
struct Templates {
    static void Register(std::string name, Engine::Factory factory) {
        Engine::Current().RegisterTemplate(std::move(name), std::move(factory));
    }
    static bool Has(std::string_view name) { return Engine::Current().HasTemplate(name); }
};

}  // namespace orbrail
