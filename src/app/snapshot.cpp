/*
 * Turns the running game's state into one JSON object for a given frame number. Snapshot reads the
 * static state of GameState, Time and SphereController, then walks the path controllers of the
 * current MainController and passes each live marble through Marble. Nothing here writes to the
 * game, so the record shows the moment at which the caller asks for it.
 */
#include "app/snapshot.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "chain/game_state.h"
#include "chain/sphere_controller.h"
#include "level/main_controller.h"
#include "platform/time.h"

namespace orbrail {

namespace {

using json = nlohmann::ordered_json;

// Four decimals keep the lines short and identical across runs of the same build.
double Round(float v) {
    // The value is widened before scaling, so the product is rounded in double: 1.23456 becomes
    // 12345.6, then 12346, then 1.2346.
    return std::round(static_cast<double>(v) * 1e4) / 1e4;
}

// Neighbours are written by serial, which a reader can match with another marble's "id"; null
// marks the end of a chain.
json IdOf(const Sphere* s) {
    return s != nullptr ? json(s->serial()) : json(nullptr);
}

json Marble(const Sphere& s) {
    const glm::vec3 p = s.position();
    return json{{"id", s.serial()},
                {"type", KindName(s.type)},
                {"status", StatusName(s.status)},
                {"x", Round(p.x)},
                {"y", Round(p.y)},
                {"pathIndex", s.pathIndex},
                {"speed", Round(s.speed)},
                {"direction", s.direction()},
                {"leader", IdOf(s.leader())},
                {"follower", IdOf(s.follower())},
                {"ice", s.iceLayer},
                {"hiddenType",
                 s.type == Sphere::Type::Hidden ? json(KindName(s.hiddenType)) : json(nullptr)}};
}

}  // namespace

nlohmann::ordered_json Snapshot(long long frame) {
    json states = json::array();
    for (const auto s : GameState::states)
        states.push_back(GameState::Name(s));
    json paths = json::array();
    // With no controller the record keeps its shape: "paths" stays empty and both counters below
    // are 0.
    const MainController* main = MainController::instance.get();
    if (main != nullptr) {
        for (const auto& handle : main->sphereControllers) {
            const SphereController* c = handle.get();
            // A dead handle is skipped, so a path's place in the array can differ from its number;
            // "index" carries the number.
            if (c == nullptr) continue;
            json marbles = json::array();
            for (const auto& m : c->spheres) {
                if (const Sphere* s = m.get()) marbles.push_back(Marble(*s));
            }
            json tracer = nullptr;
            if (const Sphere* t = c->tracer()) {
                const glm::vec3 p = t->position();
                tracer = json{{"x", Round(p.x)}, {"y", Round(p.y)}, {"pathIndex", t->pathIndex}};
            }
            paths.push_back(json{{"index", c->index},
                                 {"completeSpawning", c->completeSpawning},
                                 {"tracer", tracer},
                                 {"marbles", std::move(marbles)}});
        }
    }
    json census = json::object();
    // Entries are keyed by kind name, so if two share a name the later number replaces the
    // earlier.
    for (const SphereType& entry : SphereController::currentTypes) {
        census[std::string(KindName(entry.type))] = entry.number;
    }
    return json{{"frame", frame},
                {"time", Round(Time::time)},
                {"states", std::move(states)},
                {"pauseGame", GameState::pauseGame},
                {"paths", std::move(paths)},
                {"census", std::move(census)},
                {"fallen", main != nullptr ? main->numBallFallHoles : 0},
                {"completedPaths", main != nullptr ? main->numCompletePaths : 0}};
}

}  // namespace orbrail
