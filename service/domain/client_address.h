#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldran {

// An IP address range: "10.0.0.0/8", "fd00::/8", or one address ("192.0.2.7").
struct AddressRange {
  std::array<std::uint8_t, 16> bytes{};  // IPv4 in the first 4
  bool isV4 = false;
  int prefixBits = 0;
};

// Nothing for text that is not an address or a range of one.
std::optional<AddressRange> parseAddressRange(std::string_view text);

// True when `address` (IPv4, IPv6, or IPv4 written as IPv6 "::ffff:a.b.c.d") lies in one of `ranges`.
bool isInRanges(std::string_view address, const std::vector<AddressRange>& ranges);

// The address of the client behind a request. Only a peer among the trusted
// proxies is believed about whom it forwards: then the X-Forwarded-For list
// (`forwardedFor`, its headers joined by commas) is read from the right, past
// every trusted proxy, to the first address that is not one. Anything else,
// including a list that is not addresses, leaves the nearest trusted hop.
std::string clientAddress(const std::string& peer, const std::optional<std::string>& forwardedFor,
                          const std::vector<AddressRange>& trustedProxies);

}  // namespace keldran
