#pragma once

#include <filesystem>
#include <iosfwd>
#include <optional>

namespace orbrail {

// The online services for one run of the program: the service addresses of the data
// folder's settings.json (a broken file is reported on `err` and the build defaults are
// used), the web client they ask for, the SDL picture decoder, and the URL opener: the
// desktop's browser in a window, a recorder headless (the snapshot's `opened`). A headless
// run gives its seed, so the identifiers it makes repeat. Everything is put back when it ends.
class OnlineSession {
  public:
    enum class Opener { Desktop, Record };
    OnlineSession(const std::optional<std::filesystem::path>& dataDir, Opener opener,
                  std::ostream& err, std::optional<unsigned long long> seed = std::nullopt);
    ~OnlineSession();
    OnlineSession(const OnlineSession&) = delete;
    OnlineSession& operator=(const OnlineSession&) = delete;
};

}  // namespace orbrail
