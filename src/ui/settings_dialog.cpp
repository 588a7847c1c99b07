/*
 * Builds the settings panel the first time it is shown and ties each switch to a stored
 * preference. A switch starts from the stored value, or from what Music and Sound report, and each
 * press applies the new value and saves it. Symbols and fullscreen also go to the window through
 * UiHooks.
 */
#include "ui/settings_dialog.h"

#include <string>

#include "engine/controls.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "progress/c_player_prefs.h"
#include "ui/music.h"
#include "ui/sound.h"
#include "ui/ui_hooks.h"

namespace orbrail {

namespace {

constexpr int kSettingsOrder = Dialog::ORDER;  // with the other dialogs, over the overlay

Toggle* SettingRow(Node* panel, const std::string& name, const std::string& words, float y,
                   bool on, std::function<void(bool)> apply) {
    auto* t = MakeButton<Toggle>(panel, name, words, {0.0f, y}, {5.2f, 0.95f}, kSettingsOrder + 2);
    t->onWords = words + ": on";
    t->offWords = words + ": off";
    // Set without notifying, so building a row neither saves its setting nor plays a click.
    t->SetIsOnWithoutNotify(on);
    t->onValueChanged = [apply = std::move(apply)](bool value) {
        // Applied before the click, so the sound switch is heard when it turns effects on and
        // silent when it turns them off.
        apply(value);
        Sound::PlayButton();
    };
    return t;
}

}  // namespace

bool SettingsDialog::SymbolsOn() {
    return CPlayerPrefs::Current().GetBool(SYMBOLS_KEY, true);
}

bool SettingsDialog::AimLineOn() {
    return CPlayerPrefs::Current().GetBool(AIM_LINE_KEY, true);
}

bool SettingsDialog::FullscreenOn() {
    return CPlayerPrefs::Current().GetBool(FULLSCREEN_KEY, false);
}

void SettingsDialog::SetSymbols(bool on) {
    // Stored before the hook runs, so a hook that calls SymbolsOn() reads the new value.
    CPlayerPrefs::Current().SetBool(SYMBOLS_KEY, on);
    CPlayerPrefs::Current().Save();
    if (const auto& applySymbols = GameRun::Current().part<UiHooks>().applySymbols)
        applySymbols(on);
}

void SettingsDialog::SetFullscreen(bool on) {
    CPlayerPrefs::Current().SetBool(FULLSCREEN_KEY, on);
    CPlayerPrefs::Current().Save();
    if (const auto& applyFullscreen = GameRun::Current().part<UiHooks>().applyFullscreen)
        applyFullscreen(on);
}

void SettingsDialog::Show() {
    if (!built_) Build();
    Dialog::Show();
}

void SettingsDialog::Build() {
    built_ = true;
    Node* n = node();
    if (auto* title = GetComponent<TextRenderer>()) title->visible = false;
    n->SetPosition({0.0f, 0.0f, -2.0f});
    Node* panel = Node::Create("Panel", n);
    panel->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(7.0f, 9.8f))->sortingOrder =
        kSettingsOrder + 1;
    // Swallows presses that fall between the buttons; its order is one below theirs, so they still
    // get their own. It reaches down to y = -4.2, past the close button's lower edge at -3.6 -
    // 0.475 = -4.075.
    panel->AddComponent<Control>(glm::vec2(7.0f, 8.4f))->order = kSettingsOrder + 1;
    Node* title = Node::Create("Title", panel);
    title->SetLocalPosition({0.0f, 3.9f, 0.0f});
    auto* words = title->AddComponent<TextRenderer>("Settings", 0.7f);
    words->color = {1.0f, 0.86f, 0.35f, 1.0f};
    words->sortingOrder = kSettingsOrder + 2;
    // Rows stand 1.15 apart and are 0.95 high, which leaves a gap of 0.2.
    SettingRow(panel, "settings.music", "Music", 2.6f, Music::IsEnabled(),
               [](bool on) { Music::SetEnabled(on, true); CPlayerPrefs::Current().Save(); });
    SettingRow(panel, "settings.sound", "Sound", 1.45f, Sound::IsEnabled(),
               [](bool on) { Sound::SetEnabled(on); CPlayerPrefs::Current().Save(); });
    SettingRow(panel, "settings.symbols", "Symbols", 0.3f, SymbolsOn(), SetSymbols);
    SettingRow(panel, "settings.fullscreen", "Fullscreen", -0.85f, FullscreenOn(), SetFullscreen);
    // No hook here: the value is only stored, for AimLineOn() to read.
    SettingRow(panel, "settings.aimline", "Aim line", -2.0f, AimLineOn(), [](bool on) {
        CPlayerPrefs::Current().SetBool(AIM_LINE_KEY, on);
        CPlayerPrefs::Current().Save();
    });
    auto* close = MakeButton(panel, "settings.close", "Close", {0.0f, -3.6f}, {3.0f, 0.95f},
                             kSettingsOrder + 2);
    close->onClick = [self = Handle<SettingsDialog>(this)] {
        Sound::PlayButton();
        if (SettingsDialog* d = self.get()) {
            // The controller closes the dialog only while it is the current one; otherwise the
            // dialog closes itself.
            if (DialogController* c = DialogController::instance.get(); c && c->current.get() == d)
                c->CloseCurrentDialog();
            else
                d->Close();
        }
    };
}

}  // namespace orbrail
