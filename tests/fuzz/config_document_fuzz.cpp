// The game configuration document, as downloaded or cached: the record read from it, and the
// copy `orbrail prefs documents` prints of one that reads.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "fuzz_document.h"
#include "fuzz_input.h"
#include "services/config_controller.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    const std::string_view text = fuzz::Text(data, size);
    std::string error;
    const auto config = GameConfig::Parse(text, error);
    if (!config) {
        if (error.empty()) fuzz::Broken("a refused document without an error");
        return 0;
    }
    if (!error.empty()) fuzz::Broken("a read document with an error");
    const auto j = nlohmann::json::parse(text);
    fuzz::ExpectReadAsGiven(j, "adPeriod", config->adPeriod);
    fuzz::ExpectReadAsGiven(j, "rewardedVideoPeriod", config->rewardedVideoPeriod);
    fuzz::ExpectReadAsGiven(j, "rewardedVideoAmount", config->rewardedVideoAmount);
    fuzz::ExpectReadAsGiven(j, "androidPackageID", config->androidPackageID);
    fuzz::ExpectReadAsGiven(j, "iosAppID", config->iosAppID);
    fuzz::ExpectReadAsGiven(j, "macAppID", config->macAppID);
    fuzz::ExpectReadAsGiven(j, "facebookPageID", config->facebookPageID);
    // A missing or null adUnitIds reads as an object without members: every id empty.
    const auto found = j.find("adUnitIds");
    const nlohmann::json ids =
        found != j.end() && !found->is_null() ? *found : nlohmann::json::object();
    fuzz::ExpectReadAsGiven(ids, "androidInterstitial", config->adUnitIds.androidInterstitial);
    fuzz::ExpectReadAsGiven(ids, "iosInterstitial", config->adUnitIds.iosInterstitial);
    fuzz::ExpectReadAsGiven(ids, "androidBanner", config->adUnitIds.androidBanner);
    fuzz::ExpectReadAsGiven(ids, "iosBanner", config->adUnitIds.iosBanner);
    fuzz::ExpectReadAsGiven(ids, "androidRewarded", config->adUnitIds.androidRewarded);
    fuzz::ExpectReadAsGiven(ids, "iosRewarded", config->adUnitIds.iosRewarded);
    fuzz::PrintAsListed(j);
    return 0;
}
