#include "chain/chain_level.h"

#include "engine/engine.h"
#include "engine/node.h"

namespace orbrail {

ChainLevel& ChainLevel::Current() {
    if (ChainLevel* level = Find()) return *level;
    return *Node::Create("ChainLevel")->AddComponent<ChainLevel>();
}

void ChainLevel::ResetShared() {
    currentTypes.clear();
    lastSphere = 0;
    sameSpheres = 0;
    beginDelayTime = 0.0f;
    isPausing = false;
    endPausedTime = 0.0f;
}

void ChainLevel::SetListener(Behaviour* owner, ChainListener* listener) {
    listenerOwner_ = owner;
    listener_ = owner != nullptr ? listener : nullptr;
}

ChainListener* ChainLevel::listener() const {
    return listenerOwner_ ? listener_ : nullptr;
}

void ChainLevel::SetCannon(Behaviour* owner, const CannonAim* cannon) {
    cannonOwner_ = owner;
    cannon_ = owner != nullptr ? cannon : nullptr;
}

void ChainLevel::PlaySound(ChainSound sound, float volume) {
    if (const ChainLevel* level = Find()) {
        if (ChainListener* l = level->listener()) l->OnSound(sound, volume);
    }
}

}  // namespace orbrail
