#include "scenes/app_scenes.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "chain/attacks.h"
#include "chain/mono_utils.h"
#include "chain/paths.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/controls.h"
#include "engine/engine.h"
#include "engine/node.h"
#include "engine/resources.h"
#include "engine/scene_manager.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "level/item.h"
#include "level/level_hooks.h"
#include "level/main_controller.h"
#include "platform/log.h"
#include "progress/c_player_prefs.h"
#include "progress/common_const.h"
#include "progress/level_controller.h"
#include "progress/pref_catalogue.h"
#include "services/daily_login.h"
#include "services/photo.h"
#include "services/rate_dialog.h"
#include "services/share_reward.h"
#include "ui/base_controller.h"
#include "ui/c_utils_scene.h"
#include "ui/dialog_controller.h"
#include "ui/dialog_overlay.h"
#include "ui/first_scene_controller.h"
#include "ui/language.h"
#include "ui/map_controller.h"
#include "ui/my_button.h"
#include "ui/rewarded_button.h"

namespace orbrail {

namespace map_scene {

int ChapterOf(int level) {
    const int chapter =
        (std::clamp(level, 1, CommonConst::TOTAL_LEVELS) - 1) / LEVELS_PER_CHAPTER + 1;
    return std::min(chapter, CHAPTERS);
}

int FirstLevel(int chapter) {
    return (chapter - 1) * LEVELS_PER_CHAPTER + 1;
}

float ContentHeight() {
    return MARGIN_BELOW + MARGIN + static_cast<float>(CommonConst::TOTAL_LEVELS - 1) * SPACING +
           static_cast<float>(CHAPTERS) * CHAPTER_GAP;
}

float ButtonX(int level) {
    // The road winds from side to side, a full swing about every eight levels.
    return 2.5f * std::sin(static_cast<float>(level - 1) * 0.8f);
}

float ButtonY(int level) {
    return -ContentHeight() + MARGIN_BELOW + static_cast<float>(level - 1) * SPACING +
           static_cast<float>(ChapterOf(level)) * CHAPTER_GAP;
}

std::string ChapterTitle(int chapter) {
    return Language::Get("MAP_CHAPTER") + " " + std::to_string(chapter) + " \xc2\xb7 " +
           Language::Get("MAP_CHAPTER_" + std::to_string(chapter));
}

std::string BandPicture(int chapter) {
    return "bg/chapter" + std::to_string(chapter);
}

float SignY(int chapter) {
    return ButtonY(FirstLevel(chapter)) - SIGN_BELOW;
}

float BandBottom(int chapter) {
    return chapter <= 1 ? -ContentHeight() : SignY(chapter);
}

float BandTop(int chapter) {
    return chapter >= CHAPTERS ? 0.0f : SignY(chapter + 1);
}

}  // namespace map_scene

namespace {

constexpr int kSceneUi = 40;  // scene controls; dialogs (90 on) draw above
constexpr const char* kMarker = "map/marker";

// The home scene's controller: the scene's name, its music; adds nothing to the base.
class HomeController : public BaseController {
  public:
    HomeController() {
        sceneName = "Home";
        music = Music::Type::Home;
    }
};

// A slow glow that brightens and fades under the next level's button. Its size stays put:
// pictures are drawn once per pixel size, so a growing glow would be drawn anew every frame.
class MarkerPulse : public Behaviour {
  public:
    void Update() override {
        const float p = std::fmod(Time::time(), 1.4f) / 1.4f;
        if (auto* s = GetComponent<SpriteRenderer>())
            s->color.a = 0.45f + 0.55f * std::abs(1.0f - 2.0f * p);
    }
};

// The banner naming the level at its start: it shows for SHOW seconds, then fades over FADE.
class LevelBanner : public Behaviour {
  public:
    static constexpr float SHOW = 1.2f, FADE = 0.5f;
    void Update() override {
        since_ += Time::deltaTime();
        const float alpha = std::clamp(1.0f - (since_ - SHOW) / FADE, 0.0f, 1.0f);
        for (TextRenderer* t : node()->GetComponentsInChildren<TextRenderer>())
            t->color.a = alpha * (t->node()->name == "Shadow" ? 0.6f : 1.0f);
        for (SpriteRenderer* s : node()->GetComponentsInChildren<SpriteRenderer>())
            s->color.a = alpha * 0.85f;
        if (alpha <= 0.0f) Destroy(node());
    }

  private:
    float since_ = 0.0f;
};

// Shows the ruby balance (the stored one; the shop changes it).
class RubyBalance : public Behaviour {
  public:
    void Update() override {
        const int balance = CPlayerPrefs::Current().GetInt(PrefCatalogue::COINS, 10);
        if (balance == shown_) return;
        shown_ = balance;
        if (auto* t = GetComponent<TextRenderer>()) t->text = std::to_string(balance);
    }

  private:
    int shown_ = -1;
};

template <class T>
T* AttachToButton(Button* button) {
    return button->node()->AddComponent<T>();
}

Node* SceneBackground(const char* picture) {
    Node* bg = Node::Create("Background");
    bg->SetPosition({0.0f, 0.0f, 1.0f});
    bg->AddComponent<SpriteRenderer>(picture, glm::vec2(9.0f, 16.0f))->sortingOrder = -100;
    return bg;
}

void ShadowedText(const std::string& words, glm::vec2 at, float size, glm::vec4 colour, int order,
                  Node* parent = nullptr) {
    Node* shadow = Node::Create("Shadow", parent);
    shadow->SetLocalPosition({at.x + size * 0.05f, at.y - size * 0.05f, 0.0f});
    auto* s = shadow->AddComponent<TextRenderer>(words, size);
    s->color = {0.0f, 0.0f, 0.0f, 0.6f};
    s->sortingOrder = order;
    Node* face = Node::Create("Text", parent);
    face->SetLocalPosition({at, 0.0f});
    auto* f = face->AddComponent<TextRenderer>(words, size);
    f->color = colour;
    f->sortingOrder = order + 1;
}

void AddDialogController() {
    Node::Create("DialogController")->AddComponent<DialogController>();
    DialogOverlay::Create();
}

void BuildHomeScene() {
    Node* controller = Node::Create("HomeController");
    controller->SetActive(false);
    controller->AddComponent<HomeController>();
    controller->AddComponent<FirstSceneController>();
    controller->SetActive(true);
    AddDialogController();
    SceneBackground("bg/2");
    ShadowedText("Orbrail", {0.0f, 4.6f}, 1.6f, {1.0f, 0.86f, 0.35f, 1.0f}, kSceneUi);
    ShadowedText("a marble shooter", {0.0f, 3.4f}, 0.45f, {1.0f, 1.0f, 1.0f, 0.9f}, kSceneUi);
    // A short chain of marbles under the title.
    const char* marbles[] = {"marble/Sphere1", "marble/Sphere2", "marble/Sphere3",
                             "marble/Sphere4", "marble/Sphere5", "marble/MultiColor",
                             "marble/Sphere2"};
    for (int i = 0; i < 7; ++i) {
        const float a = (static_cast<float>(i) - 3.0f) * 0.22f;
        Node* m = Node::Create("Marble");
        m->SetPosition({std::sin(a) * 5.0f, 1.7f - (1.0f - std::cos(a)) * 5.0f, 0.0f});
        m->AddComponent<SpriteRenderer>(marbles[i], glm::vec2(0.8f))->sortingOrder = kSceneUi;
    }
    Node* menu = Node::Create("Menu");
    auto* play = MakeButton(menu, "home.play", "Play", {0.0f, -1.0f}, {3.8f, 1.3f}, kSceneUi, 0.6f);
    auto* goMap = AttachToButton<ButtonPlay>(play);
    goMap->gotoIndex = CUtils::MAP_SCENE;
    auto* settings =
        MakeButton(menu, "home.settings", "Settings", {0.0f, -2.7f}, {3.8f, 1.05f}, kSceneUi);
    AttachToButton<ButtonOpenDialog>(settings)->dialogType = DialogType::Settings;
    auto* quit = MakeButton(menu, "home.quit", "Quit", {0.0f, -4.1f}, {3.8f, 1.05f}, kSceneUi);
    AttachToButton<ButtonOpenDialog>(quit)->dialogType = DialogType::QuitGame;
    AttachToButton<ButtonRate>(
        MakeButton(menu, "home.rate", "Rate", {-2.3f, -5.6f}, {2.6f, 0.85f}, kSceneUi, 0.36f));
    AttachToButton<ButtonMoreGames>(MakeButton(menu, "home.moreGames", "More games", {2.3f, -5.6f},
                                               {2.6f, 0.85f}, kSceneUi, 0.36f));
}

void RegisterMapTemplates() {
    if (Templates::Has(kMarker)) return;
    Templates::Register(kMarker, [] {
        Node* n = Node::Create("Marker");
        n->AddComponent<SpriteRenderer>("fx/sparkle", glm::vec2(2.0f))->sortingOrder = kSceneUi - 2;
        n->AddComponent<MarkerPulse>();
        return n;
    });
}

// The scrolling view of the road and its level buttons. Its content scrolls; `buttons` holds
// the level buttons alone, in level order (a button's level is its sibling index + 1).
struct MapView {
    ScrollArea* area = nullptr;
    Node* content = nullptr;
    Node* buttons = nullptr;
};

MapView AddMapView() {
    using namespace map_scene;
    Node* view = Node::Create("MapView");
    view->SetPosition({0.0f, VIEW_Y, 0.0f});
    MapView map;
    map.area = view->AddComponent<ScrollArea>(glm::vec2(VIEW_WIDTH, VIEW_HEIGHT));
    map.area->order = kSceneUi - 10;
    map.content = Node::Create("MapContent", view);
    map.area->content = map.content;
    map.area->contentHeight = ContentHeight();
    map.buttons = Node::Create("LevelButtons", map.content);
    return map;
}

// Each chapter's sign on the road under its first level, among the content: the view
// clips it as it clips the buttons.
void AddChapterSigns(Node* content) {
    using namespace map_scene;
    Node* signs = Node::Create("ChapterSigns", content);
    for (int c = 1; c <= CHAPTERS; ++c) {
        Node* sign = Node::Create("map.chapter." + std::to_string(c) + ".sign", signs);
        sign->SetLocalPosition({0.0f, SignY(c), 0.0f});
        auto* panel =
            sign->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(SIGN_WIDTH, SIGN_HEIGHT));
        panel->sortingOrder = kSceneUi - 4;
        panel->color.a = 0.85f;
        ShadowedText(ChapterTitle(c), {0.0f, 0.0f}, SIGN_FONT, {1.0f, 0.9f, 0.55f, 1.0f},
                     kSceneUi - 3, sign);
    }
}

// Keeps the chapters' bands where the map's content is, and shows only the bands that meet
// the view. The bands are taller than the view, which clips by hiding whatever does not lie
// wholly inside it, so they stand outside the content and follow it here; made after the
// map's controller and the view, this runs after whatever scrolled in the frame. Nothing is
// touched while the content stays put, so an idle map costs no redraw.
class ChapterBands : public Behaviour {
  public:
    Handle<Node> content;
    std::vector<Handle<SpriteRenderer>> bands;  // in chapter order
    float viewBottom = 0.0f, viewTop = 0.0f;    // world y of the view's edges

    void Awake() override { Follow(); }  // the first frame draws only the bands in view
    void Update() override { Follow(); }

  private:
    void Follow() {
        const Node* c = content.get();
        if (c == nullptr) return;
        const glm::vec3 at = c->position();
        if (at != node()->position()) node()->SetPosition(at);
        for (const Handle<SpriteRenderer>& h : bands) {
            SpriteRenderer* s = h.get();
            if (s == nullptr) continue;
            const float y = s->node()->position().y, half = s->size.y * 0.5f;
            const bool meets = y - half < viewTop && y + half > viewBottom;
            if (s->enabled != meets) s->enabled = meets;
        }
    }
};

// The chapters' bands behind the road, each its own background picture (one picture drawn
// once at its size and kept, as the other backgrounds are).
void AddChapterBands(const MapView& map) {
    using namespace map_scene;
    Node* root = Node::Create("ChapterBands");
    root->SetActive(false);
    auto* follow = root->AddComponent<ChapterBands>();
    follow->content = map.content;
    follow->viewBottom = VIEW_Y - VIEW_HEIGHT / 2.0f;
    follow->viewTop = VIEW_Y + VIEW_HEIGHT / 2.0f;
    for (int c = 1; c <= CHAPTERS; ++c) {
        const float bottom = BandBottom(c), top = BandTop(c);
        Node* band = Node::Create("map.chapter." + std::to_string(c), root);
        band->SetLocalPosition({0.0f, (bottom + top) / 2.0f, 0.0f});
        auto* picture =
            band->AddComponent<SpriteRenderer>(BandPicture(c), glm::vec2(VIEW_WIDTH, top - bottom));
        picture->sortingOrder = -90;
        follow->bands.emplace_back(picture);
    }
    root->SetActive(true);
}

// The road: dots between each pair of levels.
void AddRoad(Node* content) {
    using namespace map_scene;
    Node* road = Node::Create("Road", content);
    for (int level = 1; level < CommonConst::TOTAL_LEVELS; ++level) {
        for (int k = 1; k <= 4; ++k) {
            const float t = static_cast<float>(k) / 5.0f;
            const float y = ButtonY(level) + t * (ButtonY(level + 1) - ButtonY(level));
            const float x = 2.5f * std::sin((static_cast<float>(level - 1) + t) * 0.8f);
            Node* dot = Node::Create("Dot", road);
            dot->SetLocalPosition({x, y, 0.0f});
            dot->AddComponent<SpriteRenderer>("shadow", glm::vec2(0.3f))->sortingOrder =
                kSceneUi - 5;
        }
    }
}

// A level's button with its look (lit or dimmed) and its three stars above it.
void AddLevelButton(Node* buttons, int level) {
    using namespace map_scene;
    const std::string name = "map.level." + std::to_string(level);
    // The last level is the journey's goal: a larger button under a cup and its word.
    const bool goal = level == CommonConst::TOTAL_LEVELS;
    const float size = goal ? GOAL_SIZE : BUTTON_SIZE;
    Button* b = MakeButton(buttons, name, std::to_string(level), {ButtonX(level), ButtonY(level)},
                           {size, size}, kSceneUi, goal ? 0.62f : 0.5f);
    b->node()->SetActive(false);
    auto* look = AttachToButton<CButton>(b);
    look->button = b;
    look->buttonText = b->label;
    look->images.push_back(b->image);
    look->activeSprites = {"ui/Button"};
    look->inactiveSprites = {"ui/ButtonOff"};
    AttachToButton<MyButton>(b);
    auto* levelButton = AttachToButton<LevelButton>(b);
    levelButton->levelText = b->label;
    levelButton->starEffect = kMarker;
    Node* stars = Node::Create("Stars", b->node());
    const float starsY = 0.78f + (size - BUTTON_SIZE) / 2.0f;
    stars->SetLocalPosition({0.0f, starsY, 0.0f});
    levelButton->stars = stars;
    Handle<Node>* slots[] = {&levelButton->star1, &levelButton->star2, &levelButton->star3};
    for (int s = 0; s < 3; ++s) {
        Node* back = Node::Create("StarEmpty", stars);
        back->SetLocalPosition({(static_cast<float>(s) - 1.0f) * 0.42f, 0.0f, 0.0f});
        back->AddComponent<SpriteRenderer>("ui/StarEmpty", glm::vec2(0.42f))->sortingOrder =
            kSceneUi + 2;
        Node* star = Node::Create("Star", back);
        star->AddComponent<SpriteRenderer>("ui/Star", glm::vec2(0.42f))->sortingOrder =
            kSceneUi + 3;
        *slots[s] = star;
    }
    if (goal) {
        // Over the stars, clear of the content's top edge (MARGIN above the button). A sibling
        // of the level buttons in the map's content, not the button's child: the cup and its
        // word stand beside the button and are not its label.
        Node* cup = Node::Create("map.goal", buttons->parent());
        cup->SetLocalPosition(buttons->localPosition() + b->node()->localPosition() +
                              glm::vec3(0.0f, starsY + 0.85f, 0.0f));
        cup->AddComponent<SpriteRenderer>("ui/Trophy", glm::vec2(1.1f))->sortingOrder =
            kSceneUi + 2;
        // Its word left of the cup: the road comes in from the left below the button.
        ShadowedText(Language::Get("MAP_GOAL"), {-1.45f, 0.0f}, 0.55f, {1.0f, 0.86f, 0.35f, 1.0f},
                     kSceneUi + 2, cup);
    }
    b->node()->SetActive(true);
}

// Where the player's marble stands from its level button: on the button's right, level with
// it, clear of its box (a 1.25 square) by 0.15. The friends stand on the left, the stars above;
// the road's dots leave a button within 0.2 of its rise and 0.4 of a swing (at most 1.95 to a
// neighbour), so no dot reaches past 0.55 on either side at the marble's height, and the
// widest swing (2.5) leaves the marble 0.47 inside the screen.
constexpr float AVATAR_SIZE = 0.75f;
constexpr float AVATAR_DX = 1.25f / 2.0f + 0.15f + AVATAR_SIZE / 2.0f;

// The player's marble beside the level they stand at, with their profile picture over it
// once one has been had. Beside the buttons, not among them. Left inactive: it wakes once
// the map's controller is there.
Node* AddPlayerAvatar(const MapView& map) {
    Node* avatar = Node::Create("Avatar", map.content);
    avatar->SetActive(false);
    avatar->SetLocalPosition({AVATAR_DX, 0.0f, 0.0f});  // beside the button it stands at
    avatar->AddComponent<SpriteRenderer>("marble/MultiColor", glm::vec2(AVATAR_SIZE))
        ->sortingOrder = kSceneUi + 4;
    avatar->AddComponent<MyAvatar>()->levelButtons = map.buttons;
    Node* face = Node::Create("Photo", avatar);
    auto* faceImage = face->AddComponent<SpriteRenderer>("", glm::vec2(AVATAR_SIZE));
    faceImage->sortingOrder = kSceneUi + 5;
    face->AddComponent<PhotoFacebook>()->photo = faceImage;
    face->GetComponent<PhotoFacebook>()->SetSize(AVATAR_SIZE, AVATAR_SIZE);
    return avatar;
}

// The social friends at their levels, among the map's content so they scroll with it. Left
// inactive, as the player's marble.
Node* AddFriendAvatars(const MapView& map) {
    RegisterSocialTemplates();
    Node* friends = Node::Create("FriendAvatars", map.content);
    friends->SetActive(false);
    friends->AddComponent<FriendAvatars>()->levelButtons = map.buttons;
    return friends;
}

// The top bar: home, settings, the ruby balance and the shop, whose button it returns (the
// map's controller opens the shop).
Button* AddTopBar() {
    Node* bar = Node::Create("TopBar");
    bar->SetPosition({0.0f, 7.3f, 0.0f});
    bar->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(9.0f, 1.4f))->sortingOrder = kSceneUi;
    auto* home = MakeButton(bar, "map.home", "Home", {-3.35f, 0.0f}, {2.0f, 0.95f}, kSceneUi + 1);
    AttachToButton<ButtonGotoScene>(home)->sceneIndex = CUtils::HOME_SCENE;
    auto* settings =
        MakeButton(bar, "map.settings", "Settings", {-1.05f, 0.0f}, {2.3f, 0.95f}, kSceneUi + 1);
    AttachToButton<ButtonOpenDialog>(settings)->dialogType = DialogType::Settings;
    Node* ruby = Node::Create("Ruby", bar);
    ruby->SetLocalPosition({1.05f, 0.0f, 0.0f});
    ruby->AddComponent<SpriteRenderer>("item/ItemCoin", glm::vec2(0.7f))->sortingOrder =
        kSceneUi + 1;
    Node* balance = Node::Create("RubyBalance", bar);
    balance->SetLocalPosition({1.95f, 0.0f, 0.0f});
    balance->AddComponent<TextRenderer>("", 0.5f)->sortingOrder = kSceneUi + 1;
    balance->AddComponent<RubyBalance>();
    auto* shop = MakeButton(bar, "map.shop", "Shop", {3.35f, 0.0f}, {1.9f, 0.95f}, kSceneUi + 1);
    AttachToButton<MyButton>(shop);
    return shop;
}

// The row of buttons under the map: one height, one centre line, fixed slots from left to
// right (free rubies, log in or invite, share, gift) kept ROW_MARGIN from both screen edges
// (the design area is 9 wide) with ROW_GAP between them. Each slot is its button's whether
// the button shows or not, so nothing moves when one hides (the video button while no video
// is loaded, the share button once paid).
constexpr float ROW_Y = -7.3f, ROW_HEIGHT = 0.95f, ROW_FONT = 0.36f;
constexpr float ROW_MARGIN = 0.2f, ROW_GAP = 0.2f;
enum class RowSlot { Video, Social, Share, Gift };
constexpr float ROW_WIDTHS[] = {2.6f, 1.9f, 1.8f, 1.7f};  // in RowSlot order, sum 8.0
static_assert(ROW_WIDTHS[0] + ROW_WIDTHS[1] + ROW_WIDTHS[2] + ROW_WIDTHS[3] + 3 * ROW_GAP +
                      2 * ROW_MARGIN <=
                  9.0f + 1e-4f,
              "the row fits between its margins");

glm::vec2 RowSize(RowSlot slot) {
    return {ROW_WIDTHS[static_cast<int>(slot)], ROW_HEIGHT};
}

// The slot's centre on the screen.
glm::vec2 RowAt(RowSlot slot) {
    float left = -4.5f + ROW_MARGIN;
    for (int i = 0; i < static_cast<int>(slot); ++i)
        left += ROW_WIDTHS[i] + ROW_GAP;
    return {left + ROW_WIDTHS[static_cast<int>(slot)] / 2.0f, ROW_Y};
}

// A video for free rubies, under the map (shown while one is loaded).
void AddFreeRubiesButton() {
    Node* freeRubies = Node::Create("FreeRubies");
    freeRubies->SetActive(false);
    freeRubies->SetPosition({RowAt(RowSlot::Video), 0.0f});
    auto* video = MakeButton(freeRubies, "map.video", "Free rubies", {0.0f, 0.0f},
                             RowSize(RowSlot::Video), kSceneUi + 1, ROW_FONT);
    auto* rewarded = freeRubies->AddComponent<RewardedButton>();
    rewarded->content = video->node();
    video->onClick = [r = Handle<RewardedButton>(rewarded)] {
        if (RewardedButton* b = r.get()) b->OnClick();
    };
    freeRubies->SetActive(true);
}

// The map's controller (the buttons' states, the scroll to the next level, the shop) and the
// back key's quit question.
void AddMapController(const MapView& map, Button* shop) {
    Node* controller = Node::Create("MapController");
    controller->SetActive(false);
    auto* mapController = controller->AddComponent<MapController>();
    mapController->levelButtons = map.buttons;
    mapController->content = map.area;
    controller->AddComponent<Exitgame>();
    controller->SetActive(true);
    shop->onClick = [] {
        if (MapController* m = MapController::instance.get()) m->OpenShop();
    };
}

// The daily gifts: the row's last button opens their calendar as a dialog. A red dot on its
// upper right corner while a gift waits; otherwise a line over it, right-aligned with it, says
// when the next one comes.
void AddGiftButton() {
    RegisterSignPanelTemplate();
    const glm::vec2 at = RowAt(RowSlot::Gift), size = RowSize(RowSlot::Gift);
    auto* gift = MakeButton(nullptr, "map.gift", "Gift", at, size, kSceneUi + 1, ROW_FONT);
    AttachToButton<SignControll>(gift);
    Node* root = gift->node();
    root->SetActive(false);
    auto* signs = root->AddComponent<GiftSigns>();
    constexpr float badgeSize = 0.36f;
    Node* badge = Node::Create("map.gift.badge", root);
    badge->SetLocalPosition(
        {size.x / 2.0f - badgeSize * 0.6f, size.y / 2.0f - badgeSize * 0.3f, 0.0f});
    badge->AddComponent<SpriteRenderer>("ui/Badge", glm::vec2(badgeSize))->sortingOrder =
        kSceneUi + 3;
    signs->badge = badge;
    // Over the button: under it the screen ends 0.225 below the row.
    constexpr float lineSize = 0.3f;
    Node* next = Node::Create("map.gift.next", root);
    next->SetLocalPosition({size.x / 2.0f, size.y / 2.0f + 0.08f + lineSize / 2.0f, 0.0f});
    Node* shadow = Node::Create("Shadow", next);
    shadow->SetLocalPosition({lineSize * 0.05f, -lineSize * 0.05f, 0.0f});
    auto* shade = shadow->AddComponent<TextRenderer>("", lineSize);
    shade->color = {0.0f, 0.0f, 0.0f, 0.6f};
    shade->alignment = TextRenderer::Alignment::Right;
    shade->sortingOrder = kSceneUi + 1;
    Node* face = Node::Create("Text", next);
    auto* line = face->AddComponent<TextRenderer>("", lineSize);
    line->color = {1.0f, 0.95f, 0.75f, 1.0f};
    line->alignment = TextRenderer::Alignment::Right;
    line->sortingOrder = kSceneUi + 2;
    signs->next = next;
    signs->nextText = line;
    signs->nextShadow = shade;
    root->SetActive(true);
}

// The social network: log in (or invite, in the same slot), share for rubies; between the
// video and the gift buttons.
void AddSocialButtons() {
    Node* social = Node::Create("SocialButtons");
    social->SetActive(false);
    auto* socialButtons = social->AddComponent<SocialMapButtons>();
    socialButtons->login = MakeButton(social, "map.social", "Log in", RowAt(RowSlot::Social),
                                      RowSize(RowSlot::Social), kSceneUi + 1, ROW_FONT);
    socialButtons->invite = MakeButton(social, "map.invite", "Invite", RowAt(RowSlot::Social),
                                       RowSize(RowSlot::Social), kSceneUi + 1, ROW_FONT);
    auto* share = MakeButton(social, "map.share", "Share", RowAt(RowSlot::Share),
                             RowSize(RowSlot::Share), kSceneUi + 1, ROW_FONT);
    auto* sharer = AttachToButton<Test>(share);
    share->onClick = [t = Handle<Test>(sharer)] {
        if (Test* s = t.get()) s->Share();
    };
    socialButtons->share = share;
    social->SetActive(true);
}

// The map, its parts made in a fixed order: the order of creation is the order of the
// scene's nodes, which drawing ties, hit tests and snapshots follow.
void BuildMapScene() {
    RegisterMapTemplates();
    AddDialogController();
    // Behind the view and the bars a plain dusk blue: the chapters' bands fill the view.
    Node* backdrop = Node::Create("Background");
    backdrop->SetPosition({0.0f, 0.0f, 1.0f});
    auto* plain = backdrop->AddComponent<SpriteRenderer>("ui/Plain", glm::vec2(9.0f, 16.0f));
    plain->color = {0.08f, 0.11f, 0.26f, 1.0f};
    plain->sortingOrder = -100;
    const MapView map = AddMapView();
    AddChapterSigns(map.content);
    AddRoad(map.content);
    for (int level = 1; level <= CommonConst::TOTAL_LEVELS; ++level)
        AddLevelButton(map.buttons, level);
    Node* avatar = AddPlayerAvatar(map);
    Node* friends = AddFriendAvatars(map);
    Button* shop = AddTopBar();
    AddFreeRubiesButton();
    AddMapController(map, shop);
    AddChapterBands(map);
    AddGiftButton();
    avatar->SetActive(true);
    friends->SetActive(true);
    AddSocialButtons();
}

std::optional<std::filesystem::path> noLevelFile;

}  // namespace

void AddLevelBanner() {
    Node* banner = Node::Create("LevelBanner");
    banner->SetPosition({0.0f, 1.5f, -1.5f});
    auto* back = banner->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(5.6f, 1.6f));
    back->sortingOrder = 70;  // over the board and its effects, under the dialogs
    ShadowedText("Level " + std::to_string(LevelController::GetCurrentLevel()), {0.0f, 0.0f}, 0.85f,
                 {1.0f, 0.86f, 0.35f, 1.0f}, 71, banner);
    banner->AddComponent<LevelBanner>();
}

std::string PrepareLevel(const std::optional<std::filesystem::path>& file,
                         std::shared_ptr<const Attacks>& level) {
    Attacks attacks;
    try {
        attacks = file ? LoadAttacksFile(*file) : LoadLevel(LevelController::GetCurrentLevel());
    } catch (const LevelFileError& e) {
        return std::string("cannot load level: ") + e.what();
    } catch (const Resources::Error& e) {
        return std::string("cannot load level: ") + e.what();
    }
    level = std::make_shared<const Attacks>(attacks);
    RegisterMarbleTemplates();
    RegisterItemTemplates();
    RegisterPathSetTemplate(attacks.pathSet);
    if (!attacks.quad.empty()) RegisterQuadTemplate(attacks.quad);
    return {};
}

void RegisterAppScenes(AppScenes scenes) {
    // The level's dialogs open levels through these (the window sets its own first): a level
    // that cannot be read leaves the scene on show and says why.
    LevelHooks& levelHooks = GameRun::Current().part<LevelHooks>();
    if (!levelHooks.loadLevel) {
        levelHooks.loadLevel = [](int number) -> std::string {
            const int before = LevelController::GetCurrentLevel();
            if (number > 0) LevelController::SetCurrentLevel(number);
            std::shared_ptr<const Attacks> probe;
            if (std::string error = PrepareLevel(noLevelFile, probe); !error.empty()) {
                LevelController::SetCurrentLevel(before);
                return error;
            }
            CPlayerPrefs::Current().Save();
            CUtils::LoadScene(CUtils::LEVEL_SCENE, true);
            return {};
        };
    }
    if (!levelHooks.hasNext)
        levelHooks.hasNext = [](int level) { return level < CommonConst::TOTAL_LEVELS; };
    SceneManager::Register(CUtils::HOME_SCENE, BuildHomeScene);
    SceneManager::Register(CUtils::MAP_SCENE, BuildMapScene);
    SceneManager::Register(CUtils::LEVEL_SCENE, [scenes] {
        std::shared_ptr<const Attacks> level;
        if (std::string error = PrepareLevel(noLevelFile, level); !error.empty()) {
            Debug::Warning("orbrail: " + error);
            if (scenes.onLevelError) scenes.onLevelError(error);
            BuildMapScene();
            return;
        }
        BuildLevelScene(level);
        AddLevelBanner();
        if (scenes.levelExtras) scenes.levelExtras();
    });
}

}  // namespace orbrail
