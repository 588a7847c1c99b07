#include "play/play_check.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "chain/game_state.h"
#include "chain/path_geometry.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/controls.h"
#include "engine/node.h"
#include "engine/time.h"
#include "level/main_controller.h"
#include "level/revive_dialog.h"
#include "progress/currency_controller.h"
#include "ui/dialog.h"
#include "ui/dialog_types.h"
#include "ui/screen_fader.h"

namespace orbrail {

namespace {

std::string Seconds(double t) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f s", t);
    return text;
}

// Arc distance along the path from `behind` to `ahead` (negative when `ahead` is behind).
float Spacing(const Sphere& behind, const Sphere& ahead) {
    const auto w = behind.waypoints();
    if (behind.pathIndex <= ahead.pathIndex) {
        return ArcDistance(w, behind.position(), behind.pathIndex, ahead.position(),
                           ahead.pathIndex);
    }
    return -ArcDistance(w, ahead.position(), ahead.pathIndex, behind.position(), behind.pathIndex);
}

bool Settled(const Sphere& s) {
    return s.alive() && s.status == Sphere::Status::Moving;
}

// After the name of a dialog that was closed and plays its hide clip (still on screen).
constexpr std::string_view CLOSING = " (closing)";

// The dialog a button belongs to (the node of the nearest dialog behaviour above it) and
// its name; a null node for a control of the scene itself.
struct OwningDialog {
    const Node* node = nullptr;
    std::string name;
};
OwningDialog DialogOf(const Button& button) {
    for (const Node* n = button.node(); n != nullptr; n = n->parent()) {
        if (const auto* d = n->GetComponent<Dialog>()) {
            std::string name(DialogTypeName(d->dialogType));
            if (!d->isShowing) name += CLOSING;
            return {n, name};
        }
        if (n->GetComponent<ReviveDialog>() != nullptr) return {n, "Revive"};
    }
    return {};
}

}  // namespace

void PlayCheck::Fault(const std::string& what) {
    faults_.push_back(what + " at " + Seconds(Time::time()));
}

const Node* DialogNodeOf(const Button& button) {
    return DialogOf(button).node;
}

std::vector<std::string> PressableDialogs() {
    std::vector<std::string> out;
    std::vector<const Node*> seen;  // the dialogs' nodes: two of one type count twice
    for (const Button* b : VisibleButtons()) {
        if (!b->interactable()) continue;
        const auto [node, name] = DialogOf(*b);
        if (node != nullptr && std::find(seen.begin(), seen.end(), node) == seen.end()) {
            seen.push_back(node);
            out.push_back(name);
        }
    }
    return out;
}

void PlayCheck::AfterFrame() {
    CheckBalance();
    CheckPressesDuringChange();
    CheckUncoveredControls();
    CheckOverlappingDialogs();
    const MainController* main = MainController::instance.get();
    const bool playing = main != nullptr && main->status == MainController::Status::Playing &&
                         !GameState::pauseGame();
    const std::array<bool, 6> present = CheckHeldStates(playing);
    if (!playing) {
        offSpacing_.clear();
        strayRollSince_ = -1.0;
        return;
    }
    CheckMarbles(*main, present);
}

// A ruby balance below zero, once.
void PlayCheck::CheckBalance() {
    if (const int balance = CurrencyController::GetBalance(); balance < 0 && !balanceReported_) {
        balanceReported_ = true;
        Fault("the ruby balance is " + std::to_string(balance));
    }
}

// A press while a scene change darkens the screen would act on the scene being left.
void PlayCheck::CheckPressesDuringChange() {
    if (const ScreenFader* fader = ScreenFader::instance.get();
        fader != nullptr && (fader->state() == ScreenFader::State::FadingOut ||
                             fader->state() == ScreenFader::State::Out)) {
        for (const Button* b : VisibleButtons()) {
            if (b->interactable() && duringChangeReported_.insert(b->controlName).second)
                Fault(b->controlName + " is pressable while the screen fades for a scene change");
        }
    }
}

// A control of the scene pressable beside a dialog's: the dialog should cover it.
void PlayCheck::CheckUncoveredControls() {
    std::string dialog;
    std::vector<std::string> loose;
    for (const Button* b : VisibleButtons()) {
        if (!b->interactable()) continue;
        const OwningDialog owner = DialogOf(*b);
        if (owner.node == nullptr)
            loose.push_back(b->controlName);
        else if (dialog.empty() && !owner.name.ends_with(CLOSING))
            dialog = owner.name;  // a closing one may lose its dimming first
    }
    if (!dialog.empty()) {
        for (const std::string& control : loose) {
            if (uncoveredReported_.insert(dialog + "/" + control).second)
                Fault(control + " (in no dialog) is pressable beside the dialog " + dialog);
        }
    }
}

// The buttons of two dialogs pressable at once, beyond a replaced one's hide clip.
void PlayCheck::CheckOverlappingDialogs() {
    if (const auto dialogs = PressableDialogs(); dialogs.size() > 1) {
        std::string set;
        bool closing = false;
        for (const std::string& d : dialogs) {
            set += (set.empty() ? "" : "+") + d;
            closing = closing || d.ends_with(CLOSING);
        }
        // A dialog replaced by another plays its hide clip beside it for a few frames: that
        // overlap counts once it outlasts MAX_CLOSING_FRAMES, two shown dialogs at once.
        const bool held = ++overlapFrames_ > MAX_CLOSING_FRAMES;
        if ((!closing || held) && overlapsReported_.insert(set).second) {
            std::string controls;
            for (const Button* b : VisibleButtons())
                if (b->interactable()) controls += (controls.empty() ? "" : ", ") + b->controlName;
            Fault("the buttons of the dialogs " + set + " are pressable together" +
                  (closing ? " for more than " + std::to_string(MAX_CLOSING_FRAMES) + " frames"
                           : std::string()) +
                  " (" + controls + ")");
        }
    } else {
        overlapFrames_ = 0;
    }
}

// A play state held over MAX_STATE_SECONDS while the level plays; returns which states are
// present this frame, by GameState::State.
std::array<bool, 6> PlayCheck::CheckHeldStates(bool playing) {
    const double now = Time::time();
    std::array<bool, 6> present{};
    for (const GameState::State s : GameState::states()) {
        const auto i = static_cast<std::size_t>(s);
        if (i < present.size()) present[i] = true;
    }
    for (std::size_t i = 1; i < present.size(); ++i) {
        if (!present[i] || !playing) {
            heldSince_[i] = -1.0;
            reported_[i] = false;
            continue;
        }
        if (heldSince_[i] < 0.0) heldSince_[i] = now;
        if (!reported_[i] && now - heldSince_[i] > MAX_STATE_SECONDS) {
            reported_[i] = true;
            faults_.push_back(std::string(GameState::Name(static_cast<GameState::State>(i))) +
                              " held for more than " + Seconds(MAX_STATE_SECONDS) + " from " +
                              Seconds(heldSince_[i]));
        }
    }
    return present;
}

// The marbles of a playing level: a negative speed, a segment rolling towards the entrance
// with nothing to send it there, and linked marbles off their spacing.
void PlayCheck::CheckMarbles(const MainController& main, const std::array<bool, 6>& present) {
    const double now = Time::time();
    // Only a roll-back or the backward effect sends a segment towards the entrance.
    const bool rollsExplained = present[static_cast<std::size_t>(GameState::State::Reversing)] ||
                                present[static_cast<std::size_t>(GameState::State::Backwarding)];
    const Sphere* strayRoll = nullptr;
    std::map<std::uint64_t, int> off;
    for (const auto& handle : main.sphereControllers) {
        const SphereController* c = handle.get();
        if (c == nullptr) continue;
        for (const auto& h : c->spheres) {
            const Sphere* s = h.get();
            if (s == nullptr || !Settled(*s)) continue;
            if (s->speed < -1e-3f && !negativeReported_) {
                negativeReported_ = true;
                Fault("marble " + std::to_string(s->serial()) + " (" +
                      std::string(KindName(s->type)) + ") has the negative speed " +
                      std::to_string(s->speed) + ", direction " + std::to_string(s->direction()));
            }
            if (!rollsExplained && strayRoll == nullptr && s->isHeader() && s->direction() == -1 &&
                s->speed > 1e-3f) {
                strayRoll = s;
            }
            const Sphere* leader = s->leader();
            if (leader == nullptr || !Settled(*leader)) continue;
            const float d = Spacing(*s, *leader);
            if (std::abs(d - SPACING) <= SPACING_TOLERANCE) continue;
            // A marble pushed back to the entrance has no path left behind its leader: it
            // waits there (off the screen on most levels) until the chain moves on.
            const auto w = s->waypoints();
            if (!w.empty() && ArcDistance(w, w[0], 0, leader->position(), leader->pathIndex) <
                                  SPACING + SPACING_TOLERANCE) {
                continue;
            }
            const auto it = offSpacing_.find(s->serial());
            const int frames = it != offSpacing_.end() ? it->second + 1 : 1;
            off[s->serial()] = frames;
            // Off for a second frame in a row: reported (a few at most per play).
            if (frames == 2 && spacingReports_ < 3) {
                ++spacingReports_;
                Fault("marbles " + std::to_string(leader->serial()) + " and " +
                      std::to_string(s->serial()) + " are linked " + std::to_string(d) +
                      " apart along the path");
            }
        }
    }
    offSpacing_ = std::move(off);
    if (strayRoll == nullptr) {
        strayRollSince_ = -1.0;
    } else {
        if (strayRollSince_ < 0.0) strayRollSince_ = now;
        if (!strayRollReported_ && now - strayRollSince_ > MAX_STRAY_ROLL_SECONDS) {
            strayRollReported_ = true;
            Fault("marble " + std::to_string(strayRoll->serial()) + " (" +
                  std::string(KindName(strayRoll->type)) + ") rolls towards the entrance at " +
                  std::to_string(strayRoll->speed) +
                  " with no roll-back or backward effect since " + Seconds(strayRollSince_));
        }
    }
}

}  // namespace orbrail
