#include "app/cli.h"

#include <iostream>
#include <random>
#include <string>

#include "app/saved_game.h"
#include "platform/data_dir.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/random.h"
#include "engine/resources.h"

namespace orbrail {
namespace {

std::uint64_t FreshSeed() {
    std::random_device device;
    return (static_cast<std::uint64_t>(device()) << 32) ^ device();
}

}  // namespace

int RunGame(const GlobalOptions& options) {
    if (!options.headless) {
        std::cerr << "orbrail: the window is not built yet; run with --headless\n";
        return 1;
    }
    // The run plays on the data folder's saved game (or, when it cannot be read, on one in
    // memory, leaving the file as it is), and commits what it changed when it ends.
    OpenSavedGame(options.dataDir, std::cerr);
    struct Closer {
        ~Closer() { CloseSavedGame(); }
    } closer;
    Engine engine;
    Random::Seed(options.seed);
    engine.RegisterScene(0, [] {});
    engine.LoadSceneNow(0);
    HeadlessBackend backend(engine);
    const int frames = options.frames.value_or(GlobalOptions::DEFAULT_HEADLESS_FRAMES);
    backend.Run(frames);
    std::cout << "{\"summary\":true,\"frames\":" << backend.framesRun()
              << ",\"seed\":" << options.seed << "}\n";
    return 0;
}

int RunCli(int argc, char** argv, const std::vector<CommandAdder>& commands) {
    GlobalOptions options;
    CLI::App app{"Orbrail, a marble shooter. Without a subcommand it plays the game.", "orbrail"};
    app.set_version_flag("--version", std::string("orbrail ") + ORBRAIL_VERSION);
    // Subcommands hand unknown options back, so global options may follow their names.
    app.fallthrough();
    app.add_flag("--headless", options.headless,
                 "Run without window, audio device or GPU, frames of exactly 1/60 s");
    std::uint64_t seed = 0;
    CLI::Option* seedOption =
        app.add_option("--seed", seed, "Seed of the random generator (random when absent)");
    int frames = 0;
    CLI::Option* framesOption =
        app.add_option("--frames", frames, "Frames to run (headless default: 600)")
            ->check(CLI::Range(0, 1000000000));
    std::string dataDir;
    app.add_option("--data-dir", dataDir,
                   "Folder of the saves (default $XDG_DATA_HOME/orbrail, else "
                   "~/.local/share/orbrail)");
    std::string assetDir;
    app.add_option("--asset-dir", assetDir, "Folder of the game data (default: built-in)");

    std::vector<Command> made;
    made.reserve(commands.size());
    for (const CommandAdder& add : commands) {
        Command c = add(app, options);
        if (c.app != nullptr) c.app->fallthrough();
        made.push_back(std::move(c));
    }

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e);
    }

    options.seedGiven = seedOption->count() > 0;
    options.seed = options.seedGiven ? seed : FreshSeed();
    if (framesOption->count() > 0) options.frames = frames;
    options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    options.assetDir = assetDir.empty() ? Resources::Root() : std::filesystem::path(assetDir);
    Resources::SetRoot(options.assetDir);
    // stdout is kept for JSON lines; the seed goes to stderr.
    std::cerr << "orbrail: seed " << options.seed << "\n";

    for (const Command& c : made)
        if (c.app != nullptr && c.app->parsed() && c.run) return c.run();
    return RunGame(options);
}

}  // namespace orbrail
