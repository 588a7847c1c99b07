// The chain controller's side of matching: the group check after a join, the pusher rule,
// the gap rule with its stop and roll-back.
#include <string>

#include "chain/game_state.h"
#include "chain/sphere_controller.h"
#include "level/ball_shooter.h"
#include "level/main_controller.h"
#include "level/score_number.h"
#include "engine/engine.h"
#include "ui/sound.h"
#include "ui/timer.h"

namespace orbrail {

namespace {

// Points of an exploding group of n marbles: 156 for 3, 260 for 4, 390 for 5.
int GroupScore(int n) {
    return n * (n + 1) * 13;
}

void AddScore(int points) {
    if (ScoreNumber* score = ScoreNumber::instance.get()) score->AddScore(points);
}

bool IsOn(const SphereController& c, const Sphere* s) {
    return s != nullptr && c.IndexOf(s) >= 0;
}

}  // namespace

void SphereController::OnListSpheresChanged(Sphere& s, int minForExploding) {
    using T = Sphere::Type;
    if (s.type == T::MultiColor && s.isHeader()) {
        // A joker heading a segment waits until it is joined (a pusher ahead does not count).
        const Sphere* ahead = s.GetNext();
        if (ahead != nullptr && ahead->type != T::Pusher) {
            ArrangeSpheres(false);
            return;
        }
    }
    std::vector<Sphere*> group =
        s.type == T::MultiColor ? s.GetTheSamesOfMultiColor() : s.GetTheSames();
    bool exploding = false;
    if (group.empty() || static_cast<int>(group.size()) < minForExploding ||
        group.front()->type == T::Hidden) {
        if (s.type != T::MultiColor) {
            // A joker anywhere on the path may complete a group now. Each check may remove
            // jokers, so the list is read from a copy and only jokers still on it are checked.
            const std::vector<Handle<Sphere>> jokers = listMultiColors;
            for (auto it = jokers.rbegin(); it != jokers.rend(); ++it) {
                Sphere* m = it->get();
                if (IsOn(*this, m) && m->type == T::MultiColor) OnListSpheresChanged(*m, 3);
            }
        }
    } else {
        Sphere* first = group.front();
        Sphere* last = group.back();
        // The marbles just outside the group are revealed and lose a layer of ice, unless
        // the group's end marble on that side is iced itself.
        if (first->iceLayer == 0) {
            RevealHiddenSphere(first->leader());
            BreakIceSphere(first->leader());
        }
        if (last->iceLayer == 0) {
            RevealHiddenSphere(last->follower());
            BreakIceSphere(last->follower());
        }
        // The head's replacement flags go with the exploding marbles, so that removing them
        // does not hand a replacement boost on to the marbles behind.
        const Sphere* h = Sphere::GetHead(first);
        const bool replacing = h->replacingPusher;
        const bool pendingReplacing = h->pendingReplacingPusher;
        for (Sphere* m : group) {
            if (m->iceLayer != 0) continue;
            m->status = Sphere::Status::Exploding;
            m->replacingPusher = replacing;
            m->pendingReplacingPusher = pendingReplacing;
        }
        // An iced marble only loses a layer (and its bomb mark) and stays.
        for (Sphere* m : group) {
            if (m->iceLayer == 0) {
                m->Explode();
            } else {
                m->BreakIce();
                m->willExplode = false;
            }
        }
        if (BallShooter* shooter = BallShooter::instance.get()) shooter->UpdateBalls();
        AddScore(GroupScore(static_cast<int>(group.size())));
        if (MainController* main = MainController::instance.get()) {
            main->GiveCompliment(group);
            main->SpawnRandomItem(group);
        }
        Sound::Play(Sound::Others::Match, 0.5f);
        exploding = true;
    }

    // A pusher with nothing left to push (first on the path, or right behind another
    // pusher) is removed with a bonus.
    const std::vector<Handle<Sphere>> pushers = listPushers;
    for (auto it = pushers.rbegin(); it != pushers.rend(); ++it) {
        Sphere* p = it->get();
        if (!IsOn(*this, p) || !p->isHeader()) continue;
        const int i = IndexOf(p);
        const Sphere* ahead = At(i - 1);
        if (i == 0 || (ahead != nullptr && ahead->type == T::Pusher)) {
            p->Explode();
            AddScore(PUSHER_BONUS);
        }
    }
    ArrangeSpheres(exploding);
}

void SphereController::ArrangeSpheres(bool isExploding) {
    using T = Sphere::Type;
    for (std::size_t i = 0; i < spheres.size(); ++i) {
        Sphere* s = spheres[i].get();
        if (s == nullptr || s->type == T::Pusher || s->follower() != nullptr) continue;
        if (i + 1 < spheres.size()) {
            const Sphere* r = spheres[i + 1].get();  // front marble of what follows
            if (r == nullptr) continue;
            if (s->type == r->type || s->type == T::MultiColor || r->type == T::Pusher ||
                r->type == T::MultiColor) {
                if (!GameState::IsReversing()) Reverse(*s, isExploding);
            } else {
                Stop(*s);
            }
        } else if (DistanceToLast() >= SPAWN_GAP) {
            Stop(*s);  // no pusher behind: the chain stops once clear of the entrance
        }
    }
}

void SphereController::Stop(Sphere& s) {
    for (Sphere* x = &s; x != nullptr; x = x->leader()) {
        x->SetSpeedAtOnce(0.0f);
        x->tweeningTo.reset();
        if (x->isHeader()) x->EndReplacingPusher();
    }
}

void SphereController::DoReverse(Sphere& s) {
    for (Sphere* x = &s; x != nullptr; x = x->leader()) {
        x->SetSpeedAtOnce(Sphere::REVERSE_SPEED);
        x->tweeningTo.reset();
        x->SetDirection(-1);
        if (x->isHeader()) x->EndReplacingPusher();
    }
}

void SphereController::Reverse(Sphere& s, bool isExploding) {
    GameState::BeginReversing();
    reversal_ = Reversal::Rolling;
    if (!isExploding) {
        DoReverse(s);
        return;
    }
    // After an explosion the segment first halts, then rolls back with its rear marble
    // leading, unless that marble is gone or followed again by then.
    Stop(s);
    reversal_ = Reversal::Halting;
    const Handle<SphereController> self(this);
    const Handle<Sphere> rear(&s);
    Timer::Schedule(this, REVERSE_DELAY, [self, rear] {
        SphereController* c = self.get();
        if (c == nullptr) {
            GameState::EndReversing();
            return;
        }
        Sphere* r = rear.get();
        if (IsOn(*c, r) && r->follower() == nullptr) {
            c->reversal_ = Reversal::Rolling;
            c->DoReverse(*r);
        } else {
            c->EndReversal();
        }
    });
}

void SphereController::EndReversal() {
    GameState::EndReversing();
    reversal_ = Reversal::None;
}

void SphereController::OnRolledBackSegmentCaught(Sphere& joint) {
    // The task belongs to the controller, not to the marble: the roll-back is over even if
    // the marble is gone by the next frame.
    reversal_ = Reversal::Caught;
    const Handle<SphereController> self(this);
    const Handle<Sphere> at(&joint);
    Timer::Schedule(this, 0.0f, [self, at] {
        SphereController* c = self.get();
        if (c == nullptr) return;
        c->EndReversal();
        Sphere* s = at.get();
        if (IsOn(*c, s)) c->OnListSpheresChanged(*s, 3);
    });
}

void SphereController::CheckReversal() {
    // The backward effect turns other segments round too; the check waits for its end.
    if (reversal_ != Reversal::Rolling || GameState::IsBackwarding()) return;
    Sphere* rolling = nullptr;  // the rearmost head turned towards the entrance
    for (const auto& h : spheres) {
        Sphere* s = h.get();
        if (s != nullptr && s->isHeader() && s->direction() == -1) rolling = s;
    }
    if (rolling == nullptr) {
        EndReversal();  // the rolled-back segment is gone
        return;
    }
    Sphere* rear = Sphere::GetTail(rolling);
    if (IndexOf(rear) + 1 == static_cast<int>(spheres.size())) {
        // The segment behind is gone: there is nothing left to roll back to.
        Stop(*rear);
        EndReversal();
    }
}

}  // namespace orbrail
