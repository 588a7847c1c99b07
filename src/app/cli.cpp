#include "app/cli.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <filesystem>
#include <iostream>
#include <limits>
#include <random>
#include <string>

#include "app/saved_game.h"
#include "engine/engine.h"
#include "engine/headless_backend.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "platform/data_dir.h"
#include "platform/log.h"
#include "progress/c_player_prefs.h"

namespace orbrail {
namespace {

// The data beside an installed program (PREFIX/bin/orbrail reads PREFIX/share/orbrail/assets);
// else the source tree's, built in.
std::filesystem::path DefaultAssetDir() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        const auto installed = exe.parent_path().parent_path() / "share" / "orbrail" / "assets";
        if (std::filesystem::is_directory(installed / "levels", ec)) return installed;
    }
    return Resources::Root();
}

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
    CPlayerPrefs prefs;
    bool inUse = false;
    OpenSavedGame(options.dataDir, std::cerr, nullptr, &inUse);
    if (inUse) return EXIT_FOLDER_IN_USE;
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
    KeepStandardStreamsOpen();
    GlobalOptions options;
    CLI::App app{"Orbrail, a marble shooter. Without a subcommand it plays the game.", "orbrail"};
    app.set_version_flag("--version", std::string("orbrail ") + ORBRAIL_VERSION);
    // Subcommands hand unknown options back, so global options may follow their names.
    app.fallthrough();
    app.add_flag("--headless", options.headless,
                 "Run without window, audio device or GPU, frames of exactly 1/60 s");
    // Read as text: the number reader would take "-1" and numbers past the range as 2^64-1.
    std::string seedText;
    CLI::Option* seedOption = app.add_option(
        "--seed", seedText, "Seed of the random generator, 0 to 2^64-1 (random when absent)");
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
    std::string logFile;
    CLI::Option* logOption = app.add_option(
        "--log", logFile,
        "Append every log line, with its time and level, to FILE (warnings and errors go to "
        "standard error too)");
    app.add_flag("--verbose", options.verbose,
                 "Show every log line on standard error, not only warnings and errors");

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
    if (options.seedGiven) {
        const auto seed = ParseSeed(seedText);
        if (!seed) {
            std::cerr << "orbrail: --seed must be a whole number from 0 to "
                      << std::numeric_limits<std::uint64_t>::max() << ", found \"" << seedText
                      << "\"\n";
            return 2;
        }
        options.seed = *seed;
    } else {
        options.seed = FreshSeed();
    }
    if (framesOption->count() > 0) options.frames = frames;
    options.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    options.assetDir = assetDir.empty() ? DefaultAssetDir() : std::filesystem::path(assetDir);
    if (logOption->count() > 0) options.logFile = std::filesystem::path(logFile);
    // Every mode keeps its log: warnings and errors on standard error (every line when
    // verbose), every line in the --log file.
    std::optional<std::string> logPath;
    if (options.logFile) logPath = options.logFile->string();
    Debug::RunLog log(logPath, options.verbose);
    if (log.failed()) {
        std::cerr << "orbrail: --log " << logFile << ": the file cannot be opened for writing\n";
        return 2;
    }
    Resources::SetRoot(options.assetDir);
    const Command* chosen = nullptr;
    for (const Command& c : made) {
        if (c.app != nullptr && c.app->parsed() && c.run) {
            chosen = &c;
            break;
        }
    }
    // stdout is kept for JSON lines; the seed goes to stderr.
    if (chosen == nullptr || chosen->usesSeed) std::cerr << "orbrail: seed " << options.seed << "\n";
    const int result = chosen != nullptr ? chosen->run() : RunGame(options);
    return CheckedStandardOutput(result, std::cout, std::cerr);
}

std::optional<std::uint64_t> ParseSeed(std::string_view text) {
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || text.front() < '0' || text.front() > '9' || error != std::errc() ||
        stop != end) {
        return std::nullopt;
    }
    return value;
}

int CheckedStandardOutput(int result, std::ostream& out, std::ostream& err) {
    out.flush();
    if (out) return result;
    err << "orbrail: cannot write the standard output (closed or full)\n";
    return result == 0 ? 1 : result;
}

void KeepStandardStreamsOpen() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
            // Read-only, so that writes to a closed standard stream still fail (and are
            // reported) instead of landing in the file that would take its number.
            const int opened = open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (opened >= 0 && opened != fd) {
                dup2(opened, fd);
                close(opened);
            }
        }
    }
}

}  // namespace orbrail
