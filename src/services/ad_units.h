#pragma once

#include <string>
#include <string_view>

namespace orbrail {

struct AdUnitIds;

// The four advertising units a run uses: one banner, one interstitial and two rewarded
// units (the ordinary one and the revive panel's). The identifiers are the network's opaque
// names; the two rewarded ones always differ, since the game tells the units apart by them.
struct AdUnits {
    static constexpr const char* SAMPLE_BANNER = "orbrail-sample-banner";
    static constexpr const char* SAMPLE_INTERSTITIAL = "orbrail-sample-interstitial";
    static constexpr const char* SAMPLE_REWARDED = "orbrail-sample-rewarded";
    static constexpr const char* SAMPLE_REVIVE = "orbrail-sample-rewarded-revive";
    // Longest identifier taken from a document.
    static constexpr std::size_t MAX_ID_LENGTH = 128;

    std::string banner = SAMPLE_BANNER;
    std::string interstitial = SAMPLE_INTERSTITIAL;
    std::string rewarded = SAMPLE_REWARDED;
    std::string revive = SAMPLE_REVIVE;

    // Whether `id` can name a unit: 1 to MAX_ID_LENGTH letters, digits and "-_.~:", with no
    // "..", and at most one ':' that parts a prefix from the rest, the prefix not being an
    // address scheme ("javascript:", "file:"). So no identifier reads as a path or an
    // address (the networks' identifiers look like "ca-app-pub-0123~456", "net:7f3a" or 32
    // hexadecimal digits).
    static bool IsGoodId(std::string_view id);

    // The units of the configuration document `document` (its name for the log): the
    // desktop takes the Android identifiers, as it takes the Android store page. A member
    // that is missing, empty or not a good identifier keeps the build's unit, and so does a
    // rewarded identifier equal to the revive unit's; each is logged with the document and the
    // member. The revive unit is the build's own: the document names one rewarded unit.
    static AdUnits FromConfig(const AdUnitIds& ids, std::string_view document);
};

}  // namespace orbrail
