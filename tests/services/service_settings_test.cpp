// The members of settings.json that the online services read: good values replace the
// defaults, and a bad one keeps its default and is named in the error with its file.
#include <string>

#include <gtest/gtest.h>

#include "platform/settings.h"
#include "services/service_settings.h"

namespace orbrail {
namespace {

// Works in two steps: the text must be sound JSON, which is checked here, and then ReadFrom lays
// its members over a default ServiceSettings. Faults in single members come back through error,
// which is empty when there are none.
ServiceSettings ReadSettings(const std::string& text, std::string& error) {
    const Settings::Loaded loaded = Settings::Parse(text, "settings.json");
    EXPECT_EQ(loaded.error, "");
    ServiceSettings settings;
    error = settings.ReadFrom(loaded.settings);
    return settings;
}

TEST(ServiceSettingsFile, GoodMembersReplaceTheDefaults) {
    std::string error;
    const ServiceSettings s = ReadSettings(
        R"({"serviceRootUrl": "http://127.0.0.1:8080//", "gameStorePageUrl": "https://shop.example/orbrail",
            "shareTitle": "Come and roll", "sharePictureUrl": "https://shop.example/share.png",
            "adLoadDelayMs": 250, "adFillPercent": 40})",
        error);
    EXPECT_EQ(error, "");
    EXPECT_EQ(s.serviceRootUrl, "http://127.0.0.1:8080") << "trailing slashes go";
    EXPECT_EQ(s.GameStorePage(), "https://shop.example/orbrail");
    EXPECT_EQ(s.shareTitle, "Come and roll");
    EXPECT_EQ(s.sharePictureUrl, "https://shop.example/share.png");
    // The file gives whole milliseconds and percent, the settings hold seconds and a fraction: 250
    // / 1000 = 0.25 and 40 / 100 = 0.4.
    EXPECT_FLOAT_EQ(s.adLoadDelaySeconds, 0.25f);
    EXPECT_FLOAT_EQ(s.adFillRate, 0.4f);
}

TEST(ServiceSettingsFile, ABadMemberKeepsItsDefaultAndIsNamed) {
    const ServiceSettings defaults;
    // Each text has one bad member: an empty title, a number for a text, addresses with schemes
    // other than http or https, a percentage just above 100, and a text for a number.
    struct Case {
        const char* text;
        const char* field;
    } cases[] = {
        {R"({"shareTitle": ""})", "shareTitle"},
        {R"({"shareTitle": 7})", "shareTitle"},
        {R"({"sharePictureUrl": "file:///etc/passwd"})", "sharePictureUrl"},
        {R"({"gameStorePageUrl": "javascript:void"})", "gameStorePageUrl"},
        {R"({"adFillPercent": 101})", "adFillPercent"},
        {R"({"adLoadDelayMs": "soon"})", "adLoadDelayMs"},
    };
    for (const Case& c : cases) {
        std::string error;
        const ServiceSettings s = ReadSettings(c.text, error);
        EXPECT_NE(error.find("settings.json"), std::string::npos) << c.text << ": " << error;
        EXPECT_NE(error.find(c.field), std::string::npos) << c.text << ": " << error;
        // All five values are compared in every case, so a bad member may neither take effect
        // itself nor disturb the others.
        EXPECT_EQ(s.shareTitle, defaults.shareTitle) << c.text;
        EXPECT_EQ(s.sharePictureUrl, defaults.sharePictureUrl) << c.text;
        EXPECT_EQ(s.GameStorePage(), defaults.GameStorePage()) << c.text;
        EXPECT_FLOAT_EQ(s.adFillRate, defaults.adFillRate) << c.text;
        EXPECT_FLOAT_EQ(s.adLoadDelaySeconds, defaults.adLoadDelaySeconds) << c.text;
    }
}

}  // namespace
}  // namespace orbrail
