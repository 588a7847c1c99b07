#pragma once

#include <string>

#include "engine/object.h"

namespace orbrail {

class Node;
class SpriteRenderer;

// The window's word to the player about the saved game: a short line at the bottom of the
// screen, for a few seconds, when the save could not be read at start (the run plays
// without saving) and whenever a save was refused (the changes stay pending and the next
// save point tries again; the log says why). Call Update() once a frame; the line is a
// node of the current scene, made again after a scene change while it shows.
class SaveNotice {
  public:
    // `saving`: the data folder's saved game is in use; otherwise the start says it is not.
    explicit SaveNotice(bool saving);

    void Update();

    // What shows now, empty when nothing does.
    const std::string& Text() const { return text_; }
    // The line's node in the current scene, null until something was shown in it.
    Node* Label() const { return label_.get(); }
    // The dark strip behind the words (a child of the label), null with no label.
    SpriteRenderer* Backing() const;

    static constexpr const char* NOT_SAVING =
        "The saved game could not be read: playing without saving";
    static constexpr const char* SAVE_FAILED =
        "Progress could not be saved: it will be tried again";
    static constexpr int SHOW_FRAMES = 300;  // about five seconds
    // The strip's drawing order; the words are one above. Over the scenes' own pictures
    // and controls (below 100) and the autoplay label, under the dialogs' dimming (290).
    static constexpr int NOTICE_ORDER = 220;

  private:
    void Show(const char* text);

    int failuresSeen_;
    std::string text_;
    int framesLeft_ = 0;
    Handle<Node> label_;
};

}  // namespace orbrail
