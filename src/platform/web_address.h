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

namespace orbrail {

// What kind of network an IP address belongs to. Only public addresses are reached by
// default; a client may also allow the one kind its service root is on (a local server).
enum class AddressKind {
    Public,
    Loopback,   // 127.0.0.0/8, ::1
    Private,    // 10/8, 172.16/12, 192.168/16, 100.64/10 (shared), fc00::/7
    LinkLocal,  // 169.254/16, fe80::/10
    Reserved,   // unspecified, multicast, broadcast, 0/8, 240/4, documentation and the like
};

// The kind of an IPv4 or IPv6 address in text form ("10.0.0.1", "fe80::1", "::ffff:10.0.0.1";
// an IPv6 address may be in brackets); nothing when the text is not an IP address.
std::optional<AddressKind> ClassifyIpAddress(std::string_view ip);
const char* AddressKindName(AddressKind kind);

// The non-public kind of address a service at `rootUrl` is itself on: the kind of its host
// when that is an IP address other than a public one, Loopback for "localhost"; nothing for
// a public address or a host name.
std::optional<AddressKind> LocalKindOfRoot(std::string_view rootUrl);

// Whether a connection to `ip` may be made: public addresses always, `allowedLocal` (the
// service root's own kind) when set, Reserved and text that is no IP address never.
bool IsAddressAllowed(std::string_view ip, std::optional<AddressKind> allowedLocal);

// `value` percent-encoded by libcurl for use as a query value or a path segment: every byte
// but letters, digits and "-._~" becomes %XX.
std::string EscapeUrlValue(std::string_view value);

}  // namespace orbrail
