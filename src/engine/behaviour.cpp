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
    if (!alive() || node_ == nullptr || !node_->activeInHierarchy()) {
        Debug::Log("Routine not started: the node is inactive");
        return {};
    }
    return Engine::Current().routines().Start(*this, std::move(routine));
}

void Behaviour::StopRoutine(RoutineHandle routine) {
    Engine::Current().routines().Stop(routine);
}

void Behaviour::StopAllRoutines() {
    Engine::Current().routines().StopAll(*this);
}

void Behaviour::Invoke(std::string name, float delay, std::function<void()> call) {
    if (!alive()) return;
    Engine::Current().routines().Invoke(*this, std::move(name), Time::SecondsToTicks(delay), 0,
                                        false, std::move(call));
}

void Behaviour::InvokeRepeating(std::string name, float delay, float interval,
                                std::function<void()> call) {
    if (!alive()) return;
    Engine::Current().routines().Invoke(*this, std::move(name), Time::SecondsToTicks(delay),
                                        Time::SecondsToTicks(interval), true, std::move(call));
}

void Behaviour::CancelInvoke(std::string_view name) {
    if (!name.empty()) Engine::Current().routines().CancelInvoke(*this, name);
}

void Behaviour::CancelInvoke() {
    Engine::Current().routines().CancelInvoke(*this, {});
}

bool Behaviour::IsInvoking(std::string_view name) const {
    return !name.empty() && Engine::Current().routines().IsInvoking(*this, name);
}

bool Behaviour::IsInvoking() const {
    return Engine::Current().routines().IsInvoking(*this, {});
}

}  // namespace orbrail
