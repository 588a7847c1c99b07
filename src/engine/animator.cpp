#include "engine/animator.h"

namespace orbrail {

void Animator::SetTrigger(std::string_view name) {
    firedTriggers.emplace_back(name);
    if (auto it = states.find(name); it != states.end()) state_ = it->second;
}

bool Animator::GetBool(std::string_view name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

}  // namespace orbrail
