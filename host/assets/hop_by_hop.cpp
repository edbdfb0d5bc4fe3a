/*
 * Strips hop-by-hop headers from a header list: the nine fixed names, plus any name listed in a
 * Connection header's comma-separated value. Names are matched after trimming blanks and lowering
 * ASCII letters. The headers that are kept stay in their original order and spelling.
 */
#include "assets/hop_by_hop.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "common/text.h"

namespace keldran::assets {

namespace {

constexpr std::array<std::string_view, 9> kHopByHop{
    "connection", "keep-alive",        "proxy-connection", "proxy-authenticate", "proxy-authorization", "te",
    "trailer",    "transfer-encoding", "upgrade"};

// Header names and Connection tokens, trimmed of the blanks HTTP allows around them.
std::string lowerTrimmed(std::string_view text) {
  auto first = text.find_first_not_of(" \t");
  auto last = text.find_last_not_of(" \t");
  return common::asciiLower(first == std::string_view::npos ? std::string_view()
                                                            : text.substr(first, last - first + 1));
}

std::vector<std::string> namedByConnection(const shell::HttpHeaders& headers) {
  std::vector<std::string> names;
  for (const auto& [key, value] : headers) {
    if (lowerTrimmed(key) != "connection") continue;
    std::string_view rest = value;
    while (!rest.empty()) {
      auto comma = rest.find(',');
      names.push_back(lowerTrimmed(rest.substr(0, comma)));
      // A value of "keep-alive, X-Trace" adds "keep-alive" and "x-trace", so an X-Trace header is
      // dropped too.
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return names;
}

}  // namespace

shell::HttpHeaders withoutHopByHop(const shell::HttpHeaders& headers) {
  auto extra = namedByConnection(headers);
  shell::HttpHeaders kept;
  for (const auto& header : headers) {
    auto name = lowerTrimmed(header.first);
    // The Connection header itself is removed by the fixed list.
    bool hop = std::ranges::find(kHopByHop, name) != kHopByHop.end() || std::ranges::find(extra, name) != extra.end();
    if (!hop) kept.push_back(header);
  }
  return kept;
}

}  // namespace keldran::assets
