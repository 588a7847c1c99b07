/*
 * Assembles the level scene node by node and opens another level on request. BuildLevelScene
 * registers the templates, makes the shared chain state and the template registry, then the
 * cannon, score, banner, tips and dialogs, and last the driver that plays the level. The helpers
 * pass on what later steps need: the score bar and the banner end up in the driver's fields, and
 * the registry receives the anchors where trails end. Activating the driver must stay the last
 * step, because its Awake uses what was built before it.
 */
#include "level/level_scene.h"

#include <string>

#include "chain/chain_level.h"
#include "chain/mono_utils.h"
#include "level/ball_shooter.h"
#include "level/bonus_text.h"
#include "level/bound.h"
#include "level/button_pause.h"
#include "level/c_progress.h"
#include "level/compliment.h"
#include "level/guide.h"
#include "level/guide_controller.h"
#include "level/tip_place.h"
#include "level/main_controller.h"
#include "level/complete_dialog.h"
#include "level/footer_booster.h"
#include "level/level_hooks.h"
#include "level/pause_dialog.h"
#include "level/revive_dialog.h"
#include "level/score_number.h"
#include "level/on_complete.h"
#include "level/spawn_and_move_objects.h"
#include "engine/animator.h"
#include "engine/camera.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "chain/game_state.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"
#include "ui/dialog_overlay.h"
#include "ui/job_worker.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

using namespace level_scene;

// Offsets in use: score text and bar back 0, fill 1, marks 2 and 3, banner 4, trail 5, bonus text
// 6 and 7, tips 8 and 9. A tip therefore covers a bonus text at the same place.
constexpr int kUiOrder = 50;  // above the board and its effects

// Each name is registered only when absent, so a second build on the same engine, or a caller that
// registered its own template first, keeps the existing one.
void RegisterLevelTemplates() {
    if (!Templates::Has("dialog/Pause")) Templates::Register("dialog/Pause", PauseDialog::Build);
    if (!Templates::Has("dialog/Complete"))
        Templates::Register("dialog/Complete", CompleteDialog::Build);
    if (!Templates::Has("fx/trail")) {
        Templates::Register("fx/trail", [] {
            Node* n = Node::Create("TrailParticle");
            n->AddComponent<SpriteRenderer>("fx/sparkle", glm::vec2(0.35f))->sortingOrder =
                kUiOrder + 5;
            n->AddComponent<OnComplete>();
            return n;
        });
    }
    // Both texts start empty; MainController::GiveCompliment sets the wording on the BonusText
    // component of each copy.
    if (!Templates::Has("fx/bonusText")) {
        Templates::Register("fx/bonusText", [] {
            Node* n = Node::Create("BonusText");
            n->AddComponent<BonusText>();
            Node* shadow = Node::Create("Shadow", n);
            // Slightly right of and below the face, and one order behind it, so only a dark edge
            // shows.
            shadow->SetLocalPosition({0.03f, -0.03f, 0.0f});
            auto* s = shadow->AddComponent<TextRenderer>("", 0.45f);
            s->color = {0.0f, 0.0f, 0.0f, 1.0f};
            s->sortingOrder = kUiOrder + 6;
            auto* face = Node::Create("Face", n)->AddComponent<TextRenderer>("", 0.45f);
            face->color = {1.0f, 0.9f, 0.3f, 1.0f};
            face->sortingOrder = kUiOrder + 7;
            return n;
        });
    }
}

// The score counter, its bar with one star per mark; returns the bar.
CProgress* BuildScore(MonoUtils& registry) {
    Node* score = Node::Create("ScoreNumber");
    score->SetPosition({SCORE_X, SCORE_Y, -1.0f});
    score->AddComponent<TextRenderer>("0", 0.6f)->sortingOrder = kUiOrder;
    auto* number = score->AddComponent<ScoreNumber>();
    // MainController takes both the end of a bonus trail and its flight time from this node, so
    // moving the counter also changes how long a win waits for its bonuses.
    registry.scoreMoveTarget = score;
    Node* coins = Node::Create("CoinTarget");
    coins->SetPosition({COIN_X, COIN_Y, -1.0f});
    registry.coinMoveTarget = coins;

    Node* back = Node::Create("ProgressBack");
    back->SetPosition({0.0f, BAR_Y, -1.0f});
    back->AddComponent<SpriteRenderer>("ui/ProgressBack", glm::vec2(BAR_WIDTH, 0.3f))
        ->sortingOrder = kUiOrder;
    // The fill grows from the bar's left end (CProgress keeps it left-aligned).
    Node* fillNode = Node::Create("ProgressFill", back);
    fillNode->AddComponent<SpriteRenderer>("ui/ProgressFill", glm::vec2(BAR_WIDTH, 0.3f))
        ->sortingOrder = kUiOrder + 1;
    // The bar's maxProgress is not set here: MainController::Start takes it from the level's
    // score, and the marks are fractions of that score.
    auto* bar = fillNode->AddComponent<CProgress>();
    for (float mark : MARKS) {
        // Marks and stars are added in the same pass, so equal indices in targetsPercent and stars
        // belong together.
        bar->targetsPercent.push_back(mark);
        // Measured from the bar's centre: with a width of 6, the mark 1/3 lands at -3 + 2 = -1,
        // 2/3 at 1 and the full score at 3, the right end.
        const float x = -BAR_WIDTH / 2.0f + mark * BAR_WIDTH;
        Node* tick = Node::Create("Mark", back);
        tick->SetLocalPosition({x, 0.0f, 0.0f});
        tick->AddComponent<SpriteRenderer>("ui/StarEmpty", glm::vec2(0.4f))->sortingOrder =
            kUiOrder + 2;
        Node* star = Node::Create("Star", tick);
        star->AddComponent<SpriteRenderer>("ui/Star", glm::vec2(0.4f))->sortingOrder = kUiOrder + 3;
        // The filled star lies exactly over the empty one, so activating it is enough to make the
        // mark look reached.
        star->SetActive(false);
        bar->stars.emplace_back(star);
    }
    number->progress = bar;
    return bar;
}

Compliment* BuildCompliment() {
    Node* n = Node::Create("Compliment");
    n->SetPosition({0.0f, 2.0f, -1.0f});
    n->SetActive(false);  // Awake once the animator and image are in place
    n->AddComponent<Animator>();
    auto* image = n->AddComponent<SpriteRenderer>("", glm::vec2(3.2f, 1.0f));
    image->sortingOrder = kUiOrder + 4;
    // The image has no picture yet, so activating the node below must not show it.
    image->visible = false;
    auto* c = n->AddComponent<Compliment>();
    // The sprites are indexed by the type's number. This relies on the types counting up from 0
    // with Awesome last; a type added after it would get no picture.
    for (int t = 0; t <= static_cast<int>(Compliment::Type::Awesome); ++t) {
        c->sprites.push_back(std::string("compliment/") +
                             Compliment::Name(static_cast<Compliment::Type>(t)));
    }
    n->SetActive(true);
    return c;
}

// Seconds of play a tutorial tip shows before it makes way for the board.
constexpr float TIP_SECONDS = 6.0f;

void BuildGuides() {
    Node::Create("GuideController")->AddComponent<GuideController>();
    for (const TipText& tip : TIP_TEXTS) {
        Node* n = Node::Create(std::string("Guide") + Guide::Name(tip.type));
        // Placed on the level when the first tip shows; until then low on the board.
        Node* content = Node::Create("Content", n);
        content->SetPosition({0.0f, -3.0f, -1.0f});
        auto* g = n->AddComponent<Guide>();
        // Sized for one line until the tip is placed.
        auto* panel = Node::Create("Panel", content)
                          ->AddComponent<SpriteRenderer>("ui/Panel", TipSize(tip.type));
        panel->color = {0.08f, 0.1f, 0.16f, 0.82f};
        panel->sortingOrder = kUiOrder + 8;
        g->panel = panel;
        // All the lines a tip can have are made up front and left empty, as the wrapping is not
        // known yet.
        for (std::size_t i = 0; i < tip_place::MAX_LINES; ++i) {
            Node* line = Node::Create("Line" + std::to_string(i), content);
            auto* text = line->AddComponent<TextRenderer>("", tip_place::FONT_SIZE);
            text->sortingOrder = kUiOrder + 9;
            g->lines.emplace_back(text);
        }
        // Hides only the panel and the lines; the outer node with its Guide stays active.
        content->SetActive(false);
        g->type = tip.type;
        g->content = content;
        g->showSeconds = TIP_SECONDS;
    }
}

}  // namespace

// Without a hook `level` is not used: the scene on show is reloaded and the empty string reports
// success.
std::string level_scene::OpenLevel(int level) {
    if (const auto& loadLevel = GameRun::Current().part<LevelHooks>().loadLevel)
        return loadLevel(level);
    CUtils::ReloadScene(true);
    return {};
}

// A null `level` is stored as it is; MainController::Awake then loads the current level's
// definition and puts it into ChainLevel.
void BuildLevelScene(std::shared_ptr<const Attacks> level) {
    RegisterLevelTemplates();
    // What the chain controllers share comes first: every marble takes its serial from it.
    Node::Create("ChainLevel")->AddComponent<ChainLevel>()->attacks = std::move(level);
    Node* registryNode = Node::Create("MonoUtils");
    auto* registry = registryNode->AddComponent<MonoUtils>();

    Node* bound = Node::Create("Bound");
    bound->AddComponent<BoxCollider>(
        glm::vec2(2.0f * Camera::DESIGN_HALF_WIDTH, 2.0f * Camera::DESIGN_HALF_HEIGHT));
    bound->AddComponent<Bound>();

    // A starting place; the level definition reaches the shooter later, through
    // MainController::OnPathStarted.
    BuildCannon({CANNON_X, CANNON_Y, 0.0f});

    CProgress* bar = BuildScore(*registry);
    Compliment* banner = BuildCompliment();
    BuildGuides();

    ButtonPause::Create();
    FooterBooster::BuildRow();
    auto* dialogs = Node::Create("DialogController")->AddComponent<DialogController>();
    dialogs->setGamePaused = [](bool paused) { GameState::SetPauseGame(paused); };
    DialogOverlay::Create();
    Toast::Create();
    // The worker outlives scene changes, so a later build finds the instance and must not add a
    // second one.
    if (!JobWorker::instance) {
        Node* hub = Node::Create("JobWorker");
        hub->AddComponent<JobWorker>();
        DontDestroyOnLoad(hub);
    }
    // MainController::OnComplete activates this node on a loss while revive_tag is 1, in place of
    // the fail form.
    Node* revive = ReviveDialog::Build();

    // The driver's fields are set before its Awake, which builds the chain controllers.
    Node* driver = Node::Create("MainController");
    driver->SetActive(false);
    auto* main = driver->AddComponent<MainController>();
    main->progress = bar;
    main->compliment = banner;
    main->ReviveDialog = revive;
    // Awake adds one child node with a SphereController per path under this holder.
    main->sphereControllersObject = Node::Create("SphereControllers");
    // It must share the driver's node: GiveCompliment looks for it there, and without it a bonus
    // still scores but draws no trail.
    driver->AddComponent<SpawnAndMoveObjects>();
    driver->SetActive(true);
}

}  // namespace orbrail
