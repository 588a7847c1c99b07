#include <gtest/gtest.h>

#include <string>

#include "platform/json_depth.h"

namespace orbrail {
namespace {

TEST(JsonDepth, NestingIsCountedOutsideStringsOnly) {
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    const std::string deepest = std::string(64, '[') + std::string(64, ']');
    struct Case {
        std::string text;
        bool within;
    };
    const Case cases[] = {
        {"", true},
        {R"({"promotes":[{"package":"a"}]})", true},
        {deepest, true},
        {deep, false},
        {std::string(65, '{'), false},                            // unclosed counts as it opens
        {R"({"a":")" + std::string(100, '[') + R"("})", true},    // brackets in a string
        {R"({"a":"\")" + std::string(100, '[') + R"("})", true},  // after an escaped quote
        {R"({"a":"\\"})" + std::string(65, '['), false},          // an escaped backslash ends it
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonNestsWithin(c.text), c.within) << c.text.substr(0, 80);
    EXPECT_TRUE(JsonNestsWithin("[[[]]]", 3));
    EXPECT_FALSE(JsonNestsWithin("[[[]]]", 2));
}

}  // namespace
}  // namespace orbrail
