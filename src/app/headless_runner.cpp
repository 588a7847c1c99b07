#include "app/headless_runner.h"

#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/snapshot.h"
#include "chain/attacks.h"
#include "chain/level_session.h"
#include "platform/resources.h"

namespace orbrail {

int RunHeadlessLevel(const HeadlessRunOptions& options, std::ostream& out, std::ostream& err) {
    Attacks attacks;
    std::string levelName;
    try {
        if (options.levelFile) {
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

    std::ofstream dumpFile;
    std::ostream* dump = nullptr;
    if (options.dump) {
        if (*options.dump == "-") {
            dump = &out;
        } else {
            dumpFile.open(*options.dump, std::ios::binary | std::ios::trunc);
            if (!dumpFile) {
                err << "orbrail: cannot write dump file " << *options.dump << "\n";
                return 1;
            }
            dump = &dumpFile;
        }
    }
    const int every = std::max(1, options.dumpEvery);

    LevelSession session(attacks, options.seed);
    for (int frame = 1; frame <= options.frames; ++frame) {
        session.Run(1);
        if (dump != nullptr && frame % every == 0) *dump << Snapshot(frame).dump() << "\n";
    }
    if (dump != nullptr) dump->flush();

    const nlohmann::ordered_json summary = {{"summary", true},
                                            {"result", "running"},
                                            {"frames", options.frames},
                                            {"seed", options.seed},
                                            {"level", levelName}};
    out << summary.dump() << "\n";
    out.flush();
    return 0;
}

Command AddHeadlessLevelOptions(CLI::App& app, const GlobalOptions& options) {
    auto level = std::make_shared<HeadlessRunOptions>();
    auto levelNumber = std::make_shared<int>(0);
    auto levelFile = std::make_shared<std::string>();
    auto dump = std::make_shared<std::string>();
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
    Command command;
    command.app = &app;
    command.run = [&options, level, levelNumber, levelFile, dump, levelOption, fileOption,
                   dumpOption]() {
        const bool wantsLevel = levelOption->count() > 0 || fileOption->count() > 0;
        if (!wantsLevel || !options.headless) return RunGame(options);
        if (levelOption->count() > 0) level->level = *levelNumber;
        if (fileOption->count() > 0) level->levelFile = *levelFile;
        if (dumpOption->count() > 0) level->dump = *dump;
        level->seed = options.seed;
        level->frames = options.frames.value_or(GlobalOptions::DEFAULT_HEADLESS_FRAMES);
        return RunHeadlessLevel(*level, std::cout, std::cerr);
    };
    return command;
}

}  // namespace orbrail
