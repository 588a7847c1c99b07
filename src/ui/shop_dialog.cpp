#include "ui/shop_dialog.h"

#include <string>

#include "engine/engine.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "platform/log.h"
#include "progress/boosters.h"
#include "progress/corvane_utils.h"
#include "progress/currency_controller.h"
#include "ui/ad_layer.h"
#include "ui/booster_texts.h"
#include "ui/dialog_controller.h"
#include "ui/rewarded_button.h"
#include "ui/sound.h"
#include "ui/timer.h"
#include "ui/toast.h"

namespace orbrail {

namespace {

constexpr glm::vec2 SHOP_PANEL{7.8f, 11.0f};
constexpr glm::vec2 SHOP_VIEW{7.0f, 6.6f};  // four packs in view
constexpr float SHOP_ROW = 1.65f;           // world units from one pack to the next
constexpr int SHOP_CONTENT = Dialog::ORDER + 2;
constexpr float ROW_TEXT_LEFT = -2.25f;  // left edge of a pack's name and size
constexpr float ROW_ABOUT_LEFT = -3.2f;  // left edge of its description
constexpr float ROW_TEXT_WIDTH = 4.35f;  // the widest a description may be: left of "owned"
constexpr float MORE_HEIGHT = 0.7f;      // of the fade over the view's bottom edge
// The panel's colour at the bottom of the list, which the fade blends the rows into.
constexpr glm::vec4 MORE_TINT{0.085f, 0.11f, 0.2f, 0.92f};

Node* ShopSprite(Node* parent, const std::string& picture, glm::vec2 at, glm::vec2 size,
                 int order) {
    Node* n = Node::Create("image", parent);
    n->SetLocalPosition({at, 0.0f});
    n->AddComponent<SpriteRenderer>(picture, size)->sortingOrder = order;
    return n;
}

// Says what a press in the shop did, at once: a message of an earlier press gives way, as it
// would otherwise hold the new one back for its whole time.
void ShopMessage(const std::string& words) {
    if (Toast* toast = Toast::Create()) toast->Show({words, ShopDialog::TOAST_SECONDS});
}

TextRenderer* RowText(Node* row, const std::string& name, const std::string& words, glm::vec2 at,
                      float height, TextRenderer::Alignment alignment) {
    auto* text = DialogText(row, name, words, at, height)->GetComponent<TextRenderer>();
    text->alignment = alignment;
    return text;
}

// Tab 0: one row per booster pack, in a scrolling list: its picture, name, pack size and
// what it does, the buy button and how many the player has.
Node* BuildPacks(Node* root, ShopDialog& shop) {
    using Align = TextRenderer::Alignment;
    Node* page = Node::Create("page0", root);
    page->SetLocalPosition({0.0f, -0.55f, 0.0f});
    auto* view = page->AddComponent<ScrollArea>(SHOP_VIEW);
    view->order = Dialog::ORDER + 1;
    shop.packs = view;
    Node* content = Node::Create("content", page);
    view->content = content;
    view->contentHeight = SHOP_ROW * static_cast<float>(BOOSTERS.size());
    for (std::size_t id = 0; id < BOOSTERS.size(); ++id) {
        const int boosterID = static_cast<int>(id);
        const float y = -SHOP_ROW * (static_cast<float>(id) + 0.5f);
        Node* row = Node::Create("pack" + std::to_string(id), content);
        row->SetLocalPosition({0.0f, y, 0.0f});
        ShopSprite(row, "ui/Plain", {0.0f, 0.0f}, {SHOP_VIEW.x - 0.2f, SHOP_ROW - 0.15f},
                   SHOP_CONTENT - 1)
            ->GetComponent<SpriteRenderer>()
            ->color = {1.0f, 1.0f, 1.0f, 0.08f};
        ShopSprite(row, std::string(BOOSTERS[id].picture), {-2.85f, 0.15f}, glm::vec2(0.9f),
                   SHOP_CONTENT);
        RowText(row, "name", BoosterTexts::Name(boosterID), {ROW_TEXT_LEFT, 0.42f}, 0.4f,
                Align::Left);
        RowText(row, "count", FormatText("SHOP_PACK", ShopDialog::BOOSTER_NUMBERS[id]),
                {ROW_TEXT_LEFT, 0.0f}, 0.3f, Align::Left)
            ->color = {0.8f, 0.85f, 0.95f, 1.0f};
        TextRenderer* about = RowText(row, "about", BoosterTexts::About(boosterID),
                                      {ROW_ABOUT_LEFT, -0.45f}, 0.28f, Align::Left);
        about->color = {0.93f, 0.95f, 1.0f, 1.0f};
        FitTextWidth(*about, ROW_TEXT_WIDTH);
        TextRenderer* owned = RowText(row, "owned", "", {2.2f, -0.33f}, 0.28f, Align::Center);
        owned->color = {1.0f, 0.86f, 0.35f, 1.0f};
        auto* number = owned->node()->AddComponent<BoosterNumber>();
        number->boosterID = boosterID;
        number->format = [](int count) { return FormatText("SHOP_OWNED", count); };
        Button* buy = MakeButton(row, "shop.buy." + std::to_string(id),
                                 FormatText("SHOP_PRICE", ShopDialog::BOOSTER_PRICE), {2.2f, 0.22f},
                                 {2.2f, 0.8f}, SHOP_CONTENT + 1, 0.36f);
        FitLabel(*buy);
        buy->onClick = [rootHandle = root->handle(), boosterID] {
            if (Node* n = rootHandle.get())
                if (auto* s = n->GetComponent<ShopDialog>()) s->OnBuyBoosterClick(boosterID);
        };
    }
    // The sign that more packs lie below: the rows fade out at the bottom edge under an
    // arrow, while the list is not scrolled to its end.
    Node* more = Node::Create("shop.more", page);
    more->SetLocalPosition({0.0f, -SHOP_VIEW.y * 0.5f + MORE_HEIGHT * 0.5f, 0.0f});
    auto* fade = more->AddComponent<SpriteRenderer>("ui/FadeDown",
                                                    glm::vec2(SHOP_VIEW.x - 0.2f, MORE_HEIGHT));
    fade->color = MORE_TINT;
    fade->sortingOrder = SHOP_CONTENT + 3;
    // The arrow sits on the edge itself, clear of the last row's words.
    ShopSprite(more, "ui/Chevron", {0.0f, -MORE_HEIGHT * 0.5f}, glm::vec2(0.42f), SHOP_CONTENT + 4);
    shop.moreBelow = more;
    return page;
}

// Tab 1: where free rubies come from.
Node* BuildFreeRubies(Node* root) {
    Node* page = Node::Create("page1", root);
    page->SetLocalPosition({0.0f, -0.55f, 0.0f});
    // These amounts are plain text, not taken from the code that pays them; the video line has to
    // change together with RewardedButton::REWARD_RUBIES.
    const struct {
        const char* text;
        float y, size;
    } lines[] = {
        {"Rubies are free to earn:", 2.3f, 0.44f},
        {"Daily gift: come back every day,", 1.4f, 0.36f},
        {"10 or 15 rubies and boosters", 0.95f, 0.36f},
        {"Watch a video: 2 free rubies", 0.1f, 0.36f},
        {"Clear levels with rubies in them", -0.75f, 0.36f},
    };
    for (const auto& l : lines)
        DialogText(page, "line", l.text, {0.0f, l.y}, l.size);
    Button* video = MakeButton(page, "shop.video", "Watch a video", {0.0f, -2.0f}, {3.6f, 0.9f},
                               SHOP_CONTENT + 1, 0.38f);
    // Shown only while a video is loaded and the last one paid a while ago.
    auto* rewarded = Node::Create("RewardedButton", page)->AddComponent<RewardedButton>();
    // The component sits on a node of its own beside the button, so hiding the button as its
    // content does not switch off the component's node.
    rewarded->content = video->node();
    video->onClick = [r = Handle<RewardedButton>(rewarded)] {
        if (RewardedButton* b = r.get()) b->OnClick();
    };
    return page;
}

}  // namespace

Node* ShopDialog::Build() {
    const DialogFrame frame = MakeDialogFrame("ShopDialog", SHOP_PANEL, 4.75f, "Shop");
    Node* root = frame.root;
    auto* shop = root->AddComponent<ShopDialog>();
    shop->hidingAnimation = ShowHideAnimation::HIDE_LENGTH;

    Node* balance = Node::Create("balance", root);
    balance->SetLocalPosition({2.6f, 4.75f, 0.0f});
    ShopSprite(balance, "item/ItemCoin", {-0.55f, 0.0f}, glm::vec2(0.55f), SHOP_CONTENT);
    Node* number = DialogText(balance, "number", "", {0.25f, 0.0f}, 0.45f);
    number->AddComponent<CurrencyBallance>();

    auto* group = root->AddComponent<TabGroup>();
    shop->tabs = group;
    auto* tab0 = MakeButton<TwoStateButton>(root, "shop.tab.0", "Boosters", {-1.75f, 3.65f},
                                            {3.3f, 0.85f}, SHOP_CONTENT + 1, 0.38f);
    auto* tab1 = MakeButton<TwoStateButton>(root, "shop.tab.1", "Free rubies", {1.75f, 3.65f},
                                            {3.3f, 0.85f}, SHOP_CONTENT + 1, 0.38f);
    group->Add(BuildPacks(root, *shop), tab0);
    group->Add(BuildFreeRubies(root), tab1);
    group->onTabChanged = [](int) { Sound::PlayButton(); };

    DialogButton<ShopDialog>(root, "shop.close", "Close", {0.0f, -4.6f}, {3.0f, 0.9f},
                             &ShopDialog::CloseDialog);
    return root;
}

void ShopDialog::Show() {
    Dialog::Show();
    // Holds the game behind the shop; not when the shop has closed meanwhile (the task
    // lives on this dialog, and checks it still shows, as it may be fading out).
    Timer::Schedule(this, PAUSE_DELAY, [self = Handle<ShopDialog>(this)] {
        ShopDialog* shop = self.get();
        if (shop == nullptr || !shop->isShowing) return;
        if (DialogController* c = DialogController::instance.get()) c->SetGamePaused(true);
    });
}

void ShopDialog::Update() {
    Dialog::Update();
    ScrollArea* view = packs.get();
    if (view == nullptr) return;
    const bool onPacks = view->isActiveAndEnabled();
    // The mouse wheel scrolls the packs while the pointer is over them.
    if (const float wheel = Input::WheelDelta();
        onPacks && isShowing && wheel != 0.0f && view->Contains(Input::PointerWorld()))
        view->ScrollTo(view->offset() - wheel * WHEEL_STEP);
    if (Node* more = moreBelow.get()) {
        const bool below = view->offset() < view->maxOffset() - 1e-3f;
        if (more->activeSelf() != below) more->SetActive(below);
    }
}

bool ShopDialog::MoreBelow() const {
    const Node* more = moreBelow.get();
    return more != nullptr && more->activeInHierarchy();
}

void ShopDialog::Close() {
    // Only a shop that is showing releases the game, so closing one already closed does not undo a
    // pause set by something else. The flag has to be read before Dialog::Close ends the showing.
    if (isShowing)
        if (DialogController* c = DialogController::instance.get()) c->SetGamePaused(false);
    Dialog::Close();
}

void ShopDialog::CloseDialog() {
    Close();
}

void ShopDialog::SelectTab(int index) {
    if (TabGroup* g = tabs.get()) g->SetTab(index);
}

void ShopDialog::OnBuyBoosterClick(int boosterID) {
    if (boosterID < 0 || boosterID >= static_cast<int>(BOOSTER_NUMBERS.size())) return;
    if (CurrencyController::GetBalance() < BOOSTER_PRICE) {
        ShopMessage("Not enough rubies, please buy more.");
        SelectTab(1);
        return;
    }
    const int pack = BOOSTER_NUMBERS[static_cast<std::size_t>(boosterID)];
    switch (CurrencyController::BuyBoosters(boosterID, pack, BOOSTER_PRICE)) {
        case CurrencyController::Purchase::Bought:
            ShopMessage(BoosterTexts::Bought(boosterID, pack));
            break;
        case CurrencyController::Purchase::TooFewRubies:
            // Another writer spent them since the check above.
            ShopMessage("Not enough rubies, please buy more.");
            SelectTab(1);
            return;
        case CurrencyController::Purchase::NotSaved:
            ShopMessage("The purchase could not be saved.");
            return;
    }
    Sound::PlayButton();
}

}  // namespace orbrail
