/*
 * Builds a banner strip and a full-screen advert panel once in Awake, both hidden, and afterwards
 * copies the network's state onto them. Update advances the network before it calls Refresh, so
 * the frame shows the state after the step. The two buttons change the network and call Refresh
 * themselves, so their effect does not wait for the next Update. With no network set, nothing
 * changes.
 */
#include "services/sample_ad_view.h"

#include <string>

#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "platform/ad_network.h"

namespace orbrail {

// The text starts empty; the component is returned so that the caller can set its words or keep a
// handle to it.
TextRenderer* OverlayText(Node* parent, const char* name, glm::vec2 at, float size, int order) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({at, 0.0f});
    auto* t = n->AddComponent<TextRenderer>("", size);
    t->sortingOrder = order;
    return t;
}

void SampleAdView::Awake() {
    Node* root = node();
    Node* banner = Node::Create("AdBanner", root);
    // 0.65 is half the strip's height of 1.3, which brings its upper side level with the design's
    // top edge.
    banner->SetPosition({0.0f, Camera::DESIGN_HALF_HEIGHT - 0.65f, -3.0f});
    auto* strip = banner->AddComponent<SpriteRenderer>("ui/Panel", glm::vec2(9.0f, 1.3f));
    strip->color = {0.95f, 0.9f, 0.75f, 1.0f};
    strip->sortingOrder = ORDER;
    OverlayText(banner, "Label", {0.0f, 0.3f}, 0.28f, ORDER + 1)->text = LABEL;
    bannerText_ = OverlayText(banner, "Text", {0.0f, -0.2f}, 0.3f, ORDER + 1);
    banner->SetActive(false);
    banner_ = banner;

    Node* screen = Node::Create("AdScreen", root);
    screen->SetPosition({0.0f, 0.0f, -3.0f});
    // The orders stack upwards from here: dimming 610, panel 611, texts 612, buttons 613, all
    // above the banner's 600 and 601.
    MakeDimOverlay(screen, ORDER + 10, 0.94f, true);
    auto* panel = Node::Create("Panel", screen)->AddComponent<SpriteRenderer>(
        "ui/Panel", glm::vec2(8.4f, 9.0f));
    panel->sortingOrder = ORDER + 11;
    OverlayText(screen, "Label", {0.0f, 3.7f}, 0.34f, ORDER + 12)->text = LABEL;
    title_ = OverlayText(screen, "Title", {0.0f, 2.7f}, 0.5f, ORDER + 12);
    text_ = OverlayText(screen, "Text", {0.0f, 1.3f}, 0.34f, ORDER + 12);
    countdown_ = OverlayText(screen, "Countdown", {0.0f, -0.4f}, 1.2f, ORDER + 12);
    // Skip and Close share one place; Refresh shows Skip only for a rewarded video and Close only
    // for an advert that is not one, so they never overlap.
    skip_ = MakeButton(screen, "ad.skip", "Skip (no reward)", {0.0f, -3.2f}, {4.2f, 0.9f},
                       ORDER + 13, 0.36f);
    close_ = MakeButton(screen, "ad.close", "Close", {0.0f, -3.2f}, {3.0f, 0.9f}, ORDER + 13,
                        0.38f);
    // The handler holds a handle, not a bare pointer, and does nothing if the view is gone or has
    // no network.
    skip_->onClick = [self = Handle<SampleAdView>(this)] {
        if (SampleAdView* v = self.get(); v != nullptr && v->network) {
            v->network->Skip();
            v->Refresh();
        }
    };
    close_->onClick = [self = Handle<SampleAdView>(this)] {
        if (SampleAdView* v = self.get(); v != nullptr && v->network) {
            v->network->Close();
            v->Refresh();
        }
    };
    screen->SetActive(false);
    screen_ = screen;
}

void SampleAdView::Update() {
    if (network) network->Advance(Time::deltaTime());
    Refresh();
}

void SampleAdView::Refresh() {
    if (!network) return;
    const SampleAdNetwork& n = *network;
    // The banner is updated before the early returns below, so it follows the network even while
    // no full-screen advert shows.
    if (Node* b = banner_.get()) b->SetActive(n.bannerShown());
    if (TextRenderer* t = bannerText_.get()) t->text = n.sampleText();
    const auto showing = n.showing();
    Node* screen = screen_.get();
    if (screen == nullptr) return;
    screen->SetActive(showing != SampleAdNetwork::Showing::None);
    if (showing == SampleAdNetwork::Showing::None) return;
    const bool video = showing == SampleAdNetwork::Showing::Rewarded;
    if (TextRenderer* t = title_.get()) t->text = video ? "Rewarded video" : "Advert";
    if (TextRenderer* t = text_.get()) t->text = n.sampleText();
    if (TextRenderer* t = countdown_.get())
        t->text = video ? std::to_string(n.countdown()) : std::string();
    if (Button* s = skip_.get()) s->node()->SetActive(video);
    // Until the network allows closing, an interstitial shows neither button.
    if (Button* c = close_.get()) c->node()->SetActive(!video && n.closeAvailable());
}

}  // namespace orbrail
