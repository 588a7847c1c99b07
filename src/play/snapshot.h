#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

namespace orbrail {

// One frame of the level scene as a JSON object, the line format of the headless runner's
// dumps. Members (stable; new ones may be added, none renamed):
//   frame, time (game seconds), states (play-state names in order), pauseGame,
//   paths: [{index, completeSpawning, tracer ({x, y, pathIndex} or null),
//            marbles: [{id, type, status, x, y, pathIndex, speed, direction, leader,
//                       follower, ice, willExplode, hiddenType}]}]
//            marbles in list order, 0 nearest the hole
//   census: {colour name: count}, fallen (marbles lost into holes), completedPaths,
//   score, status ("Playing" / "Completed"), isWin, combo (explosions in a row), bonuses
//   (bonus trails started so far), stars
//   (marks reached), cannon ({current, next, x, y, dir: [x, y]} or null), flying: [{id, type,
//   x, y}] (fired marbles in flight), compliment (the banner's compliment while it shows, or
//   null), dialog ({type, and isWin, stars, score for "Complete"} or null), revive (the
//   revive offer is shown), items: [{kind, x, y}] (power-up items on the board), pausing (the
//   pause effect is on), smoke: [bool per path] (the warning smoke at the hole shows),
//   numDroppingBomb (rains of bombs under way), scene ({index, name}: the active scene),
//   fader ({state: clear / fadingOut / covered / fadingIn, alpha} or null without a fader),
//   music ({track (the track that plays or last played, or null), volume, playing}),
//   sounds (names of the effects and clicks started since the previous snapshot),
//   controls: [{name, x, y, w, h, enabled}] (every visible pressable control, centre and
//   size in world units), texts: [{text, x, y, w, h, order, control, box}] (every visible
//   text with its box: one line as PreferredWidth measures it, the font size high; the
//   button it labels by name and its rectangle, or the picture under it as `box`; left out
//   of the state hash), balance (rubies), boosters ([5 counts] by booster id), dialogs
//   ([{type, showing}] the dialog stack, bottom to top), overlay (the dialogs' dimming is
//   on), toast (the message on screen, or null), opened (the addresses handed to the browser
//   since the previous snapshot; headless runs record them instead of opening them),
//   signDays (the days claimed in the daily-gift cycle, 0..10), aim (the aim line's
//   forecast: {drawn (the line is on show; else the forecast is for the cannon's present
//   aim), x, y (where the shot first touches, or leaves the board), seconds (of flight),
//   hit (the id of the marble it touches first, or null), item (it touches an item first),
//   entering (it touches a marble that enters the board meanwhile),
//   ahead (it joins ahead of that marble), groupSize (the run it makes, itself counted),
//   group ([ids] of the other marbles of a run that would explode)}, or null while the aim
//   line is switched off or the cannon holds no loaded marble; left out of the state hash).
// Ids are the marbles' creation numbers within the run; leader/follower are ids or null.
// Takes the effects started so far (the next snapshot lists only later ones).
nlohmann::ordered_json Snapshot(long long frame);

// The text the state hash is taken of: the snapshot without `sounds` and `opened`, which
// record events rather than state (and depend on how often snapshots are taken).
std::string StateText(nlohmann::ordered_json snapshot);

}  // namespace orbrail
