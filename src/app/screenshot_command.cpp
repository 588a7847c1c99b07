#include "app/screenshot_command.h"

#include "app/saved_game.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <regex>

#include "app/online_session.h"
#include "backend/sdl/font.h"
#include "backend/sdl/offscreen.h"
#include "backend/sdl/png_file.h"
#include "backend/sdl/sdl_renderer.h"
#include "bot/autoplay.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/time.h"
#include "play/script.h"
#include "play/script_player.h"
#include "progress/c_player_prefs.h"
#include "platform/game_run.h"

namespace orbrail {

bool ParseSize(const std::string& text, int& width, int& height) {
    static const std::regex pattern(R"(^([0-9]{2,4})[xX]([0-9]{2,4})$)");
    std::smatch m;
    if (!std::regex_match(text, m, pattern)) return false;
    const int w = std::stoi(m[1].str()), h = std::stoi(m[2].str());
    // The pattern lets 10 to 9999 through, so "10x960" gets this far and fails here; its digit
    // limit also keeps stoi from overflowing. The outputs stay untouched on failure.
    if (w < 16 || h < 16 || w > 4096 || h > 4096) return false;
    width = w;
    height = h;
    return true;
}

namespace {

// The screenshot itself: the scene played to its moment and drawn to the file. Returns the
// run's exit code.
int TakeScreenshot(const ScreenshotOptions& options, std::vector<ScriptEvent> script,
                   std::ostream& err) {
    // The screenshot's run: the online services fill its hooks before its engine is made.
    GameRun run;
    GameRun::Scope inRun(run);
    // The adverts, promotions and pictures of the whole game, as a headless run has them.
    OnlineSession online(options.dataDir, OnlineSession::Opener::Record, err, options.seed);
    Engine engine;
    Camera::main().SetViewport(options.width, options.height);
    if (const std::string error = LoadWindowScene(engine, options.level, options.seed);
        !error.empty()) {
        err << "orbrail: " << error << "\n";
        return 2;
    }
    const auto frames = static_cast<int>(std::llround(options.at * 60.0));
    // The same script plays into the same frames as in a headless run of the level.
    ScriptPlayer player(std::move(script));
    std::optional<Autoplay> bot;
    if (options.autoplay) bot.emplace(options.seed);
    for (int frame = 1; frame <= frames; ++frame) {
        if (bot)
            bot->BeforeFrame();
        else
            player.BeforeFrame(Time::ticks() + Time::HEADLESS_FRAME_TICKS);
        if (!player.error().empty()) {
            err << "orbrail: script: " << player.error() << "\n";
            UnloadWindowScene();
            return 2;
        }
        engine.Run(1);
    }
    int result = 0;
    try {
        sdl::TtfSession ttf;
        auto fonts = std::make_shared<sdl::Fonts>();
        sdl::Offscreen target(options.width, options.height);
        sdl::SdlRenderer renderer(target.renderer(), fonts, target.surface());
        renderer.SetSymbols(options.symbols);
        renderer.Render(engine);
        sdl::SavePng(target.Read(), options.out.string());
    } catch (const std::exception& e) {
        err << "orbrail: cannot make the screenshot: " << e.what() << "\n";
        result = 1;
    }
    UnloadWindowScene();
    return result;
}

}  // namespace

int RunScreenshot(const ScreenshotOptions& options, std::ostream& err) {
    std::vector<ScriptEvent> script;
    if (options.script) {
        try {
            script = LoadScript(*options.script);
        } catch (const std::exception& e) {
            err << "orbrail: cannot read script: " << e.what() << "\n";
            return 2;
        }
    }
    CPlayerPrefs prefs;  // the screenshot's: the saved game's when it shows the whole game
    const bool saved = options.dataDir && !options.level.Any();
    bool inUse = false;
    if (saved) OpenSavedGame(*options.dataDir, err, nullptr, &inUse);
    // Released however the screenshot ends; the last commit, when it ends normally, below.
    struct Closer {
        bool open;
        ~Closer() {
            if (open) CloseSavedGame();
        }
    } closer{saved};
    if (inUse) return EXIT_FOLDER_IN_USE;
    int result = TakeScreenshot(options, std::move(script), err);
    if (saved) {
        closer.open = false;
        if (const auto why = FinishSavedGame(*options.dataDir)) {
            err << "orbrail: " << *why << "\n";
            if (result == 0) result = EXIT_NOT_SAVED;
        }
    }
    return result;
}

}  // namespace orbrail
