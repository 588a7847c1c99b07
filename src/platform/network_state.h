#pragma once

namespace orbrail {

// Whether the system has a network other than the loopback: an interface that is up and
// running and holds an IPv4 or IPv6 address.
bool IsNetworkReachable();

}  // namespace orbrail
