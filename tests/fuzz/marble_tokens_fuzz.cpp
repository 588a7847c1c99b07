// The marble tokens of a listed wave.
#include "chain/list_balls.h"
#include "fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    // Nothing here catches exceptions, so ReadListBalls has to accept any text: a throw would end
    // the run as a crash.
    for (const BallToken& token : ReadListBalls(fuzz::Text(data, size))) {
        if (token.iceLayer < 0 || token.iceLayer > 9) fuzz::Broken("ice layers outside 0..9");
        if (token.uniformColour && token.kind) fuzz::Broken("a random colour with a kind");
    }
    return 0;
}
