/*
 * Tests reading address ranges and choosing the client address of a request. parseAddressRange
 * turns text into a range, and isInRanges checks an address against a list of them. clientAddress
 * then combines the connecting peer, an optional forwarded-for header and the trusted ranges into
 * the client address each case expects.
 */
#include "domain/client_address.h"

#include <gtest/gtest.h>

namespace keldran {
namespace {

// value() is called on every parse, so a text that fails to parse stops the test instead of being
// dropped; use this helper only for valid ranges.
std::vector<AddressRange> ranges(std::initializer_list<const char*> texts) {
  std::vector<AddressRange> parsed;
  for (const char* text : texts) parsed.push_back(parseAddressRange(text).value());
  return parsed;
}

TEST(ClientAddressTest, ReadsAddressesAndRanges) {
  for (const char* valid : {"10.0.0.0/8", "192.0.2.7", "192.0.2.7/32", "0.0.0.0/0", "::1", "fd00::/8", "::/0"})
    EXPECT_TRUE(parseAddressRange(valid)) << valid;
  for (const char* invalid :
       {"", "10.0.0.0/33", "fd00::/129", "10.0.0/8", "10.0.0.0/", "10.0.0.0/x", "proxy.local", "1.2.3.4/-1"})
    EXPECT_FALSE(parseAddressRange(invalid)) << invalid;
  // A bare address without a prefix counts as a single host, so the very next address beside it is
  // outside the list.
  const auto proxies = ranges({"10.0.0.0/8", "fd00::/8", "192.0.2.7"});
  EXPECT_TRUE(isInRanges("10.200.3.4", proxies));
  EXPECT_TRUE(isInRanges("::ffff:10.1.1.1", proxies)) << "IPv4 written as IPv6";
  EXPECT_TRUE(isInRanges("fd12::5", proxies));
  EXPECT_TRUE(isInRanges("192.0.2.7", proxies));
  EXPECT_FALSE(isInRanges("192.0.2.8", proxies));
  EXPECT_FALSE(isInRanges("11.0.0.1", proxies));
  EXPECT_FALSE(isInRanges("fe80::1", proxies));
  EXPECT_FALSE(isInRanges("not an address", proxies));
}

TEST(ClientAddressTest, BelievesOnlyTrustedProxiesAboutWhomTheyForward) {
  const auto proxies = ranges({"10.0.0.0/8"});
  const struct {
    const char* peer;
    std::optional<std::string> forwardedFor;
    const char* client;
  } cases[] = {
      {"10.0.0.5", "203.0.113.9", "203.0.113.9"},
      {"10.0.0.5", "198.51.100.1, 203.0.113.9", "203.0.113.9"},
      {"10.0.0.5", "203.0.113.9, 10.0.0.6", "203.0.113.9"},
      {"10.0.0.5", " 203.0.113.9 ,10.0.0.6 ", "203.0.113.9"},
      {"10.0.0.5", "10.0.0.7, 10.0.0.6", "10.0.0.7"},
      {"10.0.0.5", "garbage, 10.0.0.6", "10.0.0.6"},
      {"10.0.0.5", "", "10.0.0.5"},
      {"10.0.0.5", std::nullopt, "10.0.0.5"},
      {"203.0.113.50", "1.2.3.4", "203.0.113.50"},
      {"::ffff:10.0.0.5", "2001:db8::1", "2001:db8::1"},
  };
  // The cases expect the header to be walked from its right end. Trusted entries are passed over
  // and the first untrusted entry is the client. When every entry is trusted, or an unreadable
  // entry is met, the last entry read wins. An empty or absent header, or an untrusted peer,
  // leaves the peer itself.
  for (const auto& c : cases)
    EXPECT_EQ(clientAddress(c.peer, c.forwardedFor, proxies), c.client)
        << c.peer << " " << c.forwardedFor.value_or("-");
  EXPECT_EQ(clientAddress("10.0.0.5", "203.0.113.9", {}), "10.0.0.5") << "no trusted proxies: forwarding is ignored";
}

}  // namespace
}  // namespace keldran
