#include "app/headless_runner.h"

#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

#include "app/snapshot.h"
#include "chain/attacks.h"
#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "level/main_controller.h"
#include "platform/engine.h"
#include "platform/random.h"
#include "platform/resources.h"

namespace orbrail {

namespace {

constexpr int kLevelScene = 2;

}  // namespace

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

    Engine engine;
    Random::Seed(options.seed);
    Sphere::ResetSerials();
    SphereController::attacks = std::make_shared<const Attacks>(attacks);
    RegisterMarbleTemplates();
    RegisterPathSetTemplate(attacks.pathSet);
    if (!attacks.quad.empty()) RegisterQuadTemplate(attacks.quad);
    engine.RegisterScene(kLevelScene, BuildLevelScene);
    engine.LoadSceneNow(kLevelScene);

    for (int frame = 1; frame <= options.frames; ++frame) {
        engine.Run(1);
        if (dump != nullptr && frame % every == 0) *dump << Snapshot(frame).dump() << "\n";
    }
    if (dump != nullptr) dump->flush();

    const nlohmann::json summary = {{"summary", true},
                                    {"result", "running"},
                                    {"frames", options.frames},
                                    {"seed", options.seed},
                                    {"level", levelName}};
    out << summary.dump() << "\n";
    out.flush();
    SphereController::attacks.reset();
    return 0;
}

}  // namespace orbrail
