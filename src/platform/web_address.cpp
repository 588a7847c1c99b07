/*
 * Splits absolute web addresses into scheme, authority and path, and sorts IP addresses into the
 * network kinds that decide which connections may be made. ParseWebAddress is the base of the
 * checks on address text. The IP side turns text into bytes with inet_pton and matches them
 * against network prefixes, and IPv6 forms that embed an IPv4 address go through the IPv4 rules.
 * LocalKindOfRoot joins both halves, and its result fits the allowedLocal argument of
 * IsAddressAllowed. Nothing is kept between calls; input that does not parse comes back as an
 * empty optional or false.
 */
#include "platform/web_address.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>

#include <arpa/inet.h>
#include <curl/curl.h>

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
    if (!std::isalpha(static_cast<unsigned char>(address.scheme.front()))) return std::nullopt;
    std::string_view rest = url.substr(colon + 3);
    const std::size_t cut = rest.find_first_of("?#");
    if (cut != std::string_view::npos) rest = rest.substr(0, cut);
    const std::size_t slash = rest.find('/');
    address.authority = std::string(rest.substr(0, slash));
    if (slash != std::string_view::npos) address.path = std::string(rest.substr(slash));
    // The host is what remains of the authority without user information and port.
    std::string_view host = address.authority;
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
    // "/a/" gives an empty string, since substr may start right at the end. Percent escapes stay
    // as written.
    return address->path.substr(slash + 1);
}

namespace {

AddressKind KindOfIpv4(const std::array<std::uint8_t, 4>& a) {
    const auto in = [&](std::uint8_t first, std::uint8_t second, int prefixBits) {
        const std::uint32_t address = std::uint32_t{a[0]} << 24 | std::uint32_t{a[1]} << 16 |
                                      std::uint32_t{a[2]} << 8 | a[3];
        const std::uint32_t network = std::uint32_t{first} << 24 | std::uint32_t{second} << 16;
        // Shifting a 32-bit value by 32 is undefined, so a prefix of 0 gets its mask without a
        // shift.
        const std::uint32_t mask = prefixBits == 0 ? 0 : ~std::uint32_t{0} << (32 - prefixBits);
        return (address & mask) == (network & mask);
    };
    if (in(127, 0, 8)) return AddressKind::Loopback;
    if (in(10, 0, 8) || in(172, 16, 12) || in(192, 168, 16) || in(100, 64, 10))
        return AddressKind::Private;
    if (in(169, 254, 16)) return AddressKind::LinkLocal;
    // This network, IETF protocol assignments (192.0.0/24), benchmarking (198.18/15), the
    // three documentation networks, multicast and the reserved 240/4 with broadcast.
    if (in(0, 0, 8) || in(192, 0, 24) || in(198, 18, 15) || in(224, 0, 3)) return AddressKind::Reserved;
    // The third byte of these networks is not zero, which `in` cannot express, so they are
    // compared byte by byte.
    if ((a[0] == 192 && a[1] == 0 && a[2] == 2) || (a[0] == 198 && a[1] == 51 && a[2] == 100) ||
        (a[0] == 203 && a[1] == 0 && a[2] == 113))
        return AddressKind::Reserved;
    // Whatever no rule above names counts as public, so a further network to be kept out needs a
    // rule of its own.
    return AddressKind::Public;
}

AddressKind KindOfIpv6(const std::array<std::uint8_t, 16>& a) {
    const bool zeroTen = std::all_of(a.begin(), a.begin() + 10, [](std::uint8_t b) { return b == 0; });
    // IPv4-mapped (::ffff:a.b.c.d) and the deprecated IPv4-compatible form: the IPv4 rules.
    if (zeroTen && ((a[10] == 0xff && a[11] == 0xff) || (a[10] == 0 && a[11] == 0))) {
        const bool allZero = std::all_of(a.begin(), a.end(), [](std::uint8_t b) { return b == 0; });
        const bool one = std::all_of(a.begin(), a.end() - 1, [](std::uint8_t b) { return b == 0; }) &&
                         a[15] == 1;
        if (allZero) return AddressKind::Reserved;
        if (one) return AddressKind::Loopback;
        return KindOfIpv4({a[12], a[13], a[14], a[15]});
    }
    // NAT64 (64:ff9b::/96) carries an IPv4 address too.
    if (a[0] == 0 && a[1] == 0x64 && a[2] == 0xff && a[3] == 0x9b &&
        std::all_of(a.begin() + 4, a.begin() + 12, [](std::uint8_t b) { return b == 0; }))
        return KindOfIpv4({a[12], a[13], a[14], a[15]});
    if ((a[0] & 0xfe) == 0xfc) return AddressKind::Private;                   // fc00::/7
    // The mask keeps the top two bits of the second byte: fe80 to febf match here, fec0 to feff on
    // the next line.
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0x80) return AddressKind::LinkLocal;  // fe80::/10
    if (a[0] == 0xfe && (a[1] & 0xc0) == 0xc0) return AddressKind::Private;    // fec0::/10, old site-local
    if (a[0] == 0xff) return AddressKind::Reserved;                            // multicast
    if (a[0] == 0x20 && a[1] == 0x01 && a[2] == 0x0d && a[3] == 0xb8)
        return AddressKind::Reserved;  // documentation
    return AddressKind::Public;
}

}  // namespace

std::optional<AddressKind> ClassifyIpAddress(std::string_view ip) {
    if (ip.size() >= 2 && ip.front() == '[' && ip.back() == ']') ip = ip.substr(1, ip.size() - 2);
    if (ip.empty() || ip.size() > 64) return std::nullopt;
    // A zone ("fe80::1%eth0") belongs to a link-local address; inet_pton does not take it.
    const std::size_t zone = ip.find('%');
    // inet_pton reads up to a null byte, which a string_view need not have, hence the copy.
    // Without a zone, npos takes the whole text.
    const std::string text(ip.substr(0, zone));
    std::array<std::uint8_t, 4> v4{};
    if (inet_pton(AF_INET, text.c_str(), v4.data()) == 1) {
        if (zone != std::string_view::npos) return std::nullopt;
        return KindOfIpv4(v4);
    }
    std::array<std::uint8_t, 16> v6{};
    if (inet_pton(AF_INET6, text.c_str(), v6.data()) == 1) return KindOfIpv6(v6);
    return std::nullopt;
}

const char* AddressKindName(AddressKind kind) {
    switch (kind) {
        case AddressKind::Public: return "public";
        case AddressKind::Loopback: return "loopback";
        case AddressKind::Private: return "private";
        case AddressKind::LinkLocal: return "link-local";
        case AddressKind::Reserved: return "reserved";
    }
    return "reserved";
}

std::optional<AddressKind> LocalKindOfRoot(std::string_view rootUrl) {
    const auto address = ParseWebAddress(rootUrl);
    if (!address) return std::nullopt;
    std::string_view host = address->authority;
    if (const std::size_t at = host.rfind('@'); at != std::string_view::npos) host = host.substr(at + 1);
    if (!host.empty() && host.front() == '[') {
        // "[::1]:8080" becomes "[::1]"; a cut at the first ':' would land inside the address. If
        // "]" is absent, npos + 1 wraps to 0, the host becomes empty and the result is nothing.
        host = host.substr(0, host.find(']') + 1);
    } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    std::string lower;
    for (const char c : host)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "localhost" || lower == "localhost.") return AddressKind::Loopback;
    const auto kind = ClassifyIpAddress(host);
    if (!kind || *kind == AddressKind::Public || *kind == AddressKind::Reserved) return std::nullopt;
    return kind;
}

bool IsAddressAllowed(std::string_view ip, std::optional<AddressKind> allowedLocal) {
    const auto kind = ClassifyIpAddress(ip);
    if (!kind || *kind == AddressKind::Reserved) return false;
    // `kind` holds a value here, so an empty allowedLocal cannot equal it. Reserved was turned
    // away before this comparison and stays out even if allowedLocal names it.
    return *kind == AddressKind::Public || kind == allowedLocal;
}

std::string EscapeUrlValue(std::string_view value) {
    // A length of 0 would make libcurl measure the text itself.
    if (value.empty()) return {};
    // "a/b c" becomes "a%2Fb%20c". libcurl allocates the result, so it is copied and then released
    // with curl_free.
    char* escaped = curl_easy_escape(nullptr, value.data(), static_cast<int>(value.size()));
    if (escaped == nullptr) return {};
    std::string out(escaped);
    curl_free(escaped);
    return out;
}

}  // namespace orbrail
