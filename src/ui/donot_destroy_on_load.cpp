/*
 * Builds the tree of services that outlives scene loads. The template hangs them under a root
 * whose Awake keeps the first copy and destroys later ones, while the boot child runs the start-up
 * hook.
 */
#include "ui/donot_destroy_on_load.h"

#include <string>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/scene_manager.h"
#include "ui/base_controller.h"
#include "ui/music.h"
#include "ui/screen_fader.h"
#include "ui/sound.h"
#include "ui/ui_hooks.h"

namespace orbrail {

void DonotDestroyOnLoad::Awake() {
    KeepOnlyInstance(*this, instance);
}

void DonotDestroyOnLoad::OnDestroy() {
    // A later copy passes through here too when it is destroyed, and must not clear the pointer to
    // the copy that was kept.
    if (instance.get() == this) instance = nullptr;
}

void BootRap::Awake() {
    DontDestroyOnLoad(node());
    InitInfo();
}

void BootRap::InitInfo() {
    if (const auto& initInfo = GameRun::Current().part<UiHooks>().initInfo) initInfo();
}

void RegisterRunWideTemplate() {
    Templates::Register(std::string(RUN_WIDE_TEMPLATE), [] {
        Node* root = Node::Create("RunWide");
        root->AddComponent<DonotDestroyOnLoad>();
        Node::Create("BootRap", root)->AddComponent<BootRap>();
        Node::Create("Music", root)->AddComponent<Music>();
        Node::Create("Sound", root)->AddComponent<Sound>();
        Node::Create("ScreenFader", root)->AddComponent<ScreenFader>();
        return root;
    });
}

}  // namespace orbrail
