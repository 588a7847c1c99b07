#include "play/play_check.h"

#include <cmath>
#include <cstdio>

#include "chain/game_state.h"
#include "chain/path_geometry.h"
#include "chain/sphere.h"
#include "chain/sphere_controller.h"
#include "engine/time.h"
#include "level/main_controller.h"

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

}  // namespace

void PlayCheck::Fault(const std::string& what) {
    faults_.push_back(what + " at " + Seconds(Time::time()));
}

void PlayCheck::AfterFrame() {
    const MainController* main = MainController::instance.get();
    const bool playing =
        main != nullptr && main->status == MainController::Status::Playing && !GameState::pauseGame();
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
    if (!playing) {
        offSpacing_.clear();
        return;
    }

    std::map<std::uint64_t, int> off;
    for (const auto& handle : main->sphereControllers) {
        const SphereController* c = handle.get();
        if (c == nullptr) continue;
        for (const auto& h : c->spheres) {
            const Sphere* s = h.get();
            if (s == nullptr || !Settled(*s)) continue;
            if (s->speed < -1e-3f && !negativeReported_) {
                negativeReported_ = true;
                Fault("marble " + std::to_string(s->serial()) + " (" + std::string(KindName(s->type)) +
                      ") has the negative speed " + std::to_string(s->speed) + ", direction " +
                      std::to_string(s->direction()));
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
}

}  // namespace orbrail
