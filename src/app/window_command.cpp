#include "app/window_command.h"

#include <iostream>
#include <memory>

#include "app/headless_runner.h"
#include "app/screenshot_command.h"
#include "app/window_run.h"

namespace orbrail {

namespace {

// The defaults are the values used when an option is absent. level, levelFile and script only
// serve as targets for registration: the run reads the option objects instead, because an option
// made by another adder leaves these fields untouched.
struct WindowArgs {
    int level = 0;
    std::string levelFile;
    std::string screenshot;
    double at = 0;
    std::string script;
    std::string size = "540x960";
    std::string windowSize = "540x960";
    bool software = false;
    bool noVsync = false;
    bool noSymbols = false;
    bool fullBoard = false;
    bool demoArt = false;
    int benchFrames = 0;
    bool benchStartup = false;
    int scene = 0;
    bool benchFades = false;
};

// Another adder may already have made --level / --level-file; then its values are read.
CLI::Option* Find(CLI::App& app, const std::string& name) {
    // Gives null for an unknown name, where get_option would throw.
    return app.get_option_no_throw(name);
}

// The options the run reads through CLI11: those another adder may have made, and those
// whose presence matters.
struct WindowOptionHandles {
    CLI::Option* level = nullptr;
    CLI::Option* levelFile = nullptr;
    CLI::Option* screenshot = nullptr;
    CLI::Option* bench = nullptr;
    CLI::Option* script = nullptr;
    CLI::Option* windowSize = nullptr;
    CLI::Option* scene = nullptr;
};

// The level, board or scene the options name.
LevelChoice ChosenLevel(const WindowArgs& args, const WindowOptionHandles& seen) {
    LevelChoice choice;
    if (seen.level->count() > 0) choice.level = seen.level->as<int>();
    if (seen.levelFile->count() > 0) choice.levelFile = seen.levelFile->as<std::string>();
    choice.fullBoard = args.fullBoard && !choice.Any();
    choice.demoArt = args.demoArt && !choice.Any() && !choice.fullBoard;
    choice.startScene = args.scene;
    return choice;
}

// --screenshot: one frame rendered offscreen into a PNG file.
int TakeScreenshot(const WindowArgs& args, CLI::App& app, const GlobalOptions& options,
                   const WindowOptionHandles& seen, const LevelChoice& choice) {
    ScreenshotOptions s;
    s.out = args.screenshot;
    s.level = choice;
    s.at = args.at;
    s.seed = options.seed;
    if (seen.script->count() > 0) s.script = seen.script->as<std::string>();
    if (CLI::Option* autoplay = Find(app, "--autoplay")) s.autoplay = autoplay->count() > 0;
    if (!ParseSize(args.size, s.width, s.height)) {
        std::cerr << "orbrail: --size must be WxH, for example 540x960\n";
        return 2;
    }
    s.symbols = !args.noSymbols;
    // The whole game shows the saved game of a data folder that was named.
    if (CLI::Option* d = Find(app, "--data-dir"); d != nullptr && d->count() > 0)
        s.dataDir = options.dataDir;
    return RunScreenshot(s, std::cerr);
}

// The game in a window, or a measurement of it.
int OpenWindow(const WindowArgs& args, CLI::App& app, const GlobalOptions& options,
               const WindowOptionHandles& seen, const LevelChoice& choice) {
    WindowRunOptions w;
    w.level = choice;
    w.seed = options.seed;
    w.frames = options.frames;
    if (!ParseSize(args.windowSize, w.width, w.height)) {
        std::cerr << "orbrail: --window-size must be WxH, for example 540x960\n";
        return 2;
    }
    w.sizeGiven = seen.windowSize->count() > 0;
    w.software = args.software;
    w.vsync = !args.noVsync;
    w.noSymbols = args.noSymbols;
    if (CLI::Option* autoplay = Find(app, "--autoplay")) w.autoplay = autoplay->count() > 0;
    // The bot plays levels: without one it plays the campaign on from the current level.
    w.level.currentLevel = w.autoplay && !choice.Any();
    if (seen.bench->count() > 0) {
        w.benchFrames = args.benchFrames;
        w.benchFades = args.benchFades;
        // Without a level (or a scene) the measurement plays the full board.
        w.level.fullBoard = !choice.Any() && !choice.demoArt && seen.scene->count() == 0;
    }
    // A level file is played on a save of its own in memory: its stars are not the
    // stars of a level of the map.
    if (!w.level.levelFile && !w.level.fullBoard && !w.level.demoArt) w.dataDir = options.dataDir;
    w.settingsDir = options.dataDir;
    w.logGiven = options.logFile.has_value();
    w.benchStartup = args.benchStartup;
    return RunWindow(w, std::cout, std::cerr);
}

}  // namespace

Command AddWindowCommand(CLI::App& app, const GlobalOptions& options) {
    auto args = std::make_shared<WindowArgs>();
    // The headless level options (--level, --level-file, --dump ...) come with it, and its
    // run plays every headless case.
    Command headless = AddHeadlessLevelOptions(app, options);
    CLI::Option* level = Find(app, "--level");
    if (level == nullptr) {
        level = app.add_option("--level", args->level, "Open level N")->check(CLI::PositiveNumber);
    }
    CLI::Option* levelFile = Find(app, "--level-file");
    if (levelFile == nullptr) {
        levelFile = app.add_option("--level-file", args->levelFile, "Open the level in FILE");
    }
    level->excludes(levelFile);
    CLI::Option* screenshot = app.add_option("--screenshot", args->screenshot,
                                             "Render one frame offscreen into OUT.png and exit");
    CLI::Option* at = app.add_option("--at", args->at, "Screenshot moment, seconds of play")
                          ->check(CLI::Range(0.0, 3600.0));
    // The headless level options may already have made --script; then its value is read.
    CLI::Option* script = Find(app, "--script");
    if (script == nullptr) {
        script = app.add_option("--script", args->script, "Input script fed while simulating");
    }
    CLI::Option* size = app.add_option("--size", args->size, "Screenshot size WxH (540x960)");
    CLI::Option* windowSize =
        app.add_option("--window-size", args->windowSize,
                       "Window size WxH (540x960, fitted to the screen; else the last size)");
    app.add_flag("--software", args->software, "Draw with SDL's software renderer");
    app.add_flag("--no-vsync", args->noVsync, "Do not wait for the display's refresh");
    app.add_flag("--full-board", args->fullBoard,
                 "Show the measurement board (300 marbles on two paths) instead of a level");
    app.add_flag("--demo-art", args->demoArt,
                 "Show every marble kind, the items and a banner instead of a level");
    app.add_flag("--no-symbols", args->noSymbols,
                 "Marbles without colour-blind symbols for this run (F2 toggles the setting)");
    CLI::Option* scene =
        app.add_option("--scene", args->scene,
                       "Without a level: open the game at scene N (0 home, 1 the map)")
            ->check(CLI::Range(0, 1));
    app.add_flag("--bench-fades", args->benchFades,
                 "With --bench-frames: change scenes through the fader every 1.5 s");
    CLI::Option* bench = app.add_option("--bench-frames", args->benchFrames,
                                        "Measure N frames in the window and print the figures")
                             ->check(CLI::Range(1, 1000000));
    app.add_flag("--bench-startup", args->benchStartup,
                 "Open the window, show the first frame, print the time it took and quit");
    if (CLI::Option* autoplay = Find(app, "--autoplay")) {
        autoplay->description(
            "The bot plays the level: headless, in a screenshot, or in the window (where A "
            "toggles it and any other key or a press takes over)");
    }
    at->needs(screenshot);
    size->needs(screenshot);
    screenshot->needs(at);

    const WindowOptionHandles seen{level, levelFile, screenshot, bench, script, windowSize, scene};
    Command command;
    command.app = &app;
    command.run = [args, &app, &options, seen, headlessRun = headless.run]() -> int {
        const LevelChoice choice = ChosenLevel(*args, seen);
        if (seen.screenshot->count() > 0) return TakeScreenshot(*args, app, options, seen, choice);
        if (options.headless) return headlessRun ? headlessRun() : RunGame(options);
        return OpenWindow(*args, app, options, seen, choice);
    };
    return command;
}

}  // namespace orbrail
