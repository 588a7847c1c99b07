#pragma once

#include <memory>
#include <string>
#include <vector>

namespace orbrail {

// Hands an address to the desktop (the browser or a store app). Callers check the address
// first (only http and https addresses are opened; see CUtils::OpenURL). Never goes through
// a shell.
class UrlOpener {
  public:
    virtual ~UrlOpener() = default;
    // False with `error` set when the desktop could not open it.
    virtual bool Open(const std::string& url, std::string& error) = 0;

    // The opener in use; until one is set, a RecordingUrlOpener (headless runs).
    static UrlOpener& Current();
    // Replaces it (null puts a fresh RecordingUrlOpener back).
    static void SetCurrent(std::shared_ptr<UrlOpener> opener);
};

// Launches nothing and records every address instead, for headless runs and tests.
class RecordingUrlOpener final : public UrlOpener {
  public:
    bool Open(const std::string& url, std::string& error) override;
    // The addresses opened since the last call, in order.
    std::vector<std::string> TakeOpened();
    const std::vector<std::string>& Opened() const { return opened_; }

  private:
    std::vector<std::string> opened_;
};

}  // namespace orbrail
