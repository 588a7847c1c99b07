#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/behaviour.h"
#include "engine/object.h"

namespace orbrail {

class Node;
class TouchArea;

// The end of a level and the pause, as the window shows them, with the pause button: over a dimmed
// board a panel with the title, the stars and the score of the completion dialog and its buttons
// ("Next" after a win, "Retry"), the revive offer of the first loss ("No thanks" declines it; the
// revive for rubies comes later and is shown disabled), and "Paused - click to resume"
// while the pause dialog is open (which holds the game through GameState::pauseGame).
// The panels only present what the level driver and the dialog controller decided; their
// buttons are on-screen controls, so the cannon does not fire through them, and the
// cannon's own touch area is switched off while a panel shows. The saved game is flushed
// when the level ends and when the app is paused.
class LevelPanels : public Behaviour {
  public:
    enum class Shown { None, Pause, Complete, Revive };

    // Loads the level scene of `level` (0: the same level again); returns an error to show
    // on the panel when that level cannot be loaded.
    std::function<std::string(int level)> loadLevel;
    // The level after `level` exists and may be opened.
    std::function<bool(int level)> hasNext;
    // Goes back to the level map; when set, the pause and completion panels offer "Map".
    std::function<void()> toMap;

    static inline Handle<LevelPanels> instance;
    void Awake() override { instance = this; }

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnDestroy() override;

    Shown shown() const { return shown_; }
    // A dialog was opened or closed after this frame's Update: the panel on show is not the
    // one wanted, and the frame shows the dialog's stand-in title instead of the panel.
    bool Due() const { return Wanted() != shown_; }
    // The panel's buttons by their words, for tests: pressing one runs its action.
    std::vector<std::string> Buttons() const;
    bool Press(const std::string& words);
    // The world centre of the enabled button with these words; none when there is none.
    std::optional<glm::vec3> ButtonPlace(const std::string& words) const;

  private:
    struct Button {
        std::string words;
        std::function<void()> action;
        Handle<Node> node;
    };
    Shown Wanted() const;
    void Open(Shown what);
    void Close();
    Node* AddButton(Node* parent, const std::string& words, float x, float y, float width, bool on,
                    std::function<void()> action);
    void Next();
    void Retry();

    Shown shown_ = Shown::None;
    Handle<Node> panel_;
    Handle<Node> message_;
    std::vector<Button> buttons_;
    std::vector<Handle<TouchArea>> silenced_;  // touch areas switched off under the panel
    Handle<Node> hiddenTitle_;                 // the stand-in title hidden under the panel
    bool flushedEnd_ = false;
};

}  // namespace orbrail
