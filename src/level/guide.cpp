/*
 * Shows and hides a tip's content node and keeps its done flag in the preferences, apart from the
 * node itself. Show may start two timers: one ends in Done, the other only hides.
 */
#include "level/guide.h"

#include <array>

#include "engine/engine.h"
#include "progress/c_player_prefs.h"

namespace orbrail {

const char* Guide::Name(Type type) {
    static constexpr std::array<const char*, 3> kNames = {"SwitchBalls", "TipSkipBall",
                                                          "TipSwitchBalls"};
    const auto i = static_cast<std::size_t>(type);
    return i < kNames.size() ? kNames[i] : "";
}

std::string Guide::Key(Type type) {
    // TipSkipBall gives "is_guide_TipSkipBall_done"; renaming an entry of Name would lose the
    // flags already stored.
    return std::string("is_guide_") + Name(type) + "_done";
}

void Guide::Show() {
    if (Node* c = content.get()) c->SetActive(true);
    if (autoHideAfterTime != -1.0f) Invoke("Done", autoHideAfterTime, [this] { Done(); });
    // Zero means never here, while a zero autoHideAfterTime above would still set its timer.
    if (showSeconds > 0.0f) {
        Invoke("Hide", showSeconds, [this] {
            if (Node* c = content.get()) c->SetActive(false);
        });
    }
}

void Guide::Done() {
    if (Node* c = content.get()) c->SetActive(false);
    SetDone(type, true);
}

bool Guide::IsContentShown() const {
    const Node* c = content.get();
    return c != nullptr && c->activeSelf();
}

void Guide::SetDone(Type type, bool isDone) {
    CPlayerPrefs::Current().SetBool(Key(type), isDone);
}

bool Guide::IsDone(Type type) {
    return CPlayerPrefs::Current().GetBool(Key(type), false);
}

}  // namespace orbrail
