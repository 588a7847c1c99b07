// The stand-in social network's friends file: what is read is safe to use as the game does
// (ids that join with commas and split back, picture addresses of the web only).
#include <algorithm>
#include <cstdint>
#include <set>

#include "fuzz_input.h"
#include "platform/social_network.h"
#include "platform/web_address.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    std::string error;
    const auto file = ParseFriendsFile(std::string(fuzz::Text(data, size)), error);
    if (!file) {
        if (error.empty()) fuzz::Broken("a refused file without an error");
        return 0;
    }
    std::set<std::string> ids = {"me", file->me.id};
    for (const SocialPerson& p : file->friends) {
        if (p.id.empty() || p.id.size() > 64 || p.id.find_first_of(",/.:?&|") != std::string::npos)
            fuzz::Broken("an id that is not plain");
        if (!ids.insert(p.id).second) fuzz::Broken("an id given twice or the player's own");
        if (!p.picture.empty() && !IsHttpAddress(p.picture)) fuzz::Broken("a picture off the web");
    }
    return 0;
}
