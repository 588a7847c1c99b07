#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Button;
class Node;
class SampleAdNetwork;
class TextRenderer;

// A text of `size` world units under `parent` at a local place, drawn at `order`: the lines of
// the sample networks' overlays.
TextRenderer* OverlayText(Node* parent, const char* name, glm::vec2 at, float size, int order);

// A text laid out to fit a box: its lines and the font size (world units) they are drawn at.
struct FittedText {
    std::vector<std::string> lines;
    float fontSize = 0.0f;
};
// Each step down a text that does not fit takes: this times the size before.
inline constexpr float FIT_STEP = 0.85f;
// `text` broken at spaces into at most `maxLines` lines, each at most `width` world units
// wide as TextRenderer::PreferredWidth measures it: at `fontSize` when it fits so, else at the
// first step down (FIT_STEP) at which no word alone is too wide and the lines are few enough.
FittedText FitText(std::string_view text, float width, float fontSize, int maxLines);

// What the sample advertising network shows, drawn over the game: the banner strip at the top
// and the full-screen interstitial or rewarded video, each labelled as a sample advert of the
// game itself. It also moves the network's time on by the game clock, so a headless run plays
// the adverts frame by frame as the window does. Controls: "ad.skip" (a rewarded video, no
// reward) and "ad.close" (an interstitial, once it may be closed; until then a countdown
// stands in its place, "Close in 3" .. "Close in 1"). Every text is fitted to the panel it is
// on, the advert's own text wrapped at words.
class SampleAdView : public Behaviour {
  public:
    static constexpr int ORDER = 600;  // above the dialogs and toasts, under the fader
    static constexpr const char* LABEL = "Sample advert of Orbrail itself";
    // The full-screen panel and the banner strip, world units, each centred on its node.
    static constexpr glm::vec2 PANEL_SIZE{8.4f, 9.0f};
    static constexpr glm::vec2 BANNER_SIZE{9.0f, 1.3f};
    // What a text keeps clear of its panel's side edges, world units, each side.
    static constexpr float TEXT_MARGIN = 0.4f;
    // The advert's text on the full-screen panel: at most this many lines, LINE_PITCH font
    // sizes apart.
    static constexpr int MAX_LINES = 3;
    static constexpr float LINE_PITCH = 1.3f;
    static constexpr float TEXT_SIZE = 0.34f, TEXT_Y = 1.3f;  // font size and centre, world units
    static constexpr float BANNER_TEXT_SIZE = 0.3f;

    std::shared_ptr<SampleAdNetwork> network;

    void Awake() override;
    void Update() override;

  private:
    void Refresh();
    // Shows `text` in the advert's lines, wrapped to the panel (laid out again only when it
    // changed).
    void ShowText(const std::string& text);
    Handle<Node> banner_, screen_;
    Handle<TextRenderer> bannerText_, title_, countdown_, closeIn_;
    std::array<Handle<TextRenderer>, MAX_LINES> lines_;
    std::string laidOut_;  // the text the lines hold now
    Handle<Button> skip_, close_;
};

}  // namespace orbrail
