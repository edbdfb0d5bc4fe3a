/*
 * Serves the app scheme for WebKit by packing each request into a PendingRequest. That
 * PendingRequest holds references to WebKit's request and its body stream, plus the copied method,
 * path, query and headers. A heap-boxed Job on a four-thread GLib pool reads the body and calls
 * the shared asset handler. The job then queues a main-thread task that builds the WebKit response
 * from the reply. The job and the task share the PendingRequest through shared_ptr copies, so it
 * lives until the response is finished.
 */
#include "shell/gtk/scheme_handler.h"

#include <functional>

#include "shell/gtk/compat.h"
#include "shell/gtk/handles.h"
#include "shell/gtk/main_thread.h"

namespace keldran::shell::gtk {

namespace {

constexpr int kWorkerThreads = 4;

using Job = std::function<void()>;

// A request on its way through a worker; it is finished on the main thread.
struct PendingRequest {
  // A held reference keeps WebKit's request alive until finish runs on the main thread.
  GObjectPtr<WebKitURISchemeRequest> request;
  // Empty when the request has no body; readAll then yields an empty string.
  GObjectPtr<GInputStream> body;
  AssetRequest assetRequest;
};

struct PathAndQuery {
  std::string path = "/";
  std::string query;
};

// Keeps the percent-encoding as the page sent it.
PathAndQuery splitUri(const char* uri) {
  PathAndQuery parts;
  // G_URI_FLAGS_ENCODED keeps escapes such as %20 as sent. A URI that fails to parse gives path
  // "/" and no query.
  GUriPtr parsed(g_uri_parse(uri, G_URI_FLAGS_ENCODED, nullptr));
  if (!parsed) return parts;
  const char* path = g_uri_get_path(parsed.get());
  if (path != nullptr && *path != '\0') parts.path = path;
  if (const char* query = g_uri_get_query(parsed.get())) parts.query = query;
  return parts;
}

std::string readAll(GInputStream* stream) {
  std::string body;
  if (stream == nullptr) return body;
  char buffer[16384];
  gssize count;
  // The loop stops at end of stream (0) or on an error (-1); on an error the bytes read so far are
  // kept.
  while ((count = g_input_stream_read(stream, buffer, sizeof buffer, nullptr, nullptr)) > 0) {
    body.append(buffer, static_cast<std::size_t>(count));
  }
  return body;
}

// Moves the string onto the heap and gives its buffer to GBytes without copying. The free function
// deletes the string when the last GBytes reference drops.
GBytesPtr bytesOf(std::string text) {
  auto owned = std::make_unique<std::string>(std::move(text));
  // data and size are read before owned.release(), because argument evaluation order within the
  // call is unspecified.
  auto* data = owned->data();
  auto size = owned->size();
  auto release = [](gpointer text) { std::unique_ptr<std::string>(static_cast<std::string*>(text)); };
  return GBytesPtr(g_bytes_new_with_free_func(data, size, release, owned.release()));
}

void finish(WebKitURISchemeRequest* request, AssetResponse reply) {
  // The size is taken before the body is moved out into the bytes.
  auto size = static_cast<gint64>(reply.body.size());
  auto bytes = bytesOf(std::move(reply.body));
  // The stream takes its own reference to the bytes, which keeps the data alive after the local
  // handle goes away.
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes.get()));
  GObjectPtr<WebKitURISchemeResponse> response(webkit_uri_scheme_response_new(stream.get(), size));
  webkit_uri_scheme_response_set_status(response.get(), static_cast<guint>(reply.status), nullptr);
  // The page only sees the headers set below; the content type alone stays invisible to it.
  if (auto type = findHeader(reply.headers, "Content-Type")) {
    webkit_uri_scheme_response_set_content_type(response.get(), type->c_str());
  }
  SoupHeadersPtr headers(soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE));
  for (const auto& [name, value] : reply.headers) {
    soup_message_headers_append(headers.get(), name.c_str(), value.c_str());
  }
  // The response takes ownership of the header list, so the handle lets go of it.
  webkit_uri_scheme_response_set_http_headers(response.get(), headers.release());
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

}  // namespace

// handler_ is shared so jobs can hold a copy of their own. The pool's free function deletes Job
// boxes still queued when the pool is freed. FALSE makes the pool non-exclusive.
SchemeHandler::SchemeHandler(AssetHandler handler)
    : handler_(std::make_shared<const AssetHandler>(std::move(handler))),
      workers_(g_thread_pool_new_full([](gpointer job, gpointer) { (*static_cast<Job*>(job))(); }, nullptr,
                                      [](gpointer job) { std::unique_ptr<Job>(static_cast<Job*>(job)); },
                                      kWorkerThreads, FALSE, nullptr)) {}

// Requests still queued are dropped and running ones are not waited for: they hold the
// handler themselves.
SchemeHandler::~SchemeHandler() { g_thread_pool_free(workers_, TRUE, FALSE); }

void SchemeHandler::registerOn(WebKitWebContext* context, const char* scheme) {
  // this is passed with no destroy notify, so the handler must outlive the context's use of the
  // scheme.
  webkit_web_context_register_uri_scheme(
      context, scheme,
      [](WebKitURISchemeRequest* request, gpointer self) { static_cast<SchemeHandler*>(self)->accept(request); }, this,
      nullptr);
}

void SchemeHandler::accept(WebKitURISchemeRequest* request) {
  auto parts = splitUri(webkit_uri_scheme_request_get_uri(request));
  AssetRequest assetRequest{
      .method = webkit_uri_scheme_request_get_http_method(request),
      .path = std::move(parts.path),
      .query = std::move(parts.query),
      .headers = compat::requestHeaders(request),
      .body = {},
  };
  GInputStream* body = compat::requestBody(request);
  // The request is retained so it outlives this callback; the body stream is retained only when
  // present.
  auto pending = std::make_shared<PendingRequest>(PendingRequest{
      retain(request), body != nullptr ? retain(body) : GObjectPtr<GInputStream>(), std::move(assetRequest)});
  // The job captures its own handler copy and the shared PendingRequest, so it does not touch this
  // object.
  auto job = std::make_unique<Job>([handler = handler_, pending] {
    pending->assetRequest.body = readAll(pending->body.get());
    // Boxing the reply lets the non-mutable lambda below move the body out instead of copying a
    // const capture.
    auto reply = std::make_shared<AssetResponse>((*handler)(pending->assetRequest));
    // The pending copy keeps the request alive until finish runs on the main thread.
    runOnMainThread([pending, reply] { finish(pending->request.get(), std::move(*reply)); });
  });
  // The pool now owns the Job box.
  g_thread_pool_push(workers_, job.release(), nullptr);
}

}  // namespace keldran::shell::gtk
