/*
 * Runs one HTTP GET through libcurl's easy interface and hands the reply to a ResponseReader. Each
 * call to get makes its own handle and a stack Transfer that the header, write and progress
 * callbacks share: onHeader keeps the latest status line, the first onWrite delivers the head, and
 * the body is passed on in pieces of at most kChunkSize. A reader error is stored in the Transfer
 * and the callback returns 0 so curl aborts; get then returns that error ahead of curl's own code.
 * Cancellation is checked before the transfer starts, on every write and on every progress tick.
 */
#include "http_client.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "common/curl_handle.h"
#include "status_text.h"

namespace keldran::http {
namespace {

using common::CurlPtr;
using common::Error;

// Redirect hops followed before curl gives up with an error.
constexpr long kMaxRedirects = 10;

// curl_global_init must run once per process before any handle is made. If it throws,
// std::call_once leaves the flag unset, so the next Client construction tries again.
void initialiseCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      throw std::runtime_error("http: libcurl cannot be initialised");
    }
  });
}

// The state of one transfer, shared with libcurl's callbacks.
struct Transfer {
  CURL* handle = nullptr;
  const Context* context = nullptr;
  ResponseReader* reader = nullptr;
  // Overwritten by every "HTTP/" header line, so after redirects it holds the final reply's status
  // line.
  std::string statusLine;
  bool headDelivered = false;
  std::optional<Error> readerError;

  // Reads the code and declared length from curl when the first body bytes arrive, or after the
  // transfer for a reply without a body; curl reports -1 when no length is known. Without a parsed
  // status line it builds one from the code, as in "503 Service Unavailable".
  bool deliverHead() {
    headDelivered = true;
    ResponseHead head;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &head.status);
    curl_off_t length = -1;
    curl_easy_getinfo(handle, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    head.contentLength = length;
    head.statusLine = statusLine.empty() ? std::to_string(head.status) + " " + statusText(head.status) : statusLine;
    if (auto accepted = reader->onHead(head); !accepted) {
      readerError = accepted.error();
      return false;
    }
    return true;
  }

  // curl may hand over more than kChunkSize at once, so the loop splits it to keep the reader's
  // contract: 80 KiB arrives as 32 KiB, 32 KiB and 16 KiB pieces.
  bool deliverBody(std::span<const std::byte> bytes) {
    while (!bytes.empty()) {
      const auto piece = bytes.first(std::min(bytes.size(), Client::kChunkSize));
      if (auto written = reader->onBody(piece); !written) {
        readerError = written.error();
        return false;
      }
      bytes = bytes.subspan(piece.size());
    }
    return true;
  }
};

// "HTTP/1.1 404 Not Found" gives "404 Not Found"; an HTTP/2 line without a reason gets
// the standard one.
std::string statusLineOf(std::string_view line) {
  while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) {
    line.remove_suffix(1);
  }
  const auto space = line.find(' ');
  if (space == std::string_view::npos) {
    return {};
  }
  std::string status(line.substr(space + 1));
  while (!status.empty() && status.back() == ' ') {
    status.pop_back();
  }
  if (status.find(' ') == std::string::npos) {
    if (const auto reason = statusText(std::atol(status.c_str())); !reason.empty()) {
      status += " " + reason;
    }
  }
  return status;
}

// Returning any count other than size * count would make curl abort, so every header line is
// accepted.
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer.statusLine = statusLineOf(line);
  }
  return size * count;
}

// Returning 0 instead of size * count makes curl end the transfer with a write error. get then
// reports either the stored reader error or, through transferError, the cancellation.
size_t onWrite(char* data, size_t size, size_t count, void* user) {
  auto& transfer = *static_cast<Transfer*>(user);
  if (transfer.context->cancelled()) {
    return 0;
  }
  if (!transfer.headDelivered && !transfer.deliverHead()) {
    return 0;
  }
  const auto bytes = std::as_bytes(std::span(data, size * count));
  return transfer.deliverBody(bytes) ? size * count : 0;
}

// A nonzero result aborts the transfer. This lets cancellation take effect while no body data
// flows, for example during connecting or a stalled read.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Transfer*>(user)->context->cancelled() ? 1 : 0;
}

// Cancellation is checked first, so whatever code an abort produced reads as "request cancelled".
// curl's detail text is appended only when curl filled the error buffer.
Error transferError(const std::string& url, CURLcode code, const char* detail, const Context& context) {
  std::string message = "http: GET " + url + ": ";
  if (context.cancelled()) {
    return Error(message + "request cancelled");
  }
  message += curl_easy_strerror(code);
  if (detail[0] != '\0') {
    message += std::string(" (") + detail + ")";
  }
  return Error(message);
}

// NOSIGNAL keeps curl from using signals for its timeouts, which is needed when requests run on
// several threads. NOPROGRESS must be 0, or the progress callback is never called.
void configure(CURL* handle, const std::string& url, std::chrono::milliseconds timeout, Transfer& transfer,
               char* errorBuffer) {
  curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
  curl_easy_setopt(handle, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(handle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout.count()));
  curl_easy_setopt(handle, CURLOPT_BUFFERSIZE, static_cast<long>(Client::kChunkSize));
  curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, onWrite);
  curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, onProgress);
  curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
}

}  // namespace

Client::Client(ClientOptions options) : options_(options) { initialiseCurlOnce(); }

Status Client::get(const Context& context, const std::string& url, ResponseReader& reader) const {
  CurlPtr handle(curl_easy_init());
  if (!handle) {
    return Error("http: GET " + url + ": cannot create a request");
  }
  Transfer transfer;
  transfer.handle = handle.get();
  transfer.context = &context;
  transfer.reader = &reader;
  // Zeroed so that transferError's detail[0] check sees an empty text when curl wrote nothing. It
  // must outlive curl_easy_perform, because curl writes into it during the transfer.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  configure(handle.get(), url, options_.timeout, transfer, errorBuffer);
  if (context.cancelled()) {
    return Error("http: GET " + url + ": request cancelled");
  }
  const CURLcode code = curl_easy_perform(handle.get());
  // A rejection by the reader also makes perform fail with a write error, so the reader's own
  // error is checked first and returned unchanged.
  if (transfer.readerError) {
    return *transfer.readerError;
  }
  if (code != CURLE_OK) {
    return transferError(url, code, errorBuffer, context);
  }
  // A reply without a body never reaches onWrite, so the head is delivered here to keep the
  // once-per-reply promise. When onHead refuses it, readerError is set, so the dereference below
  // has a value.
  if (!transfer.headDelivered && !transfer.deliverHead()) {
    return *transfer.readerError;
  }
  return {};
}

}  // namespace keldran::http
