#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orbrail {

// An absolute web address split into its parts. Only what the game needs: the scheme in
// lower case, the authority (host and port), the path (starting with "/", or empty), and
// the query and fragment dropped.
struct WebAddress {
    std::string scheme;
    std::string authority;
    std::string path;
};

// Parses "scheme://authority/path?query#fragment". Nothing when the text is not an absolute
// address with a host, or holds white space, control characters or bytes outside ASCII.
std::optional<WebAddress> ParseWebAddress(std::string_view url);

// Whether the address is an absolute http or https address (see ParseWebAddress).
bool IsHttpAddress(std::string_view url);

// The last segment of the address's path ("pic.png" of "https://h/a/pic.png?x=1"), empty when
// the path ends in "/" or is empty; nothing when the address does not parse.
std::optional<std::string> LastPathSegment(std::string_view url);

}  // namespace orbrail
