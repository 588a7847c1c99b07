/*
 * Decides which advert unit ids of a configuration document are used. FromConfig starts from the
 * built-in units and lets each acceptable value replace its own; a refused one is logged and the
 * built-in id stays, so a bad field never affects the others.
 */
#include "services/ad_units.h"

#include <algorithm>
#include <iterator>

#include "platform/log.h"
#include "services/config_controller.h"

namespace orbrail {

namespace {

// Schemes a text "scheme:rest" could be opened or loaded as; such a prefix is no unit's.
bool IsAddressScheme(std::string_view prefix) {
    // Lower case only, as the prefix is lowered before the search: "HTTPS" is found as "https".
    static constexpr std::string_view schemes[] = {
        "about", "blob", "content", "data", "file", "ftp", "http", "https", "intent",
        "javascript", "jar", "mailto", "market", "sms", "tel", "vbscript", "ws", "wss"};
    std::string lower;
    for (const char c : prefix)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return std::find(std::begin(schemes), std::end(schemes), lower) != std::end(schemes);
}

}  // namespace

// The ".." and colon rules come after the alphabet test, which already refuses slashes and spaces.
// At most one colon may stand in an id, with text on both sides.
bool AdUnits::IsGoodId(std::string_view id) {
    if (id.empty() || id.size() > MAX_ID_LENGTH) return false;
    const bool alphabet = std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_' || c == '.' || c == ':' || c == '~';
    });
    if (!alphabet || id.find("..") != std::string_view::npos) return false;
    const std::size_t colon = id.find(':');
    if (colon == std::string_view::npos) return true;
    // For "ab:cd" the colon is at 2, 3 is below the size 5, no second colon follows and "ab" is no
    // scheme, so it passes. ":x", "a:" and "a:b:c" fail.
    return colon > 0 && colon + 1 < id.size() && id.find(':', colon + 1) == std::string_view::npos &&
           !IsAddressScheme(id.substr(0, colon));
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
        // The length limit also keeps an overlong value out of the log.
        const bool printable = value.size() <= AdUnits::MAX_ID_LENGTH &&
                               std::all_of(value.begin(), value.end(),
                                           [](char c) { return c >= ' ' && c <= '~'; });
        problem = printable ? "holds \"" + value + "\", not an advert unit id"
                            : "is not an advert unit id";
    } else {
        target = value;
        return;
    }
    Debug::Warning(std::string(document) + ": field \"adUnitIds." + std::string(member) + "\" " +
                   problem + "; the unit \"" + target + "\" is used");
}

}  // namespace

AdUnits AdUnits::FromConfig(const AdUnitIds& ids, std::string_view document) {
    AdUnits units;
    TakeAdUnitId(units.banner, ids.androidBanner, "androidBanner", document);
    TakeAdUnitId(units.interstitial, ids.androidInterstitial, "androidInterstitial", document);
    // The two rewarded ids must differ, since events are told apart by unit id alone. The revive
    // unit itself is not read from the document.
    if (ids.androidRewarded == units.revive) {
        Debug::Warning(std::string(document) +
                       ": field \"adUnitIds.androidRewarded\" names the revive unit \"" +
                       units.revive + "\"; the unit \"" + units.rewarded + "\" is used");
    } else {
        TakeAdUnitId(units.rewarded, ids.androidRewarded, "androidRewarded", document);
    }
    return units;
}

}  // namespace orbrail
