#include "level/main_controller.h"

#include "level/complete_dialog.h"
#include "progress/c_player_prefs.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/geometric.hpp>

#include "chain/chain_level.h"
#include "chain/chain_random.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/path_geometry.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/camera.h"
#include "engine/engine.h"
#include "engine/input.h"
#include "engine/random.h"
#include "engine/time.h"
#include "engine/tween.h"
#include "level/ball_shooter.h"
#include "level/bonus_text.h"
#include "level/c_progress.h"
#include "level/compliment.h"
#include "level/guide.h"
#include "level/guide_controller.h"
#include "level/item.h"
#include "level/score_number.h"
#include "level/spawn_and_move_objects.h"
#include "platform/analytics.h"
#include "progress/corvane_utils.h"
#include "progress/level_controller.h"
#include "progress/number_text.h"
#include "ui/ad_layer.h"
#include "ui/back_key.h"
#include "ui/dialog_controller.h"
#include "ui/music.h"
#include "ui/sound.h"

namespace orbrail {

namespace {

// Where bonus trails end: the registry's score anchor, or the world origin.
glm::vec3 ScoreTarget() {
    const Node* anchor = MonoUtils::Get().scoreMoveTarget.get();
    return anchor != nullptr ? anchor->position() : glm::vec3(0.0f);
}

}  // namespace

// Walks from waypoint `pathIndex` towards the path's end and returns `from` followed by a point
// per step. The index grows by at least one each round, so the loop ends. With no waypoints, or an
// index at or past the last one, the result is `from` alone.
std::vector<glm::vec3> BonusWalkPoints(std::span<const glm::vec3> waypoints, glm::vec3 from,
                                       int pathIndex, float step) {
    std::vector<glm::vec3> points{from};
    const int count = static_cast<int>(waypoints.size());
    // The inner max keeps the upper bound at 0 for an empty path; std::clamp is undefined when the
    // upper bound is below the lower.
    int index = std::clamp(pathIndex, 0, std::max(count - 1, 0));
    while (index + 1 < count) {
        auto next =
            PositionAlong(waypoints, waypoints[static_cast<std::size_t>(index)], index, 1, step);
        // On a segment of `step` or more the point lies on the same segment again: measure
        // from the next waypoint instead, so every step moves on.
        if (next && next->pathIndex <= index && index + 1 < count) {
            next = PositionAlong(waypoints, waypoints[static_cast<std::size_t>(index + 1)],
                                 index + 1, 1, step);
        }
        // No further point on the path: the walk ends with those found so far.
        if (!next) break;
        points.push_back(next->point);
        // At index 3, a point reported on 6 moves the index to 6, while one still reported on 3
        // moves it to 4.
        index = std::max(next->pathIndex, index + 1);
    }
    return points;
}

void MainController::Awake() {
    BaseController::Awake();
    instance = this;
    level = LevelController::GetCurrentLevel();
    // Before the level loads: ask for each kind of full-screen advert not loaded yet.
    AdLayer::Get().RequestForLevelStart();
    ChainLevel& chain = ChainLevel::Current();
    chain.SetListener(this, this);
    attacks = chain.attacks;
    // The scene was built without a definition: load the current level's and store it in the
    // ChainLevel too, so that the controllers created below see the same one.
    if (!attacks) {
        attacks = std::make_shared<const Attacks>(LoadLevel(level));
        chain.attacks = attacks;
    }
    numPaths = attacks->numPaths;
    // The shared state is reset before the first controller exists, so nothing a controller adds
    // to it is wiped.
    chain.ResetShared();
    GameState::Init();
    GameState::SetPauseGame(false);
    sphereControllers.clear();
    Node* holder = sphereControllersObject.get();
    if (holder == nullptr) {
        holder = Node::Create("SphereControllers");
        sphereControllersObject = holder;
    }
    for (int i = 0; i < numPaths; ++i) {
        Node* pathNode = Node::Create("Path" + std::to_string(i), holder);
        auto* c = pathNode->AddComponent<SphereController>();
        // The index equals the controller's place in sphereControllers.
        c->index = i;
        sphereControllers.emplace_back(c);
    }
}

void MainController::Start() {
    BaseController::Start();
    // The bar is full at the level's target score. For a target of 9000 the marks of 1/3, 2/3 and
    // 1 stand for 3000, 6000 and 9000 points.
    if (CProgress* p = progress.get()) p->maxProgress = static_cast<float>(attacks->score);
    Invoke("PlayMusic", 1.0f, [] {
        // The upper bound is excluded, so the pick is 0, 1 or 2: the three main tracks must stay
        // next to each other in Music::Type, starting with Main1.
        const int pick = Random::Range(0, 3);
        Music::Play(static_cast<Music::Type>(static_cast<int>(Music::Type::Main1) + pick));
    });
    // Neither tip shows before the SwitchBalls tip is done. After that the first matching test
    // wins: level 3 shows the skip tip while that one is not done, and the swap tip once it is.
    // Level 8 shows nothing when both are done.
    if (Guide::IsDone(Guide::Type::SwitchBalls)) {
        GuideController* guides = GuideController::instance.get();
        if (level == 2 || level == 4 || level == 6 || !Guide::IsDone(Guide::Type::TipSkipBall)) {
            if (guides != nullptr) guides->Show(Guide::Type::TipSkipBall);
            Corvane::Utils::ShowTip(level);
        } else if (level == 3 || level == 5 || level == 7 ||
                   !Guide::IsDone(Guide::Type::TipSwitchBalls)) {
            if (guides != nullptr) guides->Show(Guide::Type::TipSwitchBalls);
            Corvane::Utils::ShowTip(level);
        }
    }
    // The attempt is counted at the start, so the number a win reports includes the current try.
    Corvane::Utils::IncreaseNumAttempts(level);
    GameState::SetPauseGame(false);
}

void MainController::Update() {
    // P is the pause key of the keyboard: it opens the pause over the board as the back
    // key does, but over no other dialog (the pause dialog itself closes on it).
    if (Input::KeyDown("P") && !ScreenCoveredByPanel() && !BackKeyPressed()) {
        const DialogController* d = DialogController::instance.get();
        if (d != nullptr && !d->IsDialogShowing()) Pause();
        return;
    }
    if (!BackKeyPressed()) return;
    if (IsPaused()) {
        Resume();
    } else {
        Pause();
    }
}

void MainController::OnApplicationPause(bool paused) {
    BaseController::OnApplicationPause(paused);
    // An open dialog (the shop, the revive offer) is left in front: replacing it by the pause
    // closed it, even under its own rewarded video, whose rubies then went to no one.
    const DialogController* d = DialogController::instance.get();
    if (paused && d != nullptr && !d->IsDialogShowing()) Pause();
}

void MainController::Pause() {
    DialogController* d = DialogController::instance.get();
    // Both tests come before the flag is set: a game paused without its dialog would not count as
    // paused in IsPaused(), and the back key could not resume it.
    if (status != Status::Playing || d == nullptr) return;
    d->ShowDialog(DialogType::Pause, DialogShow::REPLACE_CURRENT);
    GameState::SetPauseGame(true);
}

void MainController::Resume() {
    if (DialogController* d = DialogController::instance.get()) d->CloseDialog(DialogType::Pause);
    // The flag is cleared even when there was no dialog to close.
    GameState::SetPauseGame(false);
}

bool MainController::IsPaused() const {
    const DialogController* d = DialogController::instance.get();
    return d != nullptr && d->IsDialogShowing(DialogType::Pause);
}

// Sends a bonus from each point along the rest of the path, one per BONUS_WALK_INTERVAL, and moves
// completeTime past the last arrival. Reporting the path as complete comes last, because
// ScheduleWin reads completeTime.
void MainController::OnPathEmptied(SphereController& path, glm::vec3 from, int pathIndex) {
    // A lost level's marbles drain on; the path emptying then earns no bonus walk.
    if (status == Status::Completed && !isWin) {
        OnCompletePath(path.index);
        return;
    }
    const std::vector<glm::vec3> points =
        BonusWalkPoints(path.waypoints(), from, pathIndex, BONUS_WALK_STEP);
    SetCompleteTime(Time::time() + BONUS_WALK_INTERVAL * static_cast<float>(points.size()) +
                    WIN_DELAY);
    // A bonus reaches the score only when its trail arrives, which from far down the screen
    // takes longer than WIN_DELAY: the win also waits for the last arrival, so the stars,
    // the stored score and the completion dialog include every bonus of the walk.
    const glm::vec3 target = ScoreTarget();
    // The routine waits before each bonus, so point i leaves after i + 1 intervals. An early point
    // far from the target may arrive after a later one close to it, so each arrival is tried and
    // the latest stays.
    for (std::size_t i = 0; i < points.size(); ++i) {
        SetCompleteTime(Time::time() + BONUS_WALK_INTERVAL * static_cast<float>(i + 1) +
                        glm::distance(points[i], target) / BONUS_TRAIL_SPEED + ARRIVAL_MARGIN);
    }
    // The walk and the controller are passed as parameters, which live in the coroutine's frame.
    // Captures would belong to the temporary lambda and be gone when the routine resumes after its
    // first wait.
    StartRoutine([](MainController* self, std::vector<glm::vec3> walk) -> Routine {
        for (const glm::vec3& p : walk) {
            co_await Wait(BONUS_WALK_INTERVAL);
            self->GiveCompliment(p, BONUS_WALK_SCORE);
        }
    }(this, points));
    OnCompletePath(path.index);
}

void MainController::OnCompletePath(int /*pathIndex*/) {
    // With two paths the first call counts to 1 and schedules nothing; the second reaches 2 and
    // schedules the win.
    ++numCompletePaths;
    // A level already lost (marbles draining in the moment before the revive offer holds
    // them) is not turned into a win by its last path emptying; such a board is offered no
    // revive either (NothingLeftToPlay), so only play wins a level.
    if (numCompletePaths == numPaths && status == Status::Playing) ScheduleWin();
}

bool MainController::NothingLeftToPlay() const {
    if (numCompletePaths >= numPaths) return true;
    for (const Handle<SphereController>& h : sphereControllers) {
        const SphereController* c = h.get();
        if (c == nullptr) continue;
        if (!c->completeSpawning) return false;
        for (const Handle<Sphere>& s : c->spheres)
            if (s && s->type != Sphere::Type::Pusher && s->type != Sphere::Type::Trace)
                return false;
    }
    return true;
}

// status stays Playing until OnComplete runs, so the fall limit can still turn the result into a
// loss in the meantime.
void MainController::ScheduleWin() {
    isWin = true;
    Invoke("OnComplete", completeTime - Time::time(), [this] { OnComplete(); });
}

// The time only moves later, so bonuses may report their arrivals in any order.
void MainController::SetCompleteTime(float t) {
    completeTime = std::max(completeTime, t);
}

void MainController::IncreaseFallingHole() {
    ++numBallFallHoles;
    // The equality ends the level on the fall that reaches the limit; marbles draining after it
    // raise the count without another call. A loss does not wait for completeTime.
    if (numBallFallHoles == MAX_FALLEN) {
        isWin = false;
        OnComplete();
    }
}

void MainController::OnComplete() {
    if (status == Status::Completed) return;
    if (isWin && Time::time() < completeTime) {
        // A bonus set off after the win was scheduled has not arrived yet.
        Invoke("OnComplete", completeTime - Time::time(), [this] { OnComplete(); });
        return;
    }
    status = Status::Completed;
    if (!isWin) {
        // A dialog still open (the shop from an empty booster, which holds the game only
        // 0.5 s after it shows) gives way: the revive offer or the fail form is then the one
        // dialog on screen and pressable.
        if (DialogController* d = DialogController::instance.get()) d->CloseCurrentDialog();
        if (revive_tag == 1) {
            revive_tag = 2;
            if (Node* r = ReviveDialog.get()) r->SetActive(true);
            return;
        }
        ShowDg();
        Sound::Play(Sound::Others::Fail);
        return;
    }
    ShowDg();
    const CProgress* p = progress.get();
    numStars = p != nullptr ? p->GetReachedTarget() : 0;
    LevelController::SetNumStar(level, numStars);
    if (level == LevelController::GetUnlockLevel()) LevelController::SetUnlockLevel(level + 1);
    // The stars and the unlock are committed at once.
    CPlayerPrefs::Current().Save();
    const std::string label = std::to_string(level);
    Analytics& analytics = Analytics::Get();
    analytics.LogEvent("Level", "Complete", label, Corvane::Utils::GetNumAttempts(level));
    analytics.LogEvent("Level", "Num stars", label, numStars);
    analytics.LogEvent("Level", "Score", label,
                       p != nullptr ? static_cast<std::int64_t>(p->Current()) : 0);
    Sound::Play(Sound::Others::Win);
}

void MainController::ShowDg() {
    DialogController* dialogs = DialogController::instance.get();
    if (dialogs == nullptr) return;
    auto* d = dynamic_cast<CompleteDialog*>(dialogs->GetDialog(DialogType::Complete));
    if (d == nullptr) return;
    const CProgress* p = progress.get();
    d->numStars = p != nullptr ? p->GetReachedTarget() : 0;
    d->score = p != nullptr ? static_cast<int>(p->Current()) : 0;
    d->isWin = isWin;
    dialogs->ShowDialog(d, DialogShow::REPLACE_CURRENT);
    // A lost level's chains are held behind the fail form until a revive or the next scene:
    // the board waits for a revive as it was. After the replace, as a replaced shop releases
    // the game as it closes.
    if (!isWin) GameState::SetPauseGame(true);
}

void MainController::OnCannonShoot() {
    // No explosion since the previous shot breaks the combo. After a shot at 10 s and an explosion
    // at 11 s, a shot at 12 s keeps it (11 is not below 10); another at 14 s without a new
    // explosion resets it (11 < 12).
    if (lastSuccessShootTime < lastShootTime) numContinuousExplode = 0;
    lastShootTime = Time::time();
}

// Group size and combo are tested together, tier by tier, and the first match wins: a group of 3
// at combo 6 gives Welldone with 1000. Threehit and Fourhit are reached only by groups below 5 and
// carry no points. A group below 5 at combo 1 or 2 gives nothing.
std::optional<ComplimentAward> ComplimentFor(int exploded, int combo) {
    const int n = exploded;
    const int c = combo;
    using T = Compliment::Type;
    if (n == 5 || c == 5) return ComplimentAward{T::GoodJob, 500};
    if (n == 6 || c == 6) return ComplimentAward{T::Welldone, 1000};
    if (n == 7 || c == 7) return ComplimentAward{T::Great, 2000};
    if (n == 8 || c == 8) return ComplimentAward{T::Excellent, 4000};
    if (n > 8 || c >= 9) return ComplimentAward{T::Awesome, 8000};
    if (c == 4) return ComplimentAward{T::Fourhit, 0};
    if (c == 3) return ComplimentAward{T::Threehit, 0};
    return std::nullopt;
}

void MainController::GiveCompliment(const std::vector<Sphere*>& explodedBalls) {
    lastSuccessShootTime = Time::time();
    // Raised before the lookup, so the first explosion after a reset counts as combo 1.
    ++numContinuousExplode;
    const int n = static_cast<int>(explodedBalls.size());
    const auto award = ComplimentFor(n, numContinuousExplode);
    if (!award) return;
    if (Compliment* c = compliment.get()) c->DoTask(award->type);
    // An award without points shows the banner only. The size test keeps the index below within
    // the group; for 5 marbles it picks number 2, the middle one.
    if (award->bonus > 0 && n > 0) {
        const Sphere* middle = explodedBalls[static_cast<std::size_t>(n / 2)];
        if (middle != nullptr) GiveCompliment(middle->position(), award->bonus);
    }
}

// Starts the trail and the floating text at once, but adds the points only when the trail should
// arrive.
void MainController::GiveCompliment(glm::vec3 beginPosition, int bonusScore) {
    ++numBonuses;
    const MonoUtils& registry = MonoUtils::Get();
    const glm::vec3 target = ScoreTarget();
    const glm::vec3 middle = TrailMiddle(beginPosition, target);
    // The trail is for show: the points run on their own timer below and arrive even without this
    // component.
    if (auto* trail = GetComponent<SpawnAndMoveObjects>()) {
        trail->SetWaypoints({beginPosition, middle - glm::vec3(0.0f, 0.0f, 1.0f),
                             target - glm::vec3(0.3f, 0.0f, 0.0f)});
        trail->StartRoutine(trail->DoTask());
    }
    // OnPathEmptied computes arrivals with the same formula; changing one alone would let the win
    // come before the last bonus.
    const float flight = glm::distance(beginPosition, target) / BONUS_TRAIL_SPEED;
    // The counter is looked up on arrival, not captured, so a counter gone by then is simply
    // skipped.
    Invoke("AddScore", flight, [bonusScore] {
        if (ScoreNumber* s = ScoreNumber::instance.get()) s->AddScore(bonusScore);
    });
    // A win waits for every bonus on its way, also one from the explosion that emptied the
    // last path: the completion dialog, the stars and the stored score include it.
    SetCompleteTime(Time::time() + flight + ARRIVAL_MARGIN);
    if (Engine::Current().HasTemplate(registry.bonusText)) {
        Node* textNode = Instantiate(registry.bonusText, beginPosition);
        if (auto* text = textNode->GetComponent<BonusText>()) {
            text->text = "+" + NumberText::Grouped(bonusScore);
            // The callbacks run long after this method returns, so they hold a handle and test it
            // each time in case the text is gone.
            Handle<BonusText> h = text;
            // The value stays for 0.7 s and then runs from 1 to 0 in 0.3 s, so the text lasts
            // about a second.
            Tween::Value(
                *textNode, 1.0f, 0.0f, 0.3f,
                [h](float v) {
                    if (BonusText* t = h.get()) t->OnUpdate(v);
                },
                TweenOptions().Delay(0.7f).OnComplete([h] {
                    if (BonusText* t = h.get()) t->OnAnimationComplete();
                }));
        }
    }
}

// The order of the tests matters for seeded runs: a large enough group uses up a draw even when
// the item limit or the gap then forbids the drop. Moving the draw would shift the random numbers
// that follow.
void MainController::SpawnRandomItem(const std::vector<Sphere*>& explodedBalls) {
    const int n = static_cast<int>(explodedBalls.size());
    const ItemConfig& cfg = attacks->itemConfig;
    if (n < cfg.minExplodeBalls || n == 0) return;
    // A whole number 0..99 at most the coefficient: 30 drops on 31 draws of 100.
    if (static_cast<float>(Random::Range(0, 100)) > cfg.randomCoef) return;
    if (numItems >= cfg.maxItems) return;
    if (Time::time() < lastItemTime + cfg.gapTime) return;
    const Sphere* middle = explodedBalls[static_cast<std::size_t>(n / 2)];
    if (middle != nullptr) {
        const glm::vec3 p = middle->position() - glm::vec3(0.0f, 0.0f, ITEM_DEPTH);
        const Camera& camera = Camera::main();
        const MonoUtils& registry = MonoUtils::Get();
        if (InsideItemArea(p.x, p.y, camera.halfWidth(), camera.halfHeight()) &&
            registry.items.size() >= ITEM_WEIGHTS.size()) {
            // The weights add up to 520, so each of the first five templates drops in 100 of 520
            // cases, about 19%, and the sixth in 20 of 520, about 4%. The size test above keeps
            // the index within the registry.
            const int i = CUtils::ChooseRandomWithProbs(ITEM_WEIGHTS);
            Instantiate(registry.items[static_cast<std::size_t>(i)], p);
        }
    }
    // A drop outside the visible area still counts and restarts the gap.
    ++numItems;
    lastItemTime = Time::time();
}

void MainController::OnPathStarted(const Attacks& definition) {
    if (BallShooter* shooter = BallShooter::instance.get()) shooter->SetUp(definition);
}

void MainController::OnGroupExploded(const std::vector<Sphere*>& group, int points) {
    if (ScoreNumber* score = ScoreNumber::instance.get()) score->AddScore(points);
    GiveCompliment(group);
    SpawnRandomItem(group);
}

void MainController::OnBoardColoursChanged(const ColourChange& change) {
    if (BallShooter* shooter = BallShooter::instance.get()) shooter->OnBoardColoursChanged(change);
}

void MainController::OnPusherRemoved(int points) {
    // Scores directly, without raising the combo or trying an item drop.
    if (ScoreNumber* score = ScoreNumber::instance.get()) score->AddScore(points);
}

void MainController::OnMarbleFell(Sphere& /*marble*/) {
    IncreaseFallingHole();
}

void MainController::OnShotTouchedItem(Sphere& shot, Node& item) {
    // Collect() itself checks that the shot is flying and the item is fresh, so a repeated touch
    // has no second effect.
    if (Item* i = item.GetComponent<Item>()) i->Collect(shot);
}

void MainController::OnSound(ChainSound sound, float volume) {
    using O = Sound::Others;
    O effect = O::Hit;
    switch (sound) {
        case ChainSound::Hit: effect = O::Hit; break;
        case ChainSound::Match: effect = O::Match; break;
        case ChainSound::Explosion: effect = O::Explosion; break;
        case ChainSound::ChangeColor: effect = O::ChangeColor; break;
        case ChainSound::FireBall: effect = O::FireBall; break;
        case ChainSound::Pause: effect = O::Pause; break;
        case ChainSound::MoveBack: effect = O::MoveBack; break;
    }
    Sound::Play(effect, volume);
}

}  // namespace orbrail
