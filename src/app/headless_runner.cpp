#include "app/headless_runner.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "scenes/app_scenes.h"
#include "bot/autoplay.h"
#include "app/online_session.h"
#include "play/random_taps.h"
#include "play/play_check.h"
#include "app/saved_game.h"
#include "play/script.h"
#include "play/script_player.h"
#include "play/snapshot.h"
#include "chain/attacks.h"
#include "level/level_session.h"
#include "level/level_hooks.h"
#include "level/c_progress.h"
#include "level/main_controller.h"
#include "chain/paths.h"
#include "chain/sphere_controller.h"
#include "progress/common_const.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog.h"
#include "level/score_number.h"
#include "platform/analytics.h"
#include "platform/prefs_store.h"
#include "platform/game_run.h"
#include "platform/wall_clock.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/time.h"
#include "progress/c_player_prefs.h"
#include "progress/level_controller.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog.h"
#include "ui/ui_hooks.h"

namespace orbrail {

namespace {

// Opens `path` for writing, or names `out` for "-".
std::ostream* OpenOutput(const std::string& path, std::ostream& out, std::ofstream& file) {
    if (path == "-") return &out;
    // Binary mode writes "\n" as it is on every platform, so equal runs give equal files.
    file.open(path, std::ios::binary | std::ios::trunc);
    // The result may point at `file`, which must therefore outlive it; null tells the caller that
    // the open failed.
    return file ? &file : nullptr;
}

// A missing controller counts as a level still running, and isWin is read only once the status is
// Completed.
const char* Result(const MainController* main) {
    if (main == nullptr || main->status != MainController::Status::Completed) return "running";
    return main->isWin ? "won" : "lost";
}

// The run's preferences (a fresh saved game in memory until one is opened) and the analytics
// stand-in for one run; memory analytics afterwards.
struct RunServices {
    // As a member it is built before the constructor's body and destroyed after the destructor's
    // body, so the preferences outlast the hooks cleared there.
    CPlayerPrefs prefs;

    explicit RunServices(const std::optional<std::filesystem::path>& dataDir) {
        if (dataDir) {
            Analytics::Set(std::make_shared<JsonLinesAnalytics>(
                *dataDir / std::string(JsonLinesAnalytics::FILE_NAME)));
        } else {
            Analytics::Set(nullptr);
        }
    }
    ~RunServices() {
        GameRun::Current().part<UiHooks>().quitApplication = nullptr;
        GameRun::Current().part<LevelHooks>() = LevelHooks{};
        Analytics::Set(nullptr);
    }
    RunServices(const RunServices&) = delete;
    RunServices& operator=(const RunServices&) = delete;
};

// The wall clock of one run: set by --clock, moved by the script; as it was before the run
// once the run ends.
struct RunClock {
    // Whether a set clock was in place, and its reading (a plain pair: GCC's optimiser takes an
    // optional here for one that may be read unset).
    bool wasSet = false;
    double before = 0.0;
    // The old reading is taken before the new start is set; the other way round the run would
    // restore its own start time.
    explicit RunClock(std::optional<double> start) {
        if (WallClock::IsSet()) {
            wasSet = true;
            before = WallClock::Now();
        }
        if (start) WallClock::Set(*start);
    }
    ~RunClock() {
        // A clock that was set returns to its exact old reading, so time the script added is
        // dropped; otherwise the machine's clock takes over again.
        if (wasSet)
            WallClock::Set(before);
        else
            WallClock::UseSystem();
    }
    RunClock(const RunClock&) = delete;
    RunClock& operator=(const RunClock&) = delete;
};

// The saved game of the data folder for a whole-app run, committed and closed at the end
// (a save that cannot be read leaves the run on one in memory). The last commit runs after
// everything the run made is gone (what it wrote as it ended is in it); when it is refused,
// that is told on `err` and `notSaved` is set for the run's exit code.
struct SavedGameSession {
    bool inUse = false;  // another process plays on the folder
    std::filesystem::path dataDir;
    std::ostream& err;
    bool& notSaved;
    SavedGameSession(const std::filesystem::path& dir, std::ostream& errors, bool& lost)
        : dataDir(dir), err(errors), notSaved(lost) {
        OpenSavedGame(dataDir, err, nullptr, &inUse);
    }
    ~SavedGameSession() {
        if (const auto why = FinishSavedGame(dataDir)) {
            err << "orbrail: " << *why << "\n";
            notSaved = true;
        }
    }
    SavedGameSession(const SavedGameSession&) = delete;
    SavedGameSession& operator=(const SavedGameSession&) = delete;
};

}  // namespace

// Each byte is xored in first and multiplied after; the unsigned product wraps modulo 2^64, which
// the hash relies on. Reading the text as unsigned char keeps bytes above 127 from being
// sign-extended into the upper bits. The text "a" gives af63dc4c8601ec8c.
std::string StateHash(const std::string& text) {
    std::uint64_t h = 14695981039346656037ull;
    for (const unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the terminating zero; the padding in the format keeps leading zeros, so
    // the length is fixed.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(h));
    return hex;
}

namespace {

// What a step of the run that may fail gives: the exit code the run ends with, or nothing
// when it goes on.
using Stop = std::optional<int>;

// The level a run plays, with its name for the summary; a whole-app run has none here (its
// level scene loads its level when it is entered).
Stop LoadRunLevel(const HeadlessRunOptions& options, bool wholeApp, std::ostream& err,
                  Attacks& attacks, std::string& levelName) {
    try {
        if (wholeApp) {
            // The level scene loads its level when it is entered.
        } else if (options.levelFile) {
            attacks = LoadAttacksFile(*options.levelFile);
            levelName = options.levelFile->string();
        } else {
            const int number = options.level.value_or(1);
            attacks = LoadLevel(number);
            levelName = LevelName(number);
        }
    } catch (const LevelFileError& e) {
        err << "orbrail: cannot load level: " << e.what() << "\n";
        return 2;
    } catch (const Resources::Error& e) {
        err << "orbrail: cannot load level: " << e.what() << "\n";
        return 2;
    }
    return std::nullopt;
}

Stop LoadRunScript(const HeadlessRunOptions& options, std::ostream& err,
                   std::vector<ScriptEvent>& script) {
    if (!options.script) return std::nullopt;
    try {
        script = LoadScript(*options.script);
    } catch (const ScriptError& e) {
        err << "orbrail: cannot read script: " << e.what() << "\n";
        return 2;
    }
    return std::nullopt;
}

// The files a run writes as it plays: the dump of its snapshots and the record of the
// actions played.
struct RunOutputs {
    std::ofstream dumpFile;
    std::ostream* dump = nullptr;  // the dump file, or `out` for "-"; none without --dump
    std::ofstream recordFile;

    // Opens the files the options name; the exit code when one cannot be written.
    Stop Open(const HeadlessRunOptions& options, std::ostream& out, std::ostream& err) {
        if (options.dump) {
            dump = OpenOutput(*options.dump, out, dumpFile);
            if (dump == nullptr) {
                err << "orbrail: cannot write dump file " << *options.dump << "\n";
                return 1;
            }
        }
        if (options.record) {
            recordFile.open(*options.record, std::ios::binary | std::ios::trunc);
            if (!recordFile) {
                err << "orbrail: cannot write record file " << options.record->string() << "\n";
                return 1;
            }
        }
        return std::nullopt;
    }

    // One played action, as a line of the record.
    void Record(const ScriptEvent& e) {
        recordFile << ScriptLine(e) << "\n";
        recordFile.flush();
    }

    // Flushes and closes the files; the exit code when anything written to them was lost.
    Stop Close(const HeadlessRunOptions& options, std::ostream& err) {
        if (dump != nullptr) dump->flush();
        if (dumpFile.is_open()) dumpFile.close();
        if (dumpFile.fail()) {
            err << "orbrail: cannot write dump file " << *options.dump << " (a full disk?)\n";
            return 1;
        }
        if (recordFile.is_open()) recordFile.close();
        if (options.record && recordFile.fail()) {
            err << "orbrail: cannot write record file " << options.record->string() << "\n";
            return 1;
        }
        return std::nullopt;
    }
};

// Next, Retry and Replay open level scenes as in the window: of the level assets when the
// run plays one, else the level file again.
void OpenNextLevelsAsTheWindowDoes(bool assetLevel, std::optional<LevelSession>& session) {
    LevelHooks& levelHooks = GameRun::Current().part<LevelHooks>();
    levelHooks.hasNext = [assetLevel](int level) {
        return assetLevel && level < CommonConst::TOTAL_LEVELS;
    };
    levelHooks.loadLevel = [assetLevel, &session](int level) -> std::string {
        if (level > 0 && assetLevel) {
            try {
                const Attacks next = LoadLevel(level);
                if (session) session->SetLevel(next);
                RegisterPathSetTemplate(next.pathSet);
                if (!next.quad.empty()) RegisterQuadTemplate(next.quad);
            } catch (const std::exception& e) {
                return std::string("cannot load level: ") + e.what();
            }
            LevelController::SetCurrentLevel(level);
        }
        CUtils::LoadScene(CUtils::LEVEL_SCENE, true);
        return {};
    };
}

// The engine the run plays on: for a whole-app run one of its own showing the home scene
// (the scenes as the window has them), else the level session's on `attacks`.
Engine& StartEngine(const HeadlessRunOptions& options, bool wholeApp, const Attacks& attacks,
                    std::optional<Engine>& appEngine, std::optional<LevelSession>& session) {
    if (wholeApp) {
        appEngine.emplace();
        Random::Seed(options.seed);
        GameRun::Current().part<LevelHooks>() = LevelHooks{};
        RegisterAppScenes();
        appEngine->LoadSceneNow(CUtils::HOME_SCENE);
    } else {
        session.emplace(attacks, options.seed);
    }
    return session ? session->engine() : *appEngine;
}

// What the frames of a run left: how many ran and the state text of the last.
struct Played {
    int frame = 0;
    std::string last;
};

// Runs the frames: before each the bot or the script plays, after each the fault watch
// looks and every dumpEvery-th snapshot goes to the dump. Ends after options.frames, at the
// quit dialog's yes, or (--until-end) once the level has ended; the exit code when the
// script cannot be played.
Stop PlayFrames(const HeadlessRunOptions& options, Engine& engine, ScriptPlayer& player,
                std::optional<Autoplay>& bot, std::optional<RandomTaps>& taps,
                std::optional<PlayCheck>& check, std::ostream* dump, const bool& quit,
                Played& played, std::ostream& err) {
    const int every = std::max(1, options.dumpEvery);
    int& frame = played.frame;
    while (frame < options.frames) {
        ++frame;
        if (bot)
            bot->BeforeFrame();
        else if (taps)
            taps->BeforeFrame();
        else
            player.BeforeFrame(Time::ticks() + Time::HEADLESS_FRAME_TICKS);
        if (!player.error().empty()) {
            if (dump != nullptr) dump->flush();
            err << "orbrail: script " << options.script->string() << ": " << player.error()
                << "\n";
            return 2;
        }
        engine.Run(1);
        if (check) check->AfterFrame();
        const bool ended = quit || (options.untilEnd && MainController::instance &&
                                    MainController::instance->status ==
                                        MainController::Status::Completed);
        const bool lastFrame = ended || frame == options.frames;
        if ((dump != nullptr && frame % every == 0) || lastFrame) {
            const auto snapshot = Snapshot(frame);
            if (dump != nullptr && frame % every == 0)
                *dump << snapshot.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                      << "\n";
            played.last = StateText(snapshot);
        }
        if (ended) break;
    }
    return std::nullopt;
}

// The summary line of the run (see RunHeadlessLevel).
nlohmann::ordered_json Summary(const HeadlessRunOptions& options, bool wholeApp,
                               const std::string& levelName, const Engine& engine,
                               const Played& played, const std::optional<PlayCheck>& check) {
    const MainController* main = MainController::instance.get();
    const ScoreNumber* score = ScoreNumber::instance.get();
    const CProgress* bar = main != nullptr ? main->progress.get() : nullptr;
    nlohmann::ordered_json summary = {
        {"summary", true},
        {"result", Result(main)},
        {"frames", played.frame},
        {"seed", options.seed},
        {"level", wholeApp ? LevelName(LevelController::GetCurrentLevel()) : levelName},
        {"scene", CUtils::SceneName(engine.activeSceneIndex())},
        {"score", score != nullptr ? score->number() : 0},
        {"stars", bar != nullptr ? bar->GetReachedTarget() : 0},
        {"hash", StateHash(played.last)}};
    if (check) summary["faults"] = check->faults();
    return summary;
}

int PlayHeadless(const HeadlessRunOptions& options, std::ostream& out, std::ostream& err,
                 bool& notSaved) {
    // The run binds its services and hooks for itself alone, from what a new process has, so
    // plays on several threads of one process end as each would in a process of its own.
    GameRun run;
    GameRun::Scope inRun(run);
    // Without a level the whole app runs, from the home scene on the saved game.
    const bool wholeApp = !options.level && !options.levelFile;
    Attacks attacks;
    std::string levelName;
    if (const Stop stop = LoadRunLevel(options, wholeApp, err, attacks, levelName)) return *stop;
    std::vector<ScriptEvent> script;
    if (const Stop stop = LoadRunScript(options, err, script)) return *stop;
    RunOutputs outputs;
    if (const Stop stop = outputs.Open(options, out, err)) return *stop;

    RunClock clock(options.clock);
    RunServices services(options.dataDir);
    std::optional<SavedGameSession> saved;
    if (wholeApp && options.dataDir) {
        saved.emplace(*options.dataDir, err, notSaved);
        if (saved->inUse) return EXIT_FOLDER_IN_USE;
    }
    OnlineSession online(options.dataDir, OnlineSession::Opener::Record, err, options.seed);
    if (options.level) LevelController::SetCurrentLevel(*options.level);
    std::optional<LevelSession> session;
    OpenNextLevelsAsTheWindowDoes(options.level.has_value(), session);
    ScriptPlayer player(std::move(script));
    if (options.record) player.onPlayed = [&outputs](const ScriptEvent& e) { outputs.Record(e); };

    std::optional<Engine> appEngine;
    Engine& engine = StartEngine(options, wholeApp, attacks, appEngine, session);
    // Nothing draws this run's scene, so the marbles need not turn as they roll.
    Sphere::ShowRolls(engine, false);
    std::optional<Autoplay> bot;
    if (options.autoplay) {
        bot.emplace(options.seed);
        // The bot's presses are recorded as a script's would be, at the frame they run in.
        if (options.record) {
            bot->onPlayed = [&outputs](ScriptEvent e) {
                e.t = static_cast<double>(Time::ticks() + Time::HEADLESS_FRAME_TICKS) /
                      static_cast<double>(Time::TICKS_PER_SECOND);
                outputs.Record(e);
            };
        }
    }
    std::optional<RandomTaps> taps;
    if (options.randomTaps && !bot) {
        taps.emplace(options.seed);
        if (options.record) {
            taps->onPlayed = [&outputs](ScriptEvent e) {
                e.t = static_cast<double>(Time::ticks() + Time::HEADLESS_FRAME_TICKS) /
                      static_cast<double>(Time::TICKS_PER_SECOND);
                outputs.Record(e);
            };
        }
    }
    std::optional<PlayCheck> check;
    if (options.check) check.emplace();
    Played played;
    // The quit dialog's yes ends the run after its frame.
    bool quit = false;
    run.part<UiHooks>().quitApplication = [&quit] { quit = true; };
    if (const Stop stop =
            PlayFrames(options, engine, player, bot, taps, check, outputs.dump, quit, played, err))
        return *stop;
    if (played.frame == 0) played.last = StateText(Snapshot(0));
    if (const Stop stop = outputs.Close(options, err)) return *stop;

    const auto summary = Summary(options, wholeApp, levelName, engine, played, check);
    // A file name need not be UTF-8: its bytes that are not show as U+FFFD.
    out << summary.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    out.flush();
    if (!out) {
        err << "orbrail: cannot write the standard output (closed or full)\n";
        return 1;
    }
    return 0;
}

}  // namespace

int RunHeadlessLevel(const HeadlessRunOptions& options, std::ostream& out, std::ostream& err) {
    bool notSaved = false;
    const int code = PlayHeadless(options, out, err, notSaved);
    return code == 0 && notSaved ? EXIT_NOT_SAVED : code;
}

// The whole text must be one number: from_chars skips no leading space, takes no plus sign and
// ignores the locale, and stopping short of the end is refused. So "1e9" is accepted, while "12s"
// stops at the "s" and gives none. The finite test is needed because from_chars also reads "inf"
// and "nan".
std::optional<double> ParseClock(std::string_view text) {
    double value = 0.0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // Years 1970 to about 3000: the date texts of the clock keep four-digit years.
    if (text.empty() || error != std::errc() || stop != end || !std::isfinite(value) ||
        value < 0.0 || value > 3.2e10) {
        return std::nullopt;
    }
    return value;
}

Command AddHeadlessLevelOptions(CLI::App& app, const GlobalOptions& options) {
    auto level = std::make_shared<HeadlessRunOptions>();
    auto levelNumber = std::make_shared<int>(0);
    auto levelFile = std::make_shared<std::string>();
    auto dump = std::make_shared<std::string>();
    auto script = std::make_shared<std::string>();
    auto record = std::make_shared<std::string>();
    CLI::Option* levelOption =
        app.add_option("--level", *levelNumber, "Headless: play the level asset Level_N")
            ->check(CLI::Range(1, 1000000));
    CLI::Option* fileOption =
        app.add_option("--level-file", *levelFile, "Headless: play the level in this file")
            ->excludes(levelOption);
    CLI::Option* dumpOption = app.add_option(
        "--dump", *dump, "Headless level: write a JSON snapshot per dumped frame (- for stdout)");
    app.add_option("--dump-every", level->dumpEvery, "Headless level: dump every K-th frame")
        ->check(CLI::Range(1, 1000000000));
    CLI::Option* scriptOption = app.add_option(
        "--script", *script, "Play timed input events from FILE (JSON lines, see README)");
    CLI::Option* recordOption = app.add_option(
        "--record", *record, "Headless level: write the input events played to FILE");
    auto clockText = std::make_shared<std::string>();
    CLI::Option* clockOption = app.add_option(
        "--clock", *clockText,
        "Headless: the wall clock starts at EPOCH_SECONDS (local time) and moves only by the "
        "script's advanceClock");
    app.add_flag("--until-end", level->untilEnd, "Headless level: stop when it is won or lost");
    CLI::Option* autoplayOption =
        app.add_flag("--autoplay", level->autoplay, "Headless level: the bot plays the level");
    app.add_flag("--random-taps", level->randomTaps,
                 "Headless: tap random visible controls, press the back key and random points "
                 "(drawn from the seed) in place of a script")
        ->excludes(autoplayOption)
        ->excludes(scriptOption);
    app.add_flag("--check", level->check,
                 "Headless: watch for held play states, backward speeds, torn chains and two "
                 "dialogs pressable at once; the summary lists them as \"faults\"");
    Command command;
    command.app = &app;
    command.run = [&options, level, levelNumber, levelFile, dump, script, record, levelOption,
                   fileOption, dumpOption, scriptOption, recordOption, clockText, clockOption]() {
        if (!options.headless) return RunGame(options);
        if (levelOption->count() > 0) level->level = *levelNumber;
        if (fileOption->count() > 0) level->levelFile = *levelFile;
        if (dumpOption->count() > 0) level->dump = *dump;
        if (scriptOption->count() > 0) level->script = *script;
        if (recordOption->count() > 0) level->record = *record;
        if (clockOption->count() > 0) {
            level->clock = ParseClock(*clockText);
            if (!level->clock) {
                std::cerr << "orbrail: --clock must be a number of seconds since 1970 from 0 to "
                             "3.2e10, found \"" << *clockText << "\"\n";
                return 2;
            }
        }
        if (!options.dataDir.empty()) level->dataDir = options.dataDir;
        level->seed = options.seed;
        level->frames = options.frames.value_or(GlobalOptions::DEFAULT_HEADLESS_FRAMES);
        return RunHeadlessLevel(*level, std::cout, std::cerr);
    };
    return command;
}

}  // namespace orbrail
