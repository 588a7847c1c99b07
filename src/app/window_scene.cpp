#include "app/window_scene.h"

#include "app/saved_game.h"
#include "level/hover_aim.h"
#include "scenes/app_scenes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "chain/attacks.h"
#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "level/level_hooks.h"
#include "level/main_controller.h"
#include "art/picture_art.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/random.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "progress/common_const.h"
#include "progress/level_controller.h"
#include "ui/c_utils_scene.h"

namespace orbrail {

namespace {

constexpr int LEVEL_SCENE = 2;
// Shared by the art demo and the full board: LoadWindowScene registers one builder or the other
// under this id, and returns before any level state is set.
constexpr int DEMO_SCENE = 90;
constexpr int TRACK_ORDER = -90;      // above the background, below shadows and marbles
constexpr float TRACK_WIDTH = 0.62f;  // world units; a marble is 0.52 across

std::vector<std::string> drawings;  // registered by this file, removed on unload

// Registers the picture of the track along `tracks` (picture units) and returns its name.
// The name digests the path set, so loading the same level again finds the track the
// renderer kept (in memory, or in the data folder's kept pictures) instead of painting it;
// the drawing of a track no longer on show is removed, as a scene shows one track.
std::string RegisterTrack(std::vector<std::vector<glm::vec2>> tracks) {
    const float width = TRACK_WIDTH / Camera::DESIGN_HALF_HEIGHT;
    std::string name = art::TrackPictureName(tracks, width);
    for (const std::string& other : drawings)
        if (other != name) art::UnregisterDrawing(other);
    drawings.assign(1, name);
    art::RegisterDrawing(name, Camera::DESIGN_HALF_WIDTH / Camera::DESIGN_HALF_HEIGHT,
                         [tracks = std::move(tracks), width](art::Canvas& canvas) {
                             for (const auto& t : tracks)
                                 art::DrawTrack(canvas, t, width);
                         });
    return name;
}

// Shows the track of the level's paths once the path set exists: one picture of the
// design area (9 x 16 units) drawn from the waypoints.
class TrackView : public Behaviour {
  public:
    void Update() override {
        if (done_ || !Paths::instance) return;
        std::vector<std::vector<glm::vec2>> tracks;
        for (const auto& path : Paths::instance->waypoints) {
            if (path.size() < 2) continue;
            std::vector<glm::vec2>& t = tracks.emplace_back();
            // Picture units: the design area's half height (8 units) is 1.
            for (const glm::vec3& p : path) {
                t.emplace_back(p.x / Camera::DESIGN_HALF_HEIGHT, p.y / Camera::DESIGN_HALF_HEIGHT);
            }
        }
        if (tracks.empty()) return;
        done_ = true;
        const std::string name = RegisterTrack(std::move(tracks));
        auto* sprite = node()->AddComponent<SpriteRenderer>(
            name, glm::vec2(Camera::DESIGN_HALF_WIDTH * 2.0f, Camera::DESIGN_HALF_HEIGHT * 2.0f));
        sprite->sortingOrder = TRACK_ORDER;
    }

  private:
    bool done_ = false;
};

// The art on show without a level: marbles of every kind rolling on a loop, the items and
// the effects, over one of the backgrounds.
class DemoRoller : public Behaviour {
  public:
    // Angle on the circle in radians. It grows by 0.25 per second, so at radius 3 a marble covers
    // 0.75 units per second and a lap takes about 25 seconds.
    float phase = 0.0f;
    float radius = 3.0f;
    void Update() override {
        phase += Time::deltaTime() * 0.25f;
        const float a = phase;
        const glm::vec3 before = node()->position();
        node()->SetPosition({std::cos(a) * radius, std::sin(a) * radius + 1.5f, 0.0f});
        const glm::vec3 d = node()->position() - before;
        const float distance = glm::length(d);
        // Without movement, as on a frame with zero delta time, there is no direction, and
        // normalizing a zero vector would give NaN.
        if (distance > 1e-6f) {
            // Rolling without slipping: turn about the axis across the motion.
            const glm::vec3 axis = glm::normalize(glm::vec3(-d.y, d.x, 0.0f));
            // Angle is distance over the marble's radius, 0.26 (half of 0.52). The minus sign
            // makes the side at negative z move along with the travel. The new turn is multiplied
            // on the left, so it is about the scene's axes and not the marble's already turned
            // ones.
            const float angle = -distance / 0.26f;
            node()->SetRotation(glm::angleAxis(angle, axis) * node()->rotation());
        }
    }
};

void BuildDemoScene() {
    Node* bg = Node::Create("Background");
    bg->SetPosition({0, 0, 1});
    bg->AddComponent<SpriteRenderer>("bg/4", glm::vec2(9.0f, 16.0f))->sortingOrder = -100;
    const char* marbles[] = {"marble/Sphere1", "marble/Sphere2", "marble/Sphere3",
                             "marble/Sphere4", "marble/Sphere5", "marble/MultiColor",
                             "marble/Hidden",  "marble/Black",   "marble/Color2"};
    constexpr int COUNT = 36;
    for (int i = 0; i < COUNT; ++i) {
        Node* m = Node::Create("Marble");
        auto* roller = m->AddComponent<DemoRoller>();
        // Neighbours sit 0.52 units apart along the circle, one marble width. The 3.0 has to match
        // DemoRoller::radius: 36 marbles take 18.72 units of an 18.85 unit circumference, so the
        // ring closes almost without a gap.
        roller->phase = static_cast<float>(i) * 0.52f / 3.0f;
        // The 9 has to match the length of the marbles list; 36 marbles show each kind four times.
        auto* sprite = m->AddComponent<SpriteRenderer>(marbles[i % 9], glm::vec2(0.52f));
        sprite->sortingOrder = 10;
        sprite->rolling = true;
    }
    const char* items[] = {"item/ItemBomb",  "item/ItemColor",    "item/ItemMultiColor",
                           "item/ItemPause", "item/ItemBackward", "item/ItemRain",
                           "item/ItemCoin"};
    for (int i = 0; i < 7; ++i) {
        Node* n = Node::Create("Item");
        n->SetPosition({-3.3f + static_cast<float>(i) * 1.1f, -4.5f, 0.0f});
        n->AddComponent<SpriteRenderer>(items[i], glm::vec2(0.9f))->sortingOrder = 20;
    }
    Node* cannon = Node::Create("Cannon");
    cannon->SetPosition({0, -6.3f, 0});
    cannon->AddComponent<SpriteRenderer>("cannon", glm::vec2(1.6f))->sortingOrder = 15;
    Node* title = Node::Create("Title");
    title->SetPosition({0, 6.8f, 0});
    title->AddComponent<TextRenderer>("Orbrail", 1.0f)->sortingOrder = 30;
    Node* banner = Node::Create("Banner");
    banner->SetPosition({0, 1.5f, 0});
    banner->AddComponent<SpriteRenderer>("compliment/Excellent", glm::vec2(4.0f, 1.25f))
        ->sortingOrder = 30;
}

// Two serpentine paths filling the upper and lower halves of the design area.
std::vector<glm::vec2> Serpentine(float top, int rows) {
    // Returns one path. Even rows run left to right and odd rows right to left, so each row starts
    // on the side where the previous turn ended. With top 7.2 and 10 rows, the last row lies at
    // 7.2 - 9 * 0.74 = 0.54.
    std::vector<glm::vec2> points;
    constexpr float ROW = 0.74f;
    constexpr float HALF = 3.7f;
    for (int r = 0; r < rows; ++r) {
        const float y = top - static_cast<float>(r) * ROW;
        const float from = (r % 2 == 0) ? -HALF : HALF;
        for (int k = 0; k <= 16; ++k) {
            points.emplace_back(
                from + (from < 0 ? 1.0f : -1.0f) * 2.0f * HALF * static_cast<float>(k) / 16.0f, y);
        }
        // A half circle to the next row.
        const float side = (r % 2 == 0) ? HALF : -HALF;
        // The ends k = 0 and k = 8 are left out because they equal the row's last point and the
        // next row's first. The turn bulges outwards by half a row, 0.37, so the path reaches x =
        // 4.07 and stays inside the half width of 4.5. The last row gets this turn too, so the
        // path ends near the end of a curve.
        for (int k = 1; k < 8; ++k) {
            const float a = 3.14159265f * static_cast<float>(k) / 8.0f;
            points.emplace_back(side + (side > 0 ? 1.0f : -1.0f) * std::sin(a) * ROW * 0.5f,
                                y - (1.0f - std::cos(a)) * ROW * 0.5f);
        }
    }
    return points;
}

// A marble rolling along a polyline at 0.5 units per second, wrapping at its end.
class BoardMarble : public Behaviour {
  public:
    // Borrowed, like arc: both point into boardPaths and boardArcs and need the same number of
    // points. Update expects both to be set, with at least two points and a total length above
    // zero.
    const std::vector<glm::vec2>* path = nullptr;
    const std::vector<float>* arc = nullptr;  // arc length at each point
    float s = 0.0f;
    Handle<Node> shadow;
    void Update() override {
        const float length = arc->back();
        s = std::fmod(s + Time::deltaTime() * 0.5f, length);
        // Finds the first point beyond s, so the marble lies on the segment from i - 1 to i. With
        // points at 0, 0.4625 and 0.925 and s = 0.6, i is 2 and t is about 0.3. The clamp keeps
        // both indexes valid if s lands on either end.
        const auto it = std::upper_bound(arc->begin(), arc->end(), s);
        const std::size_t i = std::clamp<std::size_t>(static_cast<std::size_t>(it - arc->begin()),
                                                      1, path->size() - 1);
        const float t = (s - (*arc)[i - 1]) / std::max(1e-6f, (*arc)[i] - (*arc)[i - 1]);
        const glm::vec2 p = glm::mix((*path)[i - 1], (*path)[i], t);
        const glm::vec2 d = (*path)[i] - (*path)[i - 1];
        node()->SetPosition({p, 0.0f});
        if (glm::length(d) > 1e-6f) {
            const glm::vec3 axis = glm::normalize(glm::vec3(-d.y, d.x, 0.0f));
            // The turn comes from the constant speed and not from the change of position as in
            // DemoRoller, so the jump from the end of the path back to its start does not spin the
            // marble.
            node()->SetRotation(glm::angleAxis(-Time::deltaTime() * 0.5f / 0.26f, axis) *
                                node()->rotation());
        }
        // The shadow is a node of its own and not a child, so the marble's rolling does not swing
        // it around; its offset stays to the lower right.
        if (shadow) shadow->SetPosition({p.x + 0.07f, p.y - 0.07f, 0.0f});
    }
};

// An effect that keeps growing and fading, restarting every second.
class PulsingEffect : public Behaviour {
  public:
    float phase = 0.0f;
    void Update() override {
        phase = std::fmod(phase + Time::deltaTime(), 1.0f);
        // Scale runs from 0.4 to 1.4 while alpha falls from 1 to 0; at phase 0.25 they are 0.65
        // and 0.75. The restart therefore happens when the sprite has faded out.
        node()->SetLocalScale(0.4f + phase);
        if (auto* sprite = GetComponent<SpriteRenderer>()) sprite->color.a = 1.0f - phase;
    }
};

// At file scope because the marbles keep pointers to the elements. Both lists are filled
// completely before a marble takes an address, since growing them could move the elements.
std::vector<std::vector<glm::vec2>> boardPaths;
std::vector<std::vector<float>> boardArcs;

void BuildFullBoardScene() {
    Node* bg = Node::Create("Background");
    bg->SetPosition({0, 0, 1});
    bg->AddComponent<SpriteRenderer>("bg/2", glm::vec2(9.0f, 16.0f))->sortingOrder = -100;
    boardPaths = {Serpentine(7.2f, 10), Serpentine(-0.4f, 10)};
    boardArcs.clear();
    for (const auto& path : boardPaths) {
        std::vector<float>& arc = boardArcs.emplace_back(1, 0.0f);
        for (std::size_t i = 1; i < path.size(); ++i) {
            arc.push_back(arc.back() + glm::length(path[i] - path[i - 1]));
        }
    }
    std::vector<std::vector<glm::vec2>> tracks;
    for (const auto& path : boardPaths) {
        std::vector<glm::vec2>& t = tracks.emplace_back();
        for (glm::vec2 p : path)
            t.push_back(p / Camera::DESIGN_HALF_HEIGHT);
    }
    const std::string name = RegisterTrack(std::move(tracks));
    Node::Create("Track")
        ->AddComponent<SpriteRenderer>(name, glm::vec2(9.0f, 16.0f))
        ->sortingOrder = TRACK_ORDER;
    const char* kinds[] = {"marble/Sphere1", "marble/Sphere2", "marble/Sphere3", "marble/Sphere4",
                           "marble/Sphere5"};
    for (int i = 0; i < FULL_BOARD_MARBLES; ++i) {
        const std::size_t p = static_cast<std::size_t>(i % 2);
        Node* m = Node::Create("Marble");
        auto* roller = m->AddComponent<BoardMarble>();
        roller->path = &boardPaths[p];
        roller->arc = &boardArcs[p];
        roller->s = static_cast<float>(i / 2) * 0.52f;
        const int colour = static_cast<int>(Random::Range(0, 5));
        auto* sprite = m->AddComponent<SpriteRenderer>(kinds[colour], glm::vec2(0.52f));
        sprite->sortingOrder = 10;
        sprite->rolling = true;
        Node* shadow = Node::Create("Shadow");
        shadow->AddComponent<SpriteRenderer>("shadow", glm::vec2(0.52f))->sortingOrder = 5;
        roller->shadow = shadow->handle();
        if (i % 15 == 0) {
            Node* ice = Node::Create("Ice", m);
            ice->AddComponent<SpriteRenderer>("ice/2", glm::vec2(0.52f))->sortingOrder = 11;
        }
    }
    const char* effects[] = {"fx/explode", "fx/bomb", "fx/color", "fx/breakIce", "fx/smoke"};
    for (int i = 0; i < 20; ++i) {
        Node* fx = Node::Create("Effect");
        fx->SetPosition({Random::Range(-4.0f, 4.0f), Random::Range(-7.5f, 7.5f), -0.5f});
        fx->AddComponent<SpriteRenderer>(effects[i % 5], glm::vec2(1.0f))->sortingOrder = 30;
        fx->AddComponent<PulsingEffect>()->phase = static_cast<float>(i) / 20.0f;
    }
    Node* score = Node::Create("Score");
    score->SetPosition({0, 7.6f, 0});
    score->AddComponent<TextRenderer>("123456", 0.6f)->sortingOrder = 40;
}

}  // namespace

namespace {

// What the level scene's builder plays: the level file, when one was chosen, else the
// current level of the saved game.
std::optional<std::filesystem::path> playedFile;
// The level definition the window's level scene is built for; PrepareLevel sets it.
std::shared_ptr<const Attacks> preparedLevel;

// The window's pieces of the level scene: the drawn track and the mouse's aim line.
void AddWindowLevelPieces() {
    Node::Create("Track")->AddComponent<TrackView>();
    Node::Create("HoverAim")->AddComponent<HoverAim>();
}

// The completion and pause dialogs open levels through this: the definition is read first,
// so a level that cannot be loaded leaves the scene on show playing and says why.
std::string OpenWindowLevel(int level) {
    const int before = LevelController::GetCurrentLevel();
    // Zero or less keeps the current level. The number has to be set before PrepareLevel, which is
    // not passed one; on failure the previous number is put back.
    if (level > 0) LevelController::SetCurrentLevel(level);
    if (std::string error = PrepareLevel(playedFile, preparedLevel); !error.empty()) {
        LevelController::SetCurrentLevel(before);
        return error;
    }
    // Reached only when the level could be read, so the saved game is written with the new current
    // level before the scene changes.
    FlushSavedGame();
    CUtils::LoadScene(LEVEL_SCENE, true);
    return {};
}

void BuildWindowLevelScene() {
    BuildLevelScene(preparedLevel);
    // A level file is not one of the game's numbered levels, so it gets no banner.
    if (!playedFile) AddLevelBanner();
    AddWindowLevelPieces();
}

}  // namespace

std::string LoadWindowScene(Engine& engine, const LevelChoice& choice, std::uint64_t seed) {
    Random::Seed(seed);
    if (choice.fullBoard) {
        engine.RegisterScene(DEMO_SCENE, BuildFullBoardScene);
        engine.LoadSceneNow(DEMO_SCENE);
        return {};
    }
    if (choice.demoArt) {
        engine.RegisterScene(DEMO_SCENE, BuildDemoScene);
        engine.LoadSceneNow(DEMO_SCENE);
        return {};
    }
    playedFile = choice.levelFile;
    LevelHooks& levelHooks = engine.gameRun().part<LevelHooks>();
    levelHooks.loadLevel = OpenWindowLevel;
    levelHooks.hasNext = [](int level) { return !playedFile && level < CommonConst::TOTAL_LEVELS; };
    if (!choice.Any() && !choice.currentLevel) {
        // The whole game, from the home screen.
        AppScenes scenes;
        scenes.levelExtras = [] { AddWindowLevelPieces(); };
        RegisterAppScenes(scenes);
        engine.LoadSceneNow(choice.startScene == CUtils::MAP_SCENE ? CUtils::MAP_SCENE
                                                                   : CUtils::HOME_SCENE);
        return {};
    }
    if (choice.level) LevelController::SetCurrentLevel(*choice.level);
    if (std::string error = PrepareLevel(playedFile, preparedLevel); !error.empty()) return error;
    engine.RegisterScene(LEVEL_SCENE, BuildWindowLevelScene);
    engine.LoadSceneNow(LEVEL_SCENE);
    return {};
}

void UnloadWindowScene() {
    if (GameRun* run = GameRun::CurrentOrNull()) run->part<LevelHooks>() = LevelHooks{};
    preparedLevel.reset();
    playedFile.reset();
    for (const std::string& name : drawings)
        art::UnregisterDrawing(name);
    drawings.clear();
}

}  // namespace orbrail
