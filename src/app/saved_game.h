#pragma once

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>

namespace orbrail {

// Opens the saved game of `dataDir` for CPlayerPrefs with the value cipher on. When the
// save cannot be opened (a damaged settings file, a store that does not open) the error is
// written to `err` and the run goes on with an empty store in memory, so that a save that
// could not be read is never overwritten. Returns whether the real save is in use.
// When another process plays on the folder (it holds the folder's lock), `inUse` is set
// (when given) and the caller should end with EXIT_FOLDER_IN_USE.
bool OpenSavedGame(const std::filesystem::path& dataDir, std::ostream& err,
                   std::string* why = nullptr, bool* inUse = nullptr);

// Exit codes of the game's runs about the saved game.
// Another process plays on the data folder: this one did not start.
inline constexpr int EXIT_FOLDER_IN_USE = 3;
// The run's last changes could not be committed (a locked or full disk) and are lost.
inline constexpr int EXIT_NOT_SAVED = 4;

// The log file of the window's runs in the data folder.
inline constexpr const char* LOG_FILE = "orbrail.log";

// Commits what the run has changed (the store commits each change already; this is the
// flush of the app pause, the level end and the quit).
void FlushSavedGame();

// Releases the store installed by OpenSavedGame (CPlayerPrefs is back on no store).
void CloseSavedGame();

// How long the run's last commit is tried again while another program holds the store's
// lock (each try itself waits up to the store's busy timeout of 2 s).
inline constexpr std::chrono::milliseconds FINAL_COMMIT_PATIENCE{3000};

// The run's last commit: what is still pending is committed, tried again while the store is
// only locked by another program, for up to `patience`; then the store is released as by
// CloseSavedGame. Returns nothing when everything is saved, else what to tell the player
// (naming the data folder and why): the changes are lost, and the caller should end with
// EXIT_NOT_SAVED.
std::optional<std::string> FinishSavedGame(
    const std::filesystem::path& dataDir,
    std::chrono::milliseconds patience = FINAL_COMMIT_PATIENCE);

}  // namespace orbrail
