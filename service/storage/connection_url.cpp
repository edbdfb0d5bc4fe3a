#include "storage/connection_url.h"

#include <vector>

#include "domain/text.h"

namespace keldran::storage {
namespace {

std::string quoted(const std::string& value) {
  std::string result = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') result += '\\';
    result += c;
  }
  return result + "'";
}

void addKeyword(std::string& out, const std::string& key, const std::string& value) {
  if (value.empty()) return;
  if (!out.empty()) out += ' ';
  out += key + "=" + quoted(value);
}

// Moves the part after `separator` out of `text` (nothing when absent).
std::string takeAfter(std::string& text, char separator, bool last = false) {
  const auto at = last ? text.rfind(separator) : text.find(separator);
  if (at == std::string::npos) return {};
  std::string tail = text.substr(at + 1);
  text.erase(at);
  return tail;
}

// Splits "host:port" or "[v6]:port"; false for a broken bracket.
bool splitHostPort(std::string& host, std::string& port) {
  if (host.empty() || host.front() != '[') {
    port = takeAfter(host, ':', true);
    return true;
  }
  const auto close = host.find(']');
  if (close == std::string::npos) return false;
  if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
  host = host.substr(1, close - 1);
  return true;
}

// Adds every key=value of a URL query; false for a broken one.
bool addQueryKeywords(std::string& out, const std::string& query) {
  std::size_t start = 0;
  while (start < query.size()) {
    const auto amp = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, amp - start);
    const auto eq = pair.find('=');
    auto key = percentDecode(pair.substr(0, eq), false);
    auto value = percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1), false);
    if (!key || !value || key->empty()) return false;
    addKeyword(out, *key, *value);
    start = amp + 1;
  }
  return true;
}

}  // namespace

std::optional<std::string> postgresqlConnectString(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  std::string rest = url.substr(scheme + 3);
  const std::string query = takeAfter(rest, '?');
  const std::string database = takeAfter(rest, '/');
  std::string user, password;
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    user = rest.substr(0, at);
    rest.erase(0, at + 1);
    password = takeAfter(user, ':');
  }
  std::string host = rest, port;
  if (!splitHostPort(host, port)) return std::nullopt;
  std::string out;
  for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"host", host}, {"port", port}, {"dbname", database}, {"user", user}, {"password", password}}) {
    auto text = percentDecode(value, false);
    if (!text) return std::nullopt;
    addKeyword(out, key, *text);
  }
  if (!addQueryKeywords(out, query)) return std::nullopt;
  return out;
}

std::string withoutPassword(const std::string& url) {
  const auto scheme = url.find("://");
  const auto at = url.rfind('@');
  if (scheme == std::string::npos || at == std::string::npos || at < scheme) return url;
  const auto colon = url.find(':', scheme + 3);
  if (colon == std::string::npos || colon > at) return url;
  return url.substr(0, colon + 1) + "***" + url.substr(at);
}

}  // namespace keldran::storage
