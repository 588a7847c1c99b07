#pragma once

#include <functional>
#include <string_view>

#include "ui/dialog_controller.h"

namespace orbrail {

class Toggle;

// The settings dialog: switches for the music, the sound effects, the marbles' colour-blind
// symbols, fullscreen and the mouse's aim line, each applied at once and kept in the saved
// game, and a close button. Controls: settings.music, settings.sound, settings.symbols,
// settings.fullscreen, settings.aimline, settings.close.
class SettingsDialog : public Dialog {
  public:
    // Stored settings (bools, on when absent except fullscreen).
    static constexpr std::string_view SYMBOLS_KEY = "colour_symbols";
    static constexpr std::string_view FULLSCREEN_KEY = "fullscreen";
    static constexpr std::string_view AIM_LINE_KEY = "aim_line";

    // How the window applies the two display settings: UiHooks::applySymbols and
    // applyFullscreen (empty headless: only stored).

    static bool SymbolsOn();
    static bool FullscreenOn();
    static bool AimLineOn();
    static void SetSymbols(bool on);
    static void SetFullscreen(bool on);

    void Show() override;

  private:
    void Build();
    bool built_ = false;
};

}  // namespace orbrail
