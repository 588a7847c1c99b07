/*
 * Runs the items a fired marble can pick up, from template to effect. A flying marble that enters
 * the trigger goes through Collect to the DoTask of the item's class, which first calls
 * Item::DoTask to use up marble and item and then starts its own effect. The marble's flight must
 * also be closed: the special-marble items leave that to the cannon, the others call
 * GameState::EndFlying themselves. An item that is not hit destroys itself after LIFE_TIME.
 */
#include "level/item.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "chain/const.h"
#include "chain/game_state.h"
#include "chain/mono_utils.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/collider.h"
#include "engine/engine.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "level/ball_shooter.h"
#include "level/spawn_and_move_objects.h"

namespace orbrail {

namespace {

constexpr float kItemSize = 0.7f;     // world units across
// Half of kItemSize, so the trigger circle just fits the picture.
constexpr float kItemRadius = 0.35f;  // of its trigger volume
constexpr int kItemOrder = 8;         // below the marbles, above the track
// The coin trail's node outlives its last particle's start by this many seconds.
constexpr float kCoinTrailLife = 1.0f;

template <class T>
void RegisterItem(std::string_view kind, std::string picture) {
    const std::string name = "item/" + std::string(kind);
    if (Templates::Has(name)) return;
    // The string_view is captured, not its text; this holds because RegisterItemTemplates passes
    // string literals, which live as long as the program.
    Templates::Register(name, [kind, picture] {
        Node* n = Node::Create(std::string(kind));
        n->tag = "Item";
        n->AddComponent<SpriteRenderer>(picture, glm::vec2(kItemSize))->sortingOrder = kItemOrder;
        n->AddComponent<CircleCollider>(kItemRadius);
        n->AddComponent<T>();
        return n;
    });
}

// The cannon carries out a special-marble request and closes the consuming marble's flight
// when it does; without a cannon nobody would, so the flight is closed here.
template <class Request>
void AskCannon(Request request) {
    if (BallShooter* b = BallShooter::instance.get()) {
        (b->*request)();
    } else {
        GameState::EndFlying();
    }
}

}  // namespace

bool IsItemKind(std::string_view kind) {
    return std::find(ITEM_KINDS.begin(), ITEM_KINDS.end(), kind) != ITEM_KINDS.end();
}

void Item::Awake() {
    Invoke("MyDestroy", LIFE_TIME, [this] { MyDestroy(); });
}

void Item::MyDestroy() {
    Destroy(node());
}

void Item::OnTriggerEnter(const Collider& other) {
    Node* n = other.node();
    if (n == nullptr || n->tag != "Sphere") return;
    if (Sphere* s = n->GetComponent<Sphere>()) Collect(*s);
}

bool Item::Collect(Sphere& marble) {
    // The item stays in the scene for COLLECTED_TIME after a hit, so collected_ keeps a second
    // marble from setting off the effect again.
    if (collected_ || marble.status != Sphere::Status::Flying) return false;
    collected_ = true;
    flyingSphere = &marble;
    DoTask();
    return true;
}

void Item::DoTask() {
    Destroy(node(), COLLECTED_TIME);
    // The node is still there until the delayed destroy, so its colliders are turned off to let
    // later marbles pass.
    for (Collider* c : node()->GetComponents<Collider>())
        c->enabled = false;
    if (Sphere* s = flyingSphere.get()) s->MyDestroy();
}

void ItemBomb::DoTask() {
    Item::DoTask();
    AskCannon(&BallShooter::CreateBomb);
}

void ItemColor::DoTask() {
    Item::DoTask();
    AskCannon(&BallShooter::CreateColor);
}

void ItemMultiColor::DoTask() {
    Item::DoTask();
    AskCannon(&BallShooter::CreateMultiColors);
}

void ItemPause::DoTask() {
    Item::DoTask();
    SphereController::Pause();
    GameState::EndFlying();
}

void ItemBackward::DoTask() {
    Item::DoTask();
    SphereController::Backward(Const::BACKWARD_TIME);
    GameState::EndFlying();
}

void ItemRainBomb::DoTask() {
    Item::DoTask();
    // The flight is closed before the bombs start, and also when there is no MonoUtils to run
    // them.
    GameState::EndFlying();
    if (MonoUtils* m = MonoUtils::instance.get()) m->StartRoutine(m->RainBomb());
}

void ItemCoin::DoTask() {
    Item::DoTask();
    const Node* anchor = MonoUtils::Get().coinMoveTarget.get();
    // Without a counter anchor the trail ends at the world origin.
    const glm::vec3 target = anchor != nullptr ? anchor->position() : glm::vec3(0.0f);
    Node* trailNode = Node::Create("CoinTrail");
    auto* trail = trailNode->AddComponent<SpawnAndMoveObjects>();
    // A curve through the middle point, bent towards the middle of the screen as the bonus
    // trails are, ending on the counter.
    const glm::vec3 from = node()->position();
    trail->SetWaypoints({from, TrailMiddle(from, target), target});
    trail->StartRoutine(trail->DoTask());
    // For example, a quality of 10 with a gapTime of 0.1 keeps the trail node for 10 * 0.1 + 1 = 2
    // seconds.
    Destroy(trailNode, static_cast<float>(trail->quality) * trail->gapTime + kCoinTrailLife);
    GameState::EndFlying();
}

void RegisterItemTemplates() {
    RegisterItem<ItemBomb>("ItemBomb", "item/ItemBomb");
    RegisterItem<ItemColor>("ItemColor", "item/ItemColor");
    RegisterItem<ItemMultiColor>("ItemMultiColor", "item/ItemMultiColor");
    RegisterItem<ItemPause>("ItemPause", "item/ItemPause");
    RegisterItem<ItemBackward>("ItemBackward", "item/ItemBackward");
    RegisterItem<ItemRainBomb>("ItemRainBomb", "item/ItemRain");
    RegisterItem<ItemCoin>("ItemCoin", "item/ItemCoin");
}

bool InsideItemArea(float x, float y, float halfWidth, float halfHeight) {
    // The comparison is strict: a point exactly on the margin is outside, and a half size no
    // larger than its margin leaves no inside at all.
    return std::abs(x) < halfWidth - ITEM_MARGIN_X && std::abs(y) < halfHeight - ITEM_MARGIN_Y;
}

}  // namespace orbrail
