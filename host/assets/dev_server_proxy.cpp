/*
 * Forwards page asset requests to a development server through libcurl and turns each reply into
 * an AssetResponse. devServerProxy checks the address once and captures the origin in the handler
 * it returns. Each call of that handler runs forward, which builds the URL and the header list,
 * sets the method and body, and lets two callbacks fill a single Reply. Hop-by-hop headers are
 * dropped in both directions, and each request gets its own easy handle, so handler calls share no
 * curl state.
 */
#include "assets/dev_server_proxy.h"

#include <memory>
#include <string>

#include "assets/hop_by_hop.h"
#include "common/curl_handle.h"
#include "common/text.h"

namespace keldran::assets {

namespace {

using common::CurlPtr;
using common::CurlSlistPtr;
using common::CurlUrlPtr;
using common::equalsIgnoringCase;

// Added by the proxy itself for the hop to the development server.
bool isSetPerHop(std::string_view name) {
  // These are dropped from the page's headers because curl writes its own Host from the URL and
  // its own Content-Length from the body size.
  return equalsIgnoringCase(name, "host") || equalsIgnoringCase(name, "content-length") ||
         equalsIgnoringCase(name, "expect");
}

// Both callbacks fill this response while curl_easy_perform runs; the status is set afterwards
// from CURLINFO_RESPONSE_CODE.
struct Reply {
  shell::AssetResponse response;
};

size_t collectBody(char* data, size_t size, size_t count, void* user) {
  static_cast<Reply*>(user)->response.body.append(data, size * count);
  // Returning the full byte count tells curl the data was taken; any other value makes curl abort
  // the transfer.
  return size * count;
}

// Each status line starts a new header block (interim 1xx replies come first).
size_t collectHeader(char* data, size_t size, size_t count, void* user) {
  auto& headers = static_cast<Reply*>(user)->response.headers;
  std::string_view line(data, size * count);
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  // After "HTTP/1.1 100 Continue" and then "HTTP/1.1 200 OK", only the headers that follow the 200
  // line are kept.
  if (line.starts_with("HTTP/")) {
    headers.clear();
  } else if (auto colon = line.find(':'); colon != std::string_view::npos) {
    auto value = line.substr(colon + 1);
    // When the value is empty or all blanks, find_first_not_of returns npos, and min clamps it so
    // the whole value is removed instead of going out of range.
    value.remove_prefix(std::min(value.find_first_not_of(" \t"), value.size()));
    headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

CurlSlistPtr requestHeaders(const shell::AssetRequest& request) {
  CurlSlistPtr list;
  for (const auto& [name, value] : withoutHopByHop(request.headers)) {
    if (isSetPerHop(name)) continue;
    // curl drops a header written as "Name:" with nothing after it, so an empty value is sent as
    // "Name;", which curl transmits as a header with an empty value.
    auto line = name + (value.empty() ? ";" : ": " + value);
    // Ownership of the list passes to curl_slist_append, and the head it returns goes back into
    // the handle.
    list.reset(curl_slist_append(list.release(), line.c_str()));
  }
  // No "Expect: 100-continue" round trip for bodies.
  list.reset(curl_slist_append(list.release(), "Expect:"));
  // A forwarded body would otherwise gain curl's form Content-Type the page never sent.
  if (!shell::findHeader(request.headers, "content-type")) {
    list.reset(curl_slist_append(list.release(), "Content-Type:"));
  }
  return list;
}

void setMethodAndBody(CURL* curl, const shell::AssetRequest& request) {
  if (request.method == "HEAD") {
    curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
  } else if (request.method != "GET" || !request.body.empty()) {
    // The size is set explicitly so that a body containing NUL bytes is sent whole instead of
    // being cut at the first NUL by strlen.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  }
}

shell::AssetResponse forward(const std::string& origin, const shell::AssetRequest& request) {
  CurlPtr curl(curl_easy_init());
  // Both failure paths in forward answer 502 with no headers and an empty body.
  if (!curl) return {502, {}, ""};
  auto url = origin + request.path + (request.query.empty() ? "" : "?" + request.query);
  auto headers = requestHeaders(request);
  Reply reply;
  curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, collectBody);
  curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &reply);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, collectHeader);
  curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &reply);
  // Keeps curl from using signals for its timeouts, which is needed when transfers run off the
  // main thread.
  curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT, 10L);
  // A server that accepts and then stays silent must not hold a request thread forever.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_LIMIT, 1L);
  // Together with the limit above, a transfer that moves less than 1 byte per second for 30
  // seconds is aborted, and the request answers 502.
  curl_easy_setopt(curl.get(), CURLOPT_LOW_SPEED_TIME, 30L);
  // Only http and https transfers are allowed, whatever scheme the URL names.
  curl_easy_setopt(curl.get(), CURLOPT_PROTOCOLS_STR, "http,https");
  setMethodAndBody(curl.get(), request);
  // Any transport failure, including the timeouts above, becomes 502.
  if (curl_easy_perform(curl.get()) != CURLE_OK) return {502, {}, ""};
  long status = 0;
  curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
  reply.response.status = static_cast<int>(status);
  // The body is handed over whole, so the server's framing headers no longer apply.
  auto headersBack = withoutHopByHop(reply.response.headers);
  std::erase_if(headersBack, [](const auto& header) { return equalsIgnoringCase(header.first, "content-length"); });
  reply.response.headers = std::move(headersBack);
  return std::move(reply.response);
}

// The address without trailing slashes when it is an http(s) URL, else empty.
std::string parseOrigin(std::string_view address) {
  CurlUrlPtr url(curl_url());
  std::string text(address);
  // Text that curl cannot parse as a URL yields the empty string, which devServerProxy treats as
  // an invalid address.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return {};
  char* scheme = nullptr;
  if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) return {};
  std::string schemeText(scheme);
  curl_free(scheme);
  if (schemeText != "http" && schemeText != "https") return {};
  while (text.ends_with('/')) text.pop_back();
  return text;
}

}  // namespace

shell::AssetHandler devServerProxy(std::string_view address) {
  auto origin = parseOrigin(address);
  // An invalid address is not reported at construction; instead, every request through the
  // returned handler answers 500.
  if (origin.empty()) {
    return [](const shell::AssetRequest&) {
      return shell::AssetResponse{500, {{"Content-Type", "text/plain; charset=utf-8"}}, "invalid dev server URL"};
    };
  }
  // The origin is copied into the closure, so the handler does not depend on `address` staying
  // alive.
  return [origin](const shell::AssetRequest& request) { return forward(origin, request); };
}

}  // namespace keldran::assets
