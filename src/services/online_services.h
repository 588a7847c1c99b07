#pragma once

#include <filesystem>
#include <string>

namespace orbrail {

class Node;

// Sets the online services up for a run on the data folder `dataDir` (empty: none, so
// nothing is cached on disk): reads the addresses from the folder's settings.json over the
// build defaults and installs the web client they ask for. Returns the settings file's error
// (file and member), empty when none; the defaults are kept for what could not be read.
std::string SetUpOnlineServices(const std::filesystem::path& dataDir);
// Also connects the game's seams: the boot object loads the start-up values and makes the
// controllers below, and the level map asks the rating rule.
// Back to the build defaults, no web client, the recording URL opener, the seams empty.
void TearDownOnlineServices();

// The run-wide node "OnlineServices" with the configuration and promotion controllers,
// kept across scene loads.
Node* CreateServiceControllers();

}  // namespace orbrail
