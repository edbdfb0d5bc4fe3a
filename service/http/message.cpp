/*
 * Implements header and query lookups on requests and the builders for JSON, streamed and empty
 * responses. Header names compare case-insensitively both when reading a request header and when
 * setHeader replaces one, so setHeader leaves a response one entry per name.
 */
#include "http/message.h"

#include <strings.h>
#include <unistd.h>

#include "domain/text.h"

namespace keldran::http {
namespace {

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

std::optional<std::string> Request::header(std::string_view name) const {
  for (const auto& [headerName, value] : headers)
    if (sameName(headerName, name)) return value;
  return std::nullopt;
}

std::optional<std::string> Request::queryValue(std::string_view key) const {
  std::string_view rest = query;
  while (!rest.empty()) {
    const auto amp = rest.find('&');
    const std::string_view pair = rest.substr(0, amp);
    // Pairs are split on '&'; the last pair has none after it, so `rest` becomes empty and the
    // loop ends.
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    const auto eq = pair.find('=');
    const auto name = percentDecode(pair.substr(0, eq), true);
    // A name that fails to decode is skipped; the first pair whose name matches wins.
    if (!name || *name != key) continue;
    // A key with no '=' ("?flag") gives an empty value, apart from a missing key's nullopt.
    if (eq == std::string_view::npos) return std::string();
    return percentDecode(pair.substr(eq + 1), true);
  }
  return std::nullopt;
}

// The descriptor is closed when the object goes, tying it to the last shared owner.
OpenFile::~OpenFile() { ::close(fd_); }

Response Response::json(int status, const nlohmann::json& value) {
  // Bad UTF-8 in any string is written as U+FFFD instead of making dump throw.
  return jsonText(status, value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
}

Response Response::jsonText(int status, std::string body) {
  Response response;
  response.status = status;
  response.body = std::move(body);
  response.setHeader("Content-Type", "application/json; charset=utf-8");
  return response;
}

Response Response::jsonStream(BodyStream stream) {
  Response response;
  response.stream = std::move(stream);
  response.setHeader("Content-Type", "application/json; charset=utf-8");
  return response;
}

Response Response::noContent() {
  Response response;
  response.status = 204;
  return response;
}

void Response::setHeader(std::string name, std::string value) {
  for (auto& [headerName, headerValue] : headers) {
    if (sameName(headerName, name)) {
      headerValue = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

}  // namespace keldran::http
