#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/web_client.h"

namespace orbrail {

class Settings;

// The addresses of the game's web service and of the store pages, where downloads are cached,
// and the bounds of every request. Build defaults, overridden by members of the data folder's
// settings.json of the same names. An empty service root (the default) means the game sends
// no request at all and works from what it has cached.
struct ServiceSettings {
    // Scheme and host of the game's web service; the documents, the feedback page and the
    // information endpoint are paths below it.
    std::string serviceRootUrl;
    // Path part between the root and a document's name, and the suffix of its cache key.
    std::string serviceApiVersion;
    // The store page of an app: this prefix followed by the app's package identifier.
    std::string storeDetailsUrlPrefix = "https://play.google.com/store/apps/details?id=";
    std::string iosDeveloperPageUrl = "https://apps.apple.com/developer/";
    // Probed by the connectivity checks; empty: the service root's "/".
    std::string connectivityProbeUrl;
    // The game's own store page (empty: the store page of the game's package) and the
    // maker's page.
    std::string gameStorePageUrl;
    std::string moreGamesPageUrl = "https://play.google.com/store/apps/developer?id=Orbrail";
    // What a share of the store page shows on the social network: its title (1-200
    // characters) and a picture address (http or https; empty: no picture).
    std::string shareTitle = "Orbrail, a marble shooter";
    std::string sharePictureUrl;
    // The data folder; pictures are cached in its "pictures" folder. Empty: nothing cached.
    std::filesystem::path dataDir;

    // Documents: 5 s to connect, 15 s in all, 256 KiB. Pictures: 5 s, 30 s, 4 MiB each, and
    // 64 MiB for all the pictures of a run (a fresh budget with every fresh settings).
    WebLimits documentLimits{5000, 15000, 256 * 1024, nullptr};
    WebLimits pictureLimits{5000, 30000, 4 * 1024 * 1024,
                            std::make_shared<WebBudget>("pictures of this run", 64ull << 20)};
    // Bytes the pictures one promotion document names may take in all (taken from the run's
    // budget too); the pictures past it are skipped with a log line.
    std::uint64_t documentPictureBytes = 24ull << 20;
    // Bytes the picture cache may hold in all; past it the pictures used longest ago go
    // (settings.json: "pictureCacheMiB", 1-4096; 64 MiB by default).
    std::uintmax_t pictureCacheMaxBytes = 64ULL * 1024 * 1024;

    // The sample advertising network: seconds before a request loads, and the share of
    // requests that fill (settings.json: "adLoadDelayMs", 0-600000, and "adFillPercent", 0-100).
    float adLoadDelaySeconds = 1.5f;
    float adFillRate = 1.0f;

    // The settings the services read now: the current run's part (GameRun), the build
    // defaults at its start.
    static ServiceSettings& Current();

    // Reads the members present in `settings` over these values. Returns an error naming the
    // file and the member (a wrong type, or an address that is not http or https); the other
    // members are still read.
    std::string ReadFrom(const Settings& settings);

    std::string ProbeUrl() const;
    std::string GameStorePage() const;
};

// Replaces the web client with the one the settings ask for: libcurl when a service root is
// set, else a client that sends nothing. libcurl reaches public addresses, and local ones
// only of the kind the service root itself is on (a server on this machine or this network).
void InstallWebClient(const ServiceSettings& settings);

}  // namespace orbrail
