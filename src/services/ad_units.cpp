/*
 * Builds the advert units of a run from the identifiers in a configuration document, falling back
 * member by member. FromConfig starts with the built-in names and passes document values to
 * TakeAdUnitId, which overwrites its target only when IsGoodId accepts the value. A refused value
 * costs one log line and leaves the other units as they are, so the result holds four usable names
 * whatever the document says.
 */
#include "services/ad_units.h"

#include <algorithm>

#include "platform/log.h"
#include "services/config_controller.h"

namespace orbrail {

bool AdUnits::IsGoodId(std::string_view id) {
    if (id.empty() || id.size() > MAX_ID_LENGTH) return false;
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == ':' || c == '/' || c == '~';
    });
}

namespace {

// `target` becomes the member's value when it is a good identifier; otherwise it stays and
// the reason is logged. A value is quoted only when it is printable, so a log line stays one
// line.
void TakeAdUnitId(std::string& target, const std::string& value, std::string_view member,
                  std::string_view document) {
    std::string problem;
    if (value.empty()) {
        problem = "is missing or empty";
    } else if (!AdUnits::IsGoodId(value)) {
        // The length test comes first, so an overlong value is never quoted. "ab c" is printable
        // but holds a space, so it is quoted; a value with a line break gets the general wording.
        const bool printable = value.size() <= AdUnits::MAX_ID_LENGTH &&
                               std::all_of(value.begin(), value.end(),
                                           [](char c) { return c >= ' ' && c <= '~'; });
        problem = printable ? "holds \"" + value + "\", not an advert unit id"
                            : "is not an advert unit id";
    } else {
        target = value;
        return;
    }
    Debug::Log(std::string(document) + ": field \"adUnitIds." + std::string(member) + "\" " +
               problem + "; the unit \"" + target + "\" is used");
}

}  // namespace

AdUnits AdUnits::FromConfig(const AdUnitIds& ids, std::string_view document) {
    AdUnits units;
    TakeAdUnitId(units.banner, ids.androidBanner, "androidBanner", document);
    TakeAdUnitId(units.interstitial, ids.androidInterstitial, "androidInterstitial", document);
    // Tested before the general check because the revive name passes IsGoodId itself; taking it
    // would make both rewarded units equal.
    if (ids.androidRewarded == units.revive) {
        Debug::Log(std::string(document) +
                   ": field \"adUnitIds.androidRewarded\" names the revive unit \"" +
                   units.revive + "\"; the unit \"" + units.rewarded + "\" is used");
    } else {
        TakeAdUnitId(units.rewarded, ids.androidRewarded, "androidRewarded", document);
    }
    return units;
}

}  // namespace orbrail
