#pragma once

#include <cstdint>
#include <memory>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Button;
class Node;
class SampleSocialNetwork;
class TextRenderer;

// What the sample social network shows, drawn over the game: its log-in panel ("social.login"
// signs the player in as the local profile, "social.cancel") and its share panel
// ("social.post", "social.cancel"), each saying that it is the game's own stand-in. It also
// moves the network's time on by the game clock, so a headless run gets its answers frame by
// frame as the window does.
class SampleSocialView : public Behaviour {
  public:
    static constexpr int ORDER = 550;  // above the dialogs and toasts, under the adverts
    static constexpr const char* LABEL = "Sample social network of Orbrail itself";

    std::shared_ptr<SampleSocialNetwork> network;

    void Awake() override;
    void Update() override;

  private:
    void Refresh();
    Handle<Node> screen_;
    static constexpr float DETAIL_SIZE = 0.3f;   // world units, before shrinking to fit
    static constexpr float DETAIL_WIDTH = 7.4f;  // of the 8-wide panel
    Handle<TextRenderer> title_, text_, detail_;
    Handle<Button> login_, post_, cancel_;
    std::int64_t backKeyFrame_ = -1;  // the frame the back key cancelled the panel in
};

}  // namespace orbrail
