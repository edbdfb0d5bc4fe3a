/*
 * Works out which IP address a request came from. Text is parsed into an AddressRange of raw bytes
 * plus a prefix length, with IPv4-mapped IPv6 folded to IPv4 so that both spellings match the same
 * ranges. Ranges are tested bit by bit over the prefix. clientAddress checks the peer against the
 * trusted proxies before it reads X-Forwarded-For from the right.
 */
#include "domain/client_address.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

#include "common/text.h"
#include "domain/text.h"

namespace keldran {
namespace {

// The address as bytes, an IPv4-mapped IPv6 address as IPv4.
std::optional<AddressRange> parseAddress(std::string_view text) {
  const std::string address(text);
  AddressRange parsed;
  in_addr v4{};
  in6_addr v6{};
  if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
    std::memcpy(parsed.bytes.data(), &v4, 4);
    parsed.isV4 = true;
    parsed.prefixBits = 32;
    return parsed;
  }
  if (inet_pton(AF_INET6, address.c_str(), &v6) != 1) return std::nullopt;
  // The first 12 bytes of an IPv4-mapped IPv6 address are ten zeros then two 0xff; the IPv4
  // address is the last four bytes.
  static constexpr std::uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
  if (std::memcmp(&v6, kMapped, 12) == 0) {
    std::memcpy(parsed.bytes.data(), reinterpret_cast<const std::uint8_t*>(&v6) + 12, 4);
    parsed.isV4 = true;
    parsed.prefixBits = 32;
    return parsed;
  }
  std::memcpy(parsed.bytes.data(), &v6, 16);
  parsed.prefixBits = 128;
  return parsed;
}

bool contains(const AddressRange& range, const AddressRange& address) {
  if (range.isV4 != address.isV4) return false;
  int bits = range.prefixBits;
  // Whole bytes are compared under 0xff and a last partial byte under its top bits: a /12 checks
  // byte 0 fully, then byte 1 under 0xf0. A prefix of 0 matches every address of the same family.
  for (std::size_t i = 0; bits > 0; ++i, bits -= 8) {
    const std::uint8_t mask = bits >= 8 ? 0xff : static_cast<std::uint8_t>(0xff << (8 - bits));
    if ((range.bytes[i] & mask) != (address.bytes[i] & mask)) return false;
  }
  return true;
}

bool isTrusted(const std::optional<AddressRange>& address, const std::vector<AddressRange>& ranges) {
  if (!address) return false;
  for (const AddressRange& range : ranges)
    if (contains(range, *address)) return true;
  return false;
}

}  // namespace

std::optional<AddressRange> parseAddressRange(std::string_view text) {
  const auto slash = text.find('/');
  auto range = parseAddress(text.substr(0, slash));
  // Without a slash, the range keeps the single-address prefix of 32 or 128 that parseAddress set.
  if (!range || slash == std::string_view::npos) return range;
  const std::string_view bits = text.substr(slash + 1);
  int prefix = -1;
  const auto [end, error] = std::from_chars(bits.data(), bits.data() + bits.size(), prefix);
  if (bits.empty() || error != std::errc() || end != bits.data() + bits.size() || prefix < 0 ||
      prefix > (range->isV4 ? 32 : 128))
    return std::nullopt;
  range->prefixBits = prefix;
  return range;
}

bool isInRanges(std::string_view address, const std::vector<AddressRange>& ranges) {
  return isTrusted(parseAddress(address), ranges);
}

std::string clientAddress(const std::string& peer, const std::optional<std::string>& forwardedFor,
                          const std::vector<AddressRange>& trustedProxies) {
  if (!forwardedFor || !isInRanges(peer, trustedProxies)) return peer;
  std::string client = peer;
  std::string_view rest = *forwardedFor;
  while (!rest.empty()) {
    const auto comma = rest.rfind(',');
    const std::string hop(common::trimSpace(comma == std::string_view::npos ? rest : rest.substr(comma + 1)));
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(0, comma);
    const auto address = parseAddress(hop);
    // An entry that is not an address stops the walk and keeps the last hop taken, or the peer.
    if (!address) break;
    client = hop;
    if (!isTrusted(address, trustedProxies)) break;
  }
  return client;
}

}  // namespace keldran
