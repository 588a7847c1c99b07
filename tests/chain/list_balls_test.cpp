/*
 * Table-driven checks of how marble list text is read: ReadBallToken turns one token into an
 * optional kind, a uniform-colour flag and an ice count, and ReadListBalls trims a whole list and
 * splits it into such tokens. The tests share no state, so either can run alone.
 */
#include <gtest/gtest.h>

#include "chain/list_balls.h"

namespace orbrail {
namespace {

struct TokenCase {
    const char* token;
    // Empty unless the whole token names a kind: "h" is Hidden, but "hn" has no kind and only sets
    // the uniform flag.
    std::optional<SphereKind> kind;
    bool uniform;
    int ice;
};

TEST(ListBalls, TokensReadAsTheTableSays) {
    const TokenCase cases[] = {
        {"3", SphereKind::Sphere3, false, 0}, {"1", SphereKind::Sphere1, false, 0},
        {"5", SphereKind::Sphere5, false, 0}, {"h", SphereKind::Hidden, false, 0},
        {"b", SphereKind::Black, false, 0},   {"n", std::nullopt, true, 0},
        {"i2", std::nullopt, false, 2},       {"ni1", std::nullopt, true, 1},
        {"3i1", std::nullopt, false, 1},  // whole token is not "3": generated colour
        {"", std::nullopt, false, 0},         {"x", std::nullopt, false, 0},
        {"6", std::nullopt, false, 0},        {"hn", std::nullopt, true, 0},
        {"i", std::nullopt, false, 0},    // "i" without a digit: no ice
        {"ix3", std::nullopt, false, 0},  // the digit must follow the first "i" directly
        {"i3i1", std::nullopt, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.token);
        const BallToken t = ReadBallToken(c.token);
        EXPECT_EQ(t.kind, c.kind);
        EXPECT_EQ(t.uniformColour, c.uniform);
        EXPECT_EQ(t.iceLayer, c.ice);
    }
}

TEST(ListBalls, SeparatorsAndTrimming) {
    struct Case {
        const char* list;
        // One entry per expected marble; between two tokens, three separators in a row give two
        // empty entries.
        std::vector<std::optional<SphereKind>> kinds;
    };
    const auto one = SphereKind::Sphere1;
    const auto two = SphereKind::Sphere2;
    const Case cases[] = {
        {"1 2", {one, two}},
        {"1  2", {one, std::nullopt, two}},  // the empty token between is one marble
        {"1   2", {one, std::nullopt, std::nullopt, two}},
        {"  1 2\n", {one, two}},
        {"1\t\t2", {one, std::nullopt, two}},
        {"2", {two}},
        {"   ", {std::nullopt}},  // trims to nothing, which is one empty token
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.list);
        const auto tokens = ReadListBalls(c.list);
        // Must stop the test on a mismatch, because the loop indexes both vectors with the same i
        // and could run past the shorter one.
        ASSERT_EQ(tokens.size(), c.kinds.size());
        for (std::size_t i = 0; i < tokens.size(); ++i)
            EXPECT_EQ(tokens[i].kind, c.kinds[i]);
    }
}

}  // namespace
}  // namespace orbrail
