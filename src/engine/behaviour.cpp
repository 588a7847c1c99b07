/*
 * Forwards a behaviour's routines and delayed calls to the engine's routine system, passing the
 * behaviour itself as their owner and turning seconds into ticks. Starting a routine needs an
 * active node, while a delayed call needs only a live behaviour.
 */
#include "engine/behaviour.h"

#include "engine/engine.h"
#include "platform/log.h"
#include "engine/time.h"

namespace orbrail {

Behaviour::~Behaviour() = default;

bool Behaviour::isActiveAndEnabled() const {
    return enabled && alive() && node_ != nullptr && node_->activeInHierarchy();
}

RoutineHandle Behaviour::StartRoutine(Routine routine) {
    // `enabled` is not tested, so a disabled behaviour can still start routines.
    if (!alive() || node_ == nullptr || !node_->activeInHierarchy()) {
        Debug::Trace("Routine not started: the node is inactive");
        return {};
    }
    return engine().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle routine) {
    engine().routines().Stop(routine);
}

void Behaviour::StopAllRoutines() {
    engine().routines().StopAll(*this);
}

void Behaviour::Invoke(std::string name, float delay, std::function<void()> call) {
    if (!alive()) return;
    // Interval 0 with the repeat flag false makes this a single call.
    engine().routines().Invoke(*this, std::move(name), Time::SecondsToTicks(delay), 0,
                                        false, std::move(call));
}

void Behaviour::InvokeRepeating(std::string name, float delay, float interval,
                                std::function<void()> call) {
    if (!alive()) return;
    engine().routines().Invoke(*this, std::move(name), Time::SecondsToTicks(delay),
                                        Time::SecondsToTicks(interval), true, std::move(call));
}

void Behaviour::CancelInvoke(std::string_view name) {
    // The overload without a name passes an empty one to mean every call, so an empty name given
    // here is dropped.
    if (!name.empty()) engine().routines().CancelInvoke(*this, name);
}

void Behaviour::CancelInvoke() {
    engine().routines().CancelInvoke(*this, {});
}

bool Behaviour::IsInvoking(std::string_view name) const {
    // An empty name gives false, even while calls are pending.
    return !name.empty() && engine().routines().IsInvoking(*this, name);
}

bool Behaviour::IsInvoking() const {
    return engine().routines().IsInvoking(*this, {});
}

}  // namespace orbrail
