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

}  // namespace

std::optional<std::string> postgresqlConnectString(const std::string& url) {
  const auto scheme = url.find("://");
  if (scheme == std::string::npos) return std::nullopt;
  std::string rest = url.substr(scheme + 3);
  std::string query;
  if (const auto question = rest.find('?'); question != std::string::npos) {
    query = rest.substr(question + 1);
    rest.erase(question);
  }
  std::string database;
  if (const auto slash = rest.find('/'); slash != std::string::npos) {
    database = rest.substr(slash + 1);
    rest.erase(slash);
  }
  std::string user, password;
  if (const auto at = rest.rfind('@'); at != std::string::npos) {
    const std::string credentials = rest.substr(0, at);
    rest.erase(0, at + 1);
    const auto colon = credentials.find(':');
    user = credentials.substr(0, colon);
    if (colon != std::string::npos) password = credentials.substr(colon + 1);
  }
  std::string host = rest, port;
  if (!host.empty() && host.front() == '[') {
    const auto close = host.find(']');
    if (close == std::string::npos) return std::nullopt;
    if (close + 1 < host.size() && host[close + 1] == ':') port = host.substr(close + 2);
    host = host.substr(1, close - 1);
  } else if (const auto colon = host.rfind(':'); colon != std::string::npos) {
    port = host.substr(colon + 1);
    host.erase(colon);
  }
  std::string out;
  for (auto [key, value] : std::vector<std::pair<std::string, std::string>>{
           {"host", host}, {"port", port}, {"dbname", database}, {"user", user}, {"password", password}}) {
    auto text = percentDecode(value, false);
    if (!text) return std::nullopt;
    addKeyword(out, key, *text);
  }
  std::size_t start = 0;
  while (start < query.size()) {
    const auto amp = std::min(query.find('&', start), query.size());
    const std::string pair = query.substr(start, amp - start);
    const auto eq = pair.find('=');
    auto key = percentDecode(pair.substr(0, eq), false);
    auto value = percentDecode(eq == std::string::npos ? "" : pair.substr(eq + 1), false);
    if (!key || !value || key->empty()) return std::nullopt;
    addKeyword(out, *key, *value);
    start = amp + 1;
  }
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
