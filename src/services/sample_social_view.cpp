#include "services/sample_social_view.h"

#include "engine/controls.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "platform/social_network.h"
#include "services/sample_ad_view.h"
#include "ui/ad_layer.h"
#include "ui/back_key.h"
#include "ui/dialog.h"
#include "ui/sound.h"

namespace orbrail {

void SampleSocialView::Awake() {
    Node* screen = Node::Create("SocialPanel", node());
    screen->SetPosition({0.0f, 0.0f, -3.0f});
    MakeDimOverlay(screen, ORDER, 0.7f, true);
    auto* panel = Node::Create("Panel", screen)->AddComponent<SpriteRenderer>(
        "ui/Panel", glm::vec2(8.0f, 6.0f));
    panel->sortingOrder = ORDER + 1;
    Node* avatar = Node::Create("Avatar", screen);
    avatar->SetLocalPosition({0.0f, 0.9f, 0.0f});
    avatar->AddComponent<SpriteRenderer>("ui/Avatar", glm::vec2(1.3f))->sortingOrder = ORDER + 2;
    OverlayText(screen, "Label", {0.0f, 2.5f}, 0.3f, ORDER + 2)->text = LABEL;
    title_ = OverlayText(screen, "Title", {0.0f, 1.9f}, 0.5f, ORDER + 2);
    text_ = OverlayText(screen, "Text", {0.0f, -0.2f}, 0.32f, ORDER + 2);
    detail_ = OverlayText(screen, "Detail", {0.0f, -0.72f}, DETAIL_SIZE, ORDER + 2);
    login_ = MakeButton(screen, "social.login", "Log in", {-1.7f, -1.7f}, {3.0f, 0.9f},
                        ORDER + 3, 0.4f);
    post_ = MakeButton(screen, "social.post", "Post", {-1.7f, -1.7f}, {3.0f, 0.9f}, ORDER + 3,
                       0.4f);
    cancel_ = MakeButton(screen, "social.cancel", "Cancel", {1.7f, -1.7f}, {3.0f, 0.9f},
                         ORDER + 3, 0.4f);
    const auto answer = [self = Handle<SampleSocialView>(this)](bool confirm) {
        SampleSocialView* v = self.get();
        if (v == nullptr || !v->network) return;
        Sound::PlayButton();
        if (confirm)
            v->network->Confirm();
        else
            v->network->Cancel();
        v->Refresh();
    };
    login_->onClick = [answer] { answer(true); };
    post_->onClick = [answer] { answer(true); };
    cancel_->onClick = [answer] { answer(false); };
    screen->SetActive(false);
    screen_ = screen;
    // Covered also in the frame the back key answered the panel, so that no screen beneath
    // takes the same press (the map would ask to quit).
    AddBackKeyCover([self = Handle<SampleSocialView>(this)] {
        const SampleSocialView* v = self.get();
        return v != nullptr && v->network &&
               (v->network->panel() != SampleSocialNetwork::Panel::None ||
                v->backKeyFrame_ == Time::frameCount());
    });
}

void SampleSocialView::Update() {
    if (!network) return;
    // The back key answers the panel as its Cancel does, as a system dialog's would; not
    // under a full-screen advert.
    if (network->panel() != SampleSocialNetwork::Panel::None && Input::KeyDown("Escape") &&
        !AdLayer::Get().IsShowingFullScreen()) {
        backKeyFrame_ = Time::frameCount();
        Sound::PlayButton();
        network->Cancel();
    }
    network->Advance(Time::deltaTime());
    Refresh();
}

void SampleSocialView::Refresh() {
    Node* screen = screen_.get();
    if (!network || screen == nullptr) return;
    const auto panel = network->panel();
    screen->SetActive(panel != SampleSocialNetwork::Panel::None);
    if (panel == SampleSocialNetwork::Panel::None) return;
    const bool login = panel == SampleSocialNetwork::Panel::Login;
    if (TextRenderer* t = title_.get()) t->text = login ? "Log in" : "Share Orbrail";
    if (TextRenderer* t = text_.get()) t->text = login ? network->panelText() : "Post a link to";
    // The shared address on a line of its own, shrunk to stay on the panel (on one line with
    // the words above, a store address ran off both sides of the screen).
    if (TextRenderer* t = detail_.get()) {
        t->text = login ? std::string() : network->panelText();
        t->fontSize = DETAIL_SIZE;
        FitTextWidth(*t, DETAIL_WIDTH);
    }
    if (Button* b = login_.get()) b->node()->SetActive(login);
    if (Button* b = post_.get()) b->node()->SetActive(!login);
}

}  // namespace orbrail
