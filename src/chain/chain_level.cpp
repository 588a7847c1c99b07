/*
 * Keeps a running count of the marble kinds on the board and reports to the registered listener
 * when the set of colours changes. Each census edit takes the colour bits before it touches the
 * list and hands them to TellColours, which compares them with the new bits. Between BeginMatch
 * and EndMatch the lost colours are gathered instead, so that a match gives a single report.
 */
#include "chain/chain_level.h"

#include "engine/engine.h"
#include "engine/node.h"

namespace orbrail {

ChainLevel& ChainLevel::Current() {
    if (ChainLevel* level = Find()) return *level;
    return *Node::Create("ChainLevel")->AddComponent<ChainLevel>();
}

void ChainLevel::ResetShared() {
    ClearCensus();
    lastSphere = 0;
    sameSpheres = 0;
    beginDelayTime = 0.0f;
    isPausing = false;
    endPausedTime = 0.0f;
}

unsigned ChainLevel::BoardColours() const {
    unsigned bits = 0;
    // Other kinds may sit in the list but add no bit; normal kinds of value 1 and 3 would give 2 |
    // 8 = 10.
    for (const SphereType& entry : currentTypes)
        if (IsNormalKind(entry.type)) bits |= 1u << static_cast<unsigned>(entry.type);
    return bits;
}

void ChainLevel::CountIn(SphereKind t) {
    for (SphereType& entry : currentTypes) {
        if (entry.type == t) {
            ++entry.number;
            return;
        }
    }
    // Taken before the push, or TellColours would see no difference and stay silent.
    const unsigned before = BoardColours();
    currentTypes.push_back({t, 1});
    TellColours(before);
}

void ChainLevel::CountOut(SphereKind t) {
    for (auto it = currentTypes.begin(); it != currentTypes.end(); ++it) {
        if (it->type != t) continue;
        if (--it->number <= 0) {
            const unsigned before = BoardColours();
            // This invalidates `it`, which is why the loop must not go on afterwards.
            currentTypes.erase(it);
            TellColours(before);
        }
        return;
    }
}

void ChainLevel::ClearCensus() {
    const unsigned before = BoardColours();
    currentTypes.clear();
    TellColours(before);
}

void ChainLevel::BeginMatch() {
    inMatch_ = true;
    matchGone_ = 0;
}

void ChainLevel::EndMatch() {
    // The match state is closed before the listener is called, so a census change made from inside
    // the callback is told at once.
    inMatch_ = false;
    ColourChange change;
    change.onBoard = BoardColours();
    // A colour that left and came back during the match is masked out: gathered 0110 with 0010 on
    // board leaves 0100.
    change.gone = matchGone_ & ~change.onBoard;
    change.afterMatch = true;
    matchGone_ = 0;
    if (ChainListener* l = listener()) l->OnBoardColoursChanged(change);
}

void ChainLevel::TellColours(unsigned before) {
    const unsigned now = BoardColours();
    if (now == before) return;
    if (inMatch_) {
        matchGone_ |= before & ~now;
        return;
    }
    ColourChange change;
    change.gone = before & ~now;
    change.onBoard = now;
    if (ChainListener* l = listener()) l->OnBoardColoursChanged(change);
}

void ChainLevel::SetListener(Behaviour* owner, ChainListener* listener) {
    listenerOwner_ = owner;
    listener_ = owner != nullptr ? listener : nullptr;
}

ChainListener* ChainLevel::listener() const {
    // The raw pointer is given out only while the owner's handle is live, so a destroyed owner is
    // not called.
    return listenerOwner_ ? listener_ : nullptr;
}

void ChainLevel::SetCannon(Behaviour* owner, const CannonAim* cannon) {
    cannonOwner_ = owner;
    cannon_ = owner != nullptr ? cannon : nullptr;
}

void ChainLevel::PlaySound(ChainSound sound, float volume) {
    // Find rather than Current, so that a sound does not create a level.
    if (const ChainLevel* level = Find()) {
        if (ChainListener* l = level->listener()) l->OnSound(sound, volume);
    }
}

}  // namespace orbrail
