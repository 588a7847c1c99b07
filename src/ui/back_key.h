#pragma once

#include <functional>

namespace orbrail {

// The back key (Escape) as the screens see it. A panel drawn over every screen (a full-screen
// advert, a social network's log-in or share panel) takes the key while it shows, so it never
// closes a dialog, pauses a level or asks to quit behind that panel (a dialog closed under a
// rewarded video lost what the video was shown for).
bool BackKeyPressed();

// Whether such a panel covers the screens now: the screens beneath then take no key either
// (the map's scroll keys and wheel, the cannon's swap key), as under a dialog's dimming.
bool ScreenCoveredByPanel();

// Adds, for the current run, a test of whether such a panel covers the screens now. A test
// whose panel is gone answers false from then on.
void AddBackKeyCover(std::function<bool()> covers);

}  // namespace orbrail
