/*
 * Shows the state of a sample advertising network as a banner strip and a full-screen advert.
 * Awake builds both once and hides them; after that, Update moves the network's time on and
 * Refresh copies its state into the nodes. The Skip and Close buttons change the network and
 * refresh at once, so the network alone decides what is visible. Labels, titles and advert texts
 * go through FitText, which breaks them into lines and shrinks the font until they fit. Until
 * `network` is set, nothing is refreshed and both stay hidden.
 */
#include "services/sample_ad_view.h"

#include <algorithm>
#include <string>

#include "engine/camera.h"
#include "engine/controls.h"
#include "engine/engine_hooks.h"
#include "engine/node.h"
#include "engine/sprite_renderer.h"
#include "engine/text_renderer.h"
#include "engine/time.h"
#include "platform/ad_network.h"

namespace orbrail {

// The text starts empty; the caller fills it at once or on a later refresh.
TextRenderer* OverlayText(Node* parent, const char* name, glm::vec2 at, float size, int order) {
    Node* n = Node::Create(name, parent);
    n->SetLocalPosition({at, 0.0f});
    auto* t = n->AddComponent<TextRenderer>("", size);
    t->sortingOrder = order;
    return t;
}

namespace {

// A line's width as TextRenderer::PreferredWidth measures it: the back end's fonts when it
// has set them, else the estimate.
float LineWidth(std::string_view line, float fontSize) {
    GameRun* run = GameRun::CurrentOrNull();
    // Two things may be missing, the current run and its measuring hook; either way the estimate
    // is used, so text can be laid out without a back end.
    const auto* measure = run != nullptr ? &run->part<EngineHooks>().measureText : nullptr;
    return measure != nullptr && *measure ? (*measure)(line, fontSize)
                                          : TextRenderer::EstimateWidth(line, fontSize);
}

// `text` broken greedily at spaces into lines of at most `width` at `fontSize`; empty when a
// word alone is wider.
std::vector<std::string> BreakLines(std::string_view text, float width, float fontSize) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(' ', start);
        // The last word has no space after it. Ending it at the text's size puts `start` one past
        // that size, which ends the loop.
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        // Leading, trailing and doubled spaces give empty words; skipping them leaves single
        // spaces in the result.
        if (word.empty()) continue;
        // Gives up the lines gathered so far as well: an empty list is how FitText learns that
        // this size can't work.
        if (LineWidth(word, fontSize) > width) return {};
        std::string longer = line.empty() ? std::string(word) : line + " " + std::string(word);
        // If each character were one unit wide and `width` 10, "aaaa bbbb cc" would keep "aaaa
        // bbbb" (9) and start a new line at "cc", since the three together take 12.
        if (!line.empty() && LineWidth(longer, fontSize) > width) {
            lines.push_back(line);
            line = std::string(word);
        } else {
            line = std::move(longer);
        }
    }
    // An empty text gives one empty line, which keeps it apart from the empty list that means
    // failure.
    if (!line.empty() || lines.empty()) lines.push_back(line);
    return lines;
}

// A one-line text fitted to `width`.
void FitLine(TextRenderer& t, const std::string& text, float width, float fontSize) {
    // Should the text still wrap at the smallest size, only its first line is shown.
    const FittedText fitted = FitText(text, width, fontSize, 1);
    t.text = fitted.lines.empty() ? std::string() : fitted.lines.front();
    t.fontSize = fitted.fontSize;
}

}  // namespace

FittedText FitText(std::string_view text, float width, float fontSize, int maxLines) {
    // Twenty steps take a size below 4% of where it began: far past any text of this game;
    // the last step is taken whatever it gives.
    constexpr int STEPS = 20;
    FittedText out;
    out.fontSize = fontSize;
    // Each try starts again from the whole text at the smaller size: from 0.34 the next are 0.289
    // and about 0.246. Returning from inside the loop skips the multiplication, so the size
    // matches the lines.
    for (int step = 0; step <= STEPS; ++step, out.fontSize *= FIT_STEP) {
        out.lines = BreakLines(text, width, out.fontSize);
        // A `maxLines` below 1 counts as 1.
        if (!out.lines.empty() && static_cast<int>(out.lines.size()) <= std::max(1, maxLines))
            return out;
    }
    // The loop has shrunk the size once more after its last try; dividing brings back the size
    // `lines` was broken at.
    out.fontSize /= FIT_STEP;
    // A word was too wide even at the last size, so the whole text goes out as one line. The
    // result therefore holds at least one line.
    if (out.lines.empty()) out.lines.emplace_back(text);
    return out;
}

void SampleAdView::Awake() {
    Node* root = node();
    Node* banner = Node::Create("AdBanner", root);
    // 0.65 is half the strip's height of 1.3, which puts its upper edge on the top of the design
    // area.
    banner->SetPosition({0.0f, Camera::DESIGN_HALF_HEIGHT - 0.65f, -3.0f});
    auto* strip = banner->AddComponent<SpriteRenderer>("ui/Panel", BANNER_SIZE);
    strip->color = {0.95f, 0.9f, 0.75f, 1.0f};
    strip->sortingOrder = ORDER;
    // 9.0 - 2 * 0.4 = 8.2 units for text; the same margin leaves 7.6 on the full-screen panel.
    const float bannerWidth = BANNER_SIZE.x - 2.0f * TEXT_MARGIN;
    FitLine(*OverlayText(banner, "Label", {0.0f, 0.3f}, 0.28f, ORDER + 1), LABEL, bannerWidth,
            0.28f);
    bannerText_ = OverlayText(banner, "Text", {0.0f, -0.2f}, BANNER_TEXT_SIZE, ORDER + 1);
    banner->SetActive(false);
    banner_ = banner;

    Node* screen = Node::Create("AdScreen", root);
    screen->SetPosition({0.0f, 0.0f, -3.0f});
    // The full-screen layers start ten above the banner's, so the advert covers the strip: dimming
    // at +10, panel at +11, texts at +12, buttons at +13.
    MakeDimOverlay(screen, ORDER + 10, 0.94f, true);
    auto* panel =
        Node::Create("Panel", screen)->AddComponent<SpriteRenderer>("ui/Panel", PANEL_SIZE);
    panel->sortingOrder = ORDER + 11;
    FitLine(*OverlayText(screen, "Label", {0.0f, 3.7f}, 0.34f, ORDER + 12), LABEL,
            PANEL_SIZE.x - 2.0f * TEXT_MARGIN, 0.34f);
    title_ = OverlayText(screen, "Title", {0.0f, 2.7f}, 0.5f, ORDER + 12);
    // The advert's lines, centred as a block on the text's place (laid out by ShowText).
    Node* text = Node::Create("Text", screen);
    text->SetLocalPosition({0.0f, TEXT_Y, 0.0f});
    // All lines start on the same spot; ShowText spreads them out once it knows how many are used.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        lines_[i] = OverlayText(text, ("Line" + std::to_string(i + 1)).c_str(), {0.0f, 0.0f},
                                TEXT_SIZE, ORDER + 12);
    countdown_ = OverlayText(screen, "Countdown", {0.0f, -0.4f}, 1.2f, ORDER + 12);
    // The closing countdown, Skip and Close share one place. Refresh shows Skip just for a
    // rewarded video and Close just for an interstitial.
    closeIn_ = OverlayText(screen, "CloseIn", {0.0f, -3.2f}, 0.38f, ORDER + 12);
    skip_ = MakeButton(screen, "ad.skip", "Skip (no reward)", {0.0f, -3.2f}, {4.2f, 0.9f},
                       ORDER + 13, 0.36f);
    close_ =
        MakeButton(screen, "ad.close", "Close", {0.0f, -3.2f}, {3.0f, 0.9f}, ORDER + 13, 0.38f);
    // The handle covers a view that is gone by the time of the press. Refreshing here shows the
    // result without waiting for the next Update.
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
    // Time moves before the refresh, so the countdowns drawn are those of this frame.
    if (network) network->Advance(Time::deltaTime());
    Refresh();
}

void SampleAdView::Refresh() {
    if (!network) return;
    const SampleAdNetwork& n = *network;
    if (Node* b = banner_.get()) b->SetActive(n.bannerShown());
    // Fitted only when the strip shows something else, and from BANNER_TEXT_SIZE each time, so
    // that one long text doesn't leave the next one small.
    if (TextRenderer* t = bannerText_.get(); t != nullptr && t->text != n.sampleText())
        FitLine(*t, n.sampleText(), BANNER_SIZE.x - 2.0f * TEXT_MARGIN, BANNER_TEXT_SIZE);
    const auto showing = n.showing();
    Node* screen = screen_.get();
    if (screen == nullptr) return;
    screen->SetActive(showing != SampleAdNetwork::Showing::None);
    // A hidden screen keeps its old contents; they are brought up to date when the next advert
    // shows.
    if (showing == SampleAdNetwork::Showing::None) return;
    const bool video = showing == SampleAdNetwork::Showing::Rewarded;
    if (TextRenderer* t = title_.get())
        FitLine(*t, video ? "Rewarded video" : "Advert", PANEL_SIZE.x - 2.0f * TEXT_MARGIN, 0.5f);
    ShowText(n.sampleText());
    // Both kinds of advert use the same nodes, so what belongs to the other kind has to be emptied
    // here, not just left unset.
    if (TextRenderer* t = countdown_.get())
        t->text = video ? std::to_string(n.countdown()) : std::string();
    // A video has no closing countdown; zero empties that line and leaves its place to Skip.
    const int closeIn = video ? 0 : n.closeCountdown();
    if (TextRenderer* t = closeIn_.get())
        t->text = closeIn > 0 ? "Close in " + std::to_string(closeIn) : std::string();
    if (Button* s = skip_.get()) s->node()->SetActive(video);
    if (Button* c = close_.get()) c->node()->SetActive(!video && n.closeAvailable());
}

void SampleAdView::ShowText(const std::string& text) {
    // Refresh calls this on every frame of an advert, so unchanged text returns early. laidOut_
    // starts empty like the lines, so an empty first text needs no layout.
    if (text == laidOut_) return;
    laidOut_ = text;
    const FittedText fitted =
        FitText(text, PANEL_SIZE.x - 2.0f * TEXT_MARGIN, TEXT_SIZE, MAX_LINES);
    // FitText may return more lines than asked for when nothing fitted; those past MAX_LINES are
    // dropped, which also keeps the index in range.
    const std::size_t count = std::min(fitted.lines.size(), lines_.size());
    const float pitch = LINE_PITCH * fitted.fontSize;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        TextRenderer* t = lines_[i].get();
        if (t == nullptr) continue;
        t->text = i < count ? fitted.lines[i] : std::string();
        t->fontSize = fitted.fontSize;
        // Centres the block on the parent node. At size 0.34 the pitch is 0.442, so three lines
        // sit at 0.442, 0 and -0.442, and two at 0.221 and -0.221. `count` is at least 1, so the
        // unsigned subtraction can't wrap.
        const float y = (static_cast<float>(count - 1) * 0.5f - static_cast<float>(i)) * pitch;
        t->node()->SetLocalPosition({0.0f, y, 0.0f});
    }
}

}  // namespace orbrail
