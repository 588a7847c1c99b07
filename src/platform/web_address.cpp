/*
 * Splits an address by hand into scheme, authority and path, with no decoding or normalising
 * beyond a lower-case scheme. ParseWebAddress does all the checking, and the two helpers build on
 * it, so text it rejects is neither an http address nor has a last segment.
 */
#include "platform/web_address.h"

#include <algorithm>
#include <cctype>

namespace orbrail {

std::optional<WebAddress> ParseWebAddress(std::string_view url) {
    for (const char c : url) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7f) return std::nullopt;
    }
    const std::size_t colon = url.find("://");
    if (colon == std::string_view::npos || colon == 0) return std::nullopt;
    WebAddress address;
    for (const char c : url.substr(0, colon)) {
        const auto byte = static_cast<unsigned char>(c);
        if (!std::isalnum(byte) && c != '+' && c != '-' && c != '.') return std::nullopt;
        address.scheme += static_cast<char>(std::tolower(byte));
    }
    // front() needs a non-empty scheme, which the test for a colon at position 0 has ensured.
    if (!std::isalpha(static_cast<unsigned char>(address.scheme.front()))) return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    const std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
    const std::size_t slash = rest.find('/');
    address.authority = std::string(rest.substr(0, slash));
    if (slash != std::string_view::npos) address.path = std::string(rest.substr(slash));
    // The host is what remains of the authority without user information and port.
    std::string_view host = address.authority;
    // The last "@" counts, so "u@v@h:80" has host "h:80". The host is used for the emptiness test
    // alone; `authority` keeps the user information.
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos)
        host = host.substr(at + 1);
    if (host.empty() || host.front() == ':') return std::nullopt;
    return address;
}

bool IsHttpAddress(std::string_view url) {
    const auto address = ParseWebAddress(url);
    return address && (address->scheme == "http" || address->scheme == "https");
}

std::optional<std::string> LastPathSegment(std::string_view url) {
    const auto address = ParseWebAddress(url);
    if (!address) return std::nullopt;
    const std::size_t slash = address->path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return address->path.substr(slash + 1);
}

}  // namespace orbrail
