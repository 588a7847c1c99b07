// The stand-in social network's session file: logged in only when it says so plainly.
#include <cstdint>

#include <nlohmann/json.hpp>

#include "fuzz_input.h"
#include "platform/social_network.h"

// Checks ParseSessionFile against a second reading of the same text: the two must agree on the
// login, and a login must come without an error.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbrail;
    const std::string text(orbrail::fuzz::Text(data, size));
    std::string error;
    const bool loggedIn = ParseSessionFile(text, error);
    if (loggedIn && !error.empty()) fuzz::Broken("logged in from a broken file");
    // With exceptions off, malformed text gives a discarded value, which is no object, so the
    // expected answer is false.
    const auto j = nlohmann::json::parse(text, nullptr, false);
    const bool says = j.is_object() && j.contains("loggedIn") && j["loggedIn"].is_boolean() &&
                      j["loggedIn"].get<bool>();
    if (loggedIn != says) fuzz::Broken("logged in as the file does not say");
    return 0;
}
