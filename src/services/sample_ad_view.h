#pragma once

#include <memory>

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

// What the sample advertising network shows, drawn over the game: the banner strip at the top
// and the full-screen interstitial or rewarded video, each labelled as a sample advert of the
// game itself. It also moves the network's time on by the game clock, so a headless run plays
// the adverts frame by frame as the window does. Controls: "ad.skip" (a rewarded video, no
// reward) and "ad.close" (an interstitial, once it may be closed).
class SampleAdView : public Behaviour {
  public:
    static constexpr int ORDER = 600;  // above the dialogs and toasts, under the fader
    static constexpr const char* LABEL = "Sample advert of Orbrail itself";

    std::shared_ptr<SampleAdNetwork> network;

    void Awake() override;
    void Update() override;

  private:
    void Refresh();
    Handle<Node> banner_, screen_;
    Handle<TextRenderer> bannerText_, title_, text_, countdown_;
    Handle<Button> skip_, close_;
};

}  // namespace orbrail
