/*
 * Turns the text of a listed wave into one token record per marble. ReadListBalls trims and splits
 * the text and passes each piece to ReadBallToken, which looks up the kind and then reads the
 * colour and ice marks by searching for their letters.
 */
#include "chain/list_balls.h"

#include "chain/const.h"

namespace orbrail {
namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

BallToken ReadBallToken(std::string_view token) {
    BallToken result;
    // Only a whole token matches a name: "h" gives Hidden, while "1i2" gives no kind and two ice
    // layers.
    for (std::size_t i = 0; i < Const::ballTypeStrings.size(); ++i) {
        if (Const::ballTypeStrings[i] == token) result.kind = Const::ballTypes[i];
    }
    if (token.find('n') != std::string_view::npos) {
        result.kind.reset();
        result.uniformColour = true;
    }
    const auto ice = token.find('i');
    // The length test keeps the index inside the token. One digit is read, so "i12" means one
    // layer.
    if (ice != std::string_view::npos && ice + 1 < token.size()) {
        const char digit = token[ice + 1];
        if (digit >= '0' && digit <= '9') result.iceLayer = digit - '0';
    }
    return result;
}

std::vector<BallToken> ReadListBalls(std::string_view listBalls) {
    std::size_t begin = 0;
    std::size_t end = listBalls.size();
    while (begin < end && IsSpace(listBalls[begin]))
        ++begin;
    while (end > begin && IsSpace(listBalls[end - 1]))
        --end;
    const std::string_view rest = listBalls.substr(begin, end - begin);

    std::vector<BallToken> tokens;
    std::size_t start = 0;
    // The loop runs one step past the end to close the last token, which has no separator after
    // it. "1  b" with two spaces gives "1", "" and "b"; a blank list gives one empty token.
    for (std::size_t i = 0; i <= rest.size(); ++i) {
        if (i == rest.size() || IsSpace(rest[i])) {
            tokens.push_back(ReadBallToken(rest.substr(start, i - start)));
            start = i + 1;
        }
    }
    return tokens;
}

}  // namespace orbrail
