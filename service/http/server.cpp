#include "http/server.h"

#include <restinio/all.hpp>

#include <strings.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "http/problem.h"
#include "http/worker_pool.h"

namespace keldran::http {
namespace {

namespace asio = restinio::asio_ns;

// Requests over the pipeline's limits still get a problem reply (413, 414, 431).
// A body is never held beyond kMaxBodyBytes: a larger declared length is answered
// at once, and its bytes (up to kDiscardableBodyBytes) are read and dropped so the
// client can read the reply and keep its connection. The HTTP parser itself stops
// at 80 KiB of request line and headers together.
constexpr std::uint64_t kDiscardableBodyBytes = 16 * kMaxBodyBytes;
constexpr std::size_t kParserHeaderSectionBytes = 80 * 1024;
constexpr std::size_t kReadableHeaderCount = 2 * kMaxHeaderCount;
constexpr std::chrono::minutes kFileSendLimit{10};
// Past this the server library drops the connection; a long import must still get its reply.
constexpr std::chrono::seconds kHandlerTimeLimit{120};
// A streamed body goes out in chunks of about this size, one at a time: the next is
// made only once the last was written, so a slow client holds back its maker.
constexpr std::size_t kStreamChunkBytes = 256 * 1024;
// After a failed accept (out of files, say) the next try waits this long.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

// Marks a request whose body was refused for its size; a client cannot send a
// field of this name (blanks are not allowed in field names).
constexpr const char* kBodyRefusedField = "keldran body refused";
constexpr const char* kBodyRefusedClose = "close";
// Names the file a spooled body was kept in (see BodySpools).
constexpr const char* kBodyFileField = "keldran body file";

// The restore of a backup takes bodies far beyond what the server holds in memory:
// they go to a file as they arrive, and its handler reads them from there.
bool spoolsBody(const http_parser& parser, std::string_view target) {
  return parser.method == HTTP_POST && target.substr(0, target.find('?')) == "/api/v1/backup/restore";
}

// The files that spooled bodies are being written to, by the parser state of their
// connection. A connection that drops mid-body leaves its file until the next request
// parsed at that place, or the end of the server.
class BodySpools {
 public:
  void useFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }

  // False when no file could be made.
  bool start(const void* owner) {
    drop(owner);
    if (folder_.empty()) return false;
    std::string name = (folder_ / "body-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::lock_guard lock(mutex_);
    files_[owner] = Spool{fd, name, 0};
    return true;
  }
  bool active(const void* owner) {
    std::lock_guard lock(mutex_);
    return files_.count(owner) != 0;
  }
  // False when the write failed or the body grew past the limit.
  bool append(const void* owner, const char* data, std::size_t length) {
    std::lock_guard lock(mutex_);
    Spool& spool = files_.at(owner);
    spool.size += length;
    if (spool.size > kMaxSpooledBodyBytes) return false;
    while (length > 0) {
      const ssize_t written = ::write(spool.fd, data, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return false;
      data += written;
      length -= static_cast<std::size_t>(written);
    }
    return true;
  }
  // The file of a complete body, closed; it is the caller's to remove.
  std::optional<std::string> finish(const void* owner) {
    std::lock_guard lock(mutex_);
    const auto found = files_.find(owner);
    if (found == files_.end()) return std::nullopt;
    ::close(found->second.fd);
    std::string path = found->second.path;
    files_.erase(found);
    return path;
  }
  void drop(const void* owner) {
    if (auto path = finish(owner)) ::unlink(path->c_str());
  }

 private:
  struct Spool {
    int fd;
    std::string path;
    std::uint64_t size;
  };
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<const void*, Spool> files_;
};

BodySpools& bodySpools() {
  static BodySpools spools;
  return spools;
}

}  // namespace

// Receives the server library's reports; only the acceptor's failures and
// recoveries reach the service log, once per episode.
class ServerLogger {
 public:
  ServerLogger() = default;
  explicit ServerLogger(Logger* log) : log_(log) {}

  template <class Builder>
  void trace(Builder&&) const noexcept {}
  template <class Builder>
  void info(Builder&&) const noexcept {}
  template <class Builder>
  void warn(Builder&&) const noexcept {}
  template <class Builder>
  void error(Builder&&) const noexcept {}

  void acceptFailed(const std::string& reason) noexcept {
    if (!failing_.exchange(true) && log_) {
      try {
        log_->line("cannot accept connections: " + reason + "; retrying until it works again");
      } catch (...) {
      }
    }
  }
  void acceptWorks() noexcept {
    if (failing_.load(std::memory_order_relaxed) && failing_.exchange(false) && log_) {
      try {
        log_->line("accepting connections again");
      } catch (...) {
      }
    }
  }

 private:
  Logger* log_ = nullptr;
  std::atomic<bool> failing_{false};
};

struct ServerTraits : restinio::traits_t<restinio::asio_timer_manager_t, ServerLogger> {
  static constexpr bool use_connection_count_limiter = true;
};

namespace {

using ParserContext = restinio::impl::http_parser_ctx_t;

const http_parser_settings& libraryParserSettings() {
  static const http_parser_settings settings =
      restinio::impl::create_parser_settings<ServerTraits::http_methods_mapper_t>();
  return settings;
}

// The server library's parser callbacks, with every body held to kMaxBodyBytes except
// the restore's, which goes to a file as it arrives (the library holds a body whole).
const http_parser_settings& parserSettings() {
  static const http_parser_settings settings = [] {
    http_parser_settings own = libraryParserSettings();
    own.on_message_begin = [](http_parser* parser) {
      bodySpools().drop(parser->data);
      return 0;
    };
    own.on_headers_complete = [](http_parser* parser) {
      auto* context = static_cast<ParserContext*>(parser->data);
      const bool declared = parser->content_length != ULLONG_MAX;
      if (spoolsBody(*parser, context->m_header.request_target())) {
        if (declared && parser->content_length > kMaxSpooledBodyBytes) return -1;
        context->m_leading_headers_completed = true;
        return bodySpools().start(parser->data) ? 0 : -1;
      }
      if (declared && parser->content_length > kMaxBodyBytes) return -1;
      return libraryParserSettings().on_headers_complete(parser);
    };
    own.on_body = [](http_parser* parser, const char* at, std::size_t length) {
      if (bodySpools().active(parser->data)) return bodySpools().append(parser->data, at, length) ? 0 : -1;
      if (static_cast<ParserContext*>(parser->data)->m_body.size() + length > kMaxBodyBytes) return -1;
      return libraryParserSettings().on_body(parser, at, length);
    };
    own.on_message_complete = [](http_parser* parser) {
      const int result = libraryParserSettings().on_message_complete(parser);
      if (auto path = bodySpools().finish(parser->data))
        static_cast<ParserContext*>(parser->data)->m_header.set_field(kBodyFileField, *path);
      return result;
    };
    return own;
  }();
  return settings;
}

}  // namespace

}  // namespace keldran::http

// The server library stops accepting for good after one failed accept (EMFILE,
// ENFILE, ENOBUFS): its handler drops the error without asking for the next
// connection. This accept logs the failure and tries again after a pause.
template <>
void restinio::impl::acceptor_t<keldran::http::ServerTraits>::call_accept_now(std::size_t index) noexcept {
  m_acceptor.async_accept(
      this->socket(index).lowest_layer(),
      asio_ns::bind_executor(get_executor(), [index, ctx = this->shared_from_this()](const auto& ec) noexcept {
        if (!ec) {
          ctx->m_logger.acceptWorks();
          ctx->accept_current_connection(index, ec);
          return;
        }
        if (ec == asio_ns::error::operation_aborted || !ctx->m_acceptor.is_open()) return;
        ctx->m_logger.acceptFailed(ec.message());
        try {
          auto timer =
              std::make_shared<asio_ns::steady_timer>(ctx->m_acceptor.get_executor(), keldran::http::kAcceptRetryDelay);
          timer->async_wait(asio_ns::bind_executor(ctx->get_executor(),
                                                   [index, ctx, timer](const asio_ns::error_code& waitError) noexcept {
                                                     if (!waitError && ctx->m_acceptor.is_open())
                                                       ctx->call_accept_now(index);
                                                   }));
        } catch (...) {
          ctx->call_accept_now(index);  // no memory for a timer: try again at once
        }
      }));
}

// As the server library's own, except for a body over the size limit: instead of
// dropping the connection, the request goes to the handler marked as refused
// (it answers 413) and the rest of the body is read and dropped, never kept.
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::consume_data(const char* data, std::size_t length) {
  auto& parser = m_input.m_parser;
  const auto nparsed = http_parser_execute(&parser, &keldran::http::parserSettings(), data, length);
  m_input.m_buf.consumed_bytes(nparsed);

  if (HPE_OK != parser.http_errno && HPE_PAUSED != parser.http_errno) {
    const auto err = HTTP_PARSER_ERRNO(&parser);
    // The only reasons these two callbacks refuse are a body over the limit (a
    // declared length, or what arrived of a chunked one) and no memory for it.
    const bool bodyTooLarge = err == HPE_CB_headers_complete || err == HPE_CB_body;
    keldran::http::bodySpools().drop(&m_input.m_parser_ctx);
    if (!bodyTooLarge || m_input.m_connection_upgrade_stage != connection_upgrade_stage_t::none) {
      trigger_error_and_close([&] {
        return fmt::format("[connection:{}] parser error {}: {}", connection_id(), http_errno_name(err),
                           http_errno_description(err));
      });
      return;
    }
    // With a declared length the end of the body is known: drop exactly that
    // much and the connection stays usable. Otherwise (chunked, or more than
    // worth reading) the connection closes after the reply.
    const bool declared = err == HPE_CB_headers_complete && parser.content_length != ULLONG_MAX;
    const bool discard = declared && parser.content_length <= keldran::http::kDiscardableBodyBytes;
    std::uint64_t remaining = discard ? parser.content_length : 0;
    try {
      auto& context = m_input.m_parser_ctx;
      context.m_header.method(keldran::http::ServerTraits::http_methods_mapper_t::from_nodejs(parser.method));
      context.m_header.should_keep_alive(discard && http_should_keep_alive(&parser) != 0);
      context.m_header.set_field(keldran::http::kBodyRefusedField,
                                 discard ? "discard" : keldran::http::kBodyRefusedClose);
      const auto requestId = m_response_coordinator.register_new_request();
      guard_request_handling_operation();
      m_request_handler(std::make_shared<generic_request_t>(requestId, std::move(context.m_header), std::string{},
                                                            nullptr, shared_from_concrete<connection_base_t>(),
                                                            m_remote_endpoint, m_settings->extra_data_factory()));
    } catch (const std::exception& error) {
      trigger_error_and_close([&] { return fmt::format("[connection:{}] {}", connection_id(), error.what()); });
      return;
    }
    if (!discard) return;

    // The parser stops on the line feed that ends the headers; the body starts after it.
    if (m_input.m_buf.length() > 0) m_input.m_buf.consumed_bytes(1);
    // Body bytes already read count first; what follows them is the next request.
    const auto buffered = std::min<std::uint64_t>(remaining, m_input.m_buf.length());
    m_input.m_buf.consumed_bytes(static_cast<std::size_t>(buffered));
    remaining -= buffered;

    struct Discarder {
      connection_t* self;
      std::shared_ptr<tcp_connection_ctx_base_t> keepAlive;
      std::shared_ptr<std::array<char, 16 * 1024>> scratch;
      std::uint64_t remaining;

      void next() {
        if (remaining == 0) {
          self->m_input.m_read_operation_is_running = false;
          // While the reply is still due, writing it resumes reading (one request at a time).
          if (self->m_response_coordinator.is_able_to_get_more_messages()) self->wait_for_http_message();
          return;
        }
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(remaining, scratch->size()));
        self->m_socket.async_read_some(
            asio_ns::buffer(scratch->data(), size),
            asio_ns::bind_executor(self->get_executor(),
                                   [state = *this](const asio_ns::error_code& ec, std::size_t got) mutable noexcept {
                                     if (ec) {
                                       state.self->m_input.m_read_operation_is_running = false;
                                       if (!error_is_operation_aborted(ec)) state.self->close();
                                       return;
                                     }
                                     state.remaining -= got;
                                     restinio::utils::suppress_exceptions(
                                         state.self->m_logger, "discarding a refused body", [&] { state.next(); });
                                   }));
      }
    };
    m_input.m_read_operation_is_running = true;
    Discarder{this, shared_from_this(), std::make_shared<std::array<char, 16 * 1024>>(), remaining}.next();
    return;
  }

  if (m_input.m_parser_ctx.m_message_complete)
    on_request_message_complete();
  else
    consume_message();
}

namespace keldran::http {
namespace {

using RestinioServer = restinio::http_server_t<ServerTraits>;

Request toRequest(const restinio::request_t& source) {
  Request request;
  request.method = source.header().method().c_str();
  request.path = std::string(source.header().path());
  request.query = std::string(source.header().query());
  source.header().for_each_field([&](const restinio::http_header_field_t& field) {
    if (field.name() == kBodyRefusedField)
      request.bodyTooLarge = true;
    else if (field.name() == kBodyFileField)
      request.bodyFile = std::filesystem::path(field.value());
    else
      request.headers.emplace_back(field.name(), field.value());
  });
  request.body = source.body();
  request.clientAddress = source.remote_endpoint().address().to_string();
  return request;
}

// Every X-Forwarded-For header of the request, joined as one list.
std::optional<std::string> forwardedFor(const Request& request) {
  std::optional<std::string> joined;
  for (const auto& [name, value] : request.headers) {
    if (strcasecmp(name.c_str(), "X-Forwarded-For") != 0) continue;
    joined = joined ? *joined + "," + value : value;
  }
  return joined;
}

// Removes a spooled body's file once its request is done.
struct RemovedAfter {
  explicit RemovedAfter(const std::optional<std::filesystem::path>& file) : file_(file) {}
  ~RemovedAfter() {
    if (file_) ::unlink(file_->c_str());
  }
  RemovedAfter(const RemovedAfter&) = delete;
  RemovedAfter& operator=(const RemovedAfter&) = delete;

 private:
  std::optional<std::filesystem::path> file_;
};

// True when the connection must close after the reply (a refused body that was not read).
bool closesAfterReply(const restinio::request_t& source) {
  return source.header().get_field_or(kBodyRefusedField, "") == kBodyRefusedClose;
}

}  // namespace

struct HttpServer::Impl {
  Impl(ServerConfig serverConfig, const Pipeline& requestPipeline, Logger& logger)
      : config(std::move(serverConfig)),
        pipeline(requestPipeline),
        log(logger),
        readers(config.readThreads),
        workers(config.workerThreads),
        passwordWorkers(config.passwordThreads) {}

  restinio::request_handling_status_t accept(restinio::request_handle_t request) {
    ++inFlight;
    const auto method = request->header().method();
    if (hashesPassword(request->header().path())) {
      passwordWorkers.post([this, request] { process(request); });
    } else if (method == restinio::http_method_get() || method == restinio::http_method_head() ||
               method == restinio::http_method_options()) {
      readers.post([this, request] { process(request); });
    } else {
      workers.post([this, request] { process(request); });
    }
    return restinio::request_accepted();
  }

  void process(const restinio::request_handle_t& source) {
    const auto started = std::chrono::steady_clock::now();
    Request request = toRequest(*source);
    const RemovedAfter bodyFile(request.bodyFile);
    request.clientAddress = clientAddress(request.clientAddress, forwardedFor(request), config.trustedProxies);
    Response response = pipeline.handle(request);
    if (response.stream) {
      streamReply(source, request, response, started);
      return;
    }
    logRequest(request, response.status, started);
    reply(source, response);
  }

  // Logged before the reply goes out: once the last reply is written, shutdown may end the process.
  void logRequest(const Request& request, int status, std::chrono::steady_clock::time_point started) {
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1f", elapsed.count());
    log.line(request.method + " " + request.path + " " + std::to_string(status) + " " + duration + " ms");
  }

  // Sends a body made while it is sent, chunk after chunk. A maker that fails before
  // its first chunk went out gets the problem reply instead; one that fails later
  // leaves the body cut short and the connection closed.
  void streamReply(const restinio::request_handle_t& source, const Request& request, Response& response,
                   std::chrono::steady_clock::time_point started) {
    ChunkedSink sink(*this, source, response);
    try {
      response.stream(sink);
      sink.finish();
      logRequest(request, response.status, started);
      sink.done(false);
      return;
    } catch (const StreamClosed&) {
      log.line("error: " + request.method + " " + request.path + ": the client left before the reply ended");
    } catch (const std::exception& error) {
      log.line("error: " + request.method + " " + request.path + ": " + error.what());
    }
    if (!sink.started()) {
      Response problem = internalErrorResponse();
      for (const auto& [name, value] : response.headers)
        if (name.rfind("Access-Control-", 0) == 0 || name == "Vary") problem.setHeader(name, value);
      logRequest(request, problem.status, started);
      reply(source, problem);
      return;
    }
    logRequest(request, response.status, started);
    sink.done(true);
  }

  // Gathers a streamed body into chunks and sends each once the one before was written.
  class ChunkedSink final : public BodySink {
   public:
    ChunkedSink(Impl& server, const restinio::request_handle_t& source, const Response& response)
        : server_(server), source_(source), response_(response) {}

    void write(std::string_view piece) override {
      pending_.append(piece);
      if (pending_.size() >= kStreamChunkBytes) flush();
    }
    void finish() {
      if (!pending_.empty()) flush();
    }
    bool started() const { return builder_.has_value(); }
    // Ends the reply; a cut-short one closes the connection (its end never went out).
    void done(bool cutShort) {
      if (!builder_) begin();
      if (cutShort || server_.draining || closesAfterReply(*source_)) builder_->connection_close();
      builder_->done([&server = server_](const asio::error_code&) { server.finishOne(); });
    }

   private:
    void begin() {
      builder_.emplace(source_->create_response<restinio::chunked_output_t>(restinio::http_status_line_t{
          restinio::http_status_code_t{static_cast<std::uint16_t>(response_.status)}, reasonPhrase(response_.status)}));
      for (const auto& [name, value] : response_.headers) builder_->append_header(name, value);
    }

    void flush() {
      if (!builder_) begin();
      builder_->append_chunk(std::exchange(pending_, std::string()));
      auto written = std::make_shared<std::promise<asio::error_code>>();
      auto outcome = written->get_future();
      builder_->flush([written](const asio::error_code& error) { written->set_value(error); });
      if (outcome.get()) throw StreamClosed();
      pending_.reserve(kStreamChunkBytes);
    }

    Impl& server_;
    const restinio::request_handle_t& source_;
    const Response& response_;
    std::optional<restinio::response_builder_t<restinio::chunked_output_t>> builder_;
    std::string pending_;
  };

  void reply(const restinio::request_handle_t& source, Response& response) {
    if (response.file) {
      try {
        // Release files may be large and links slow: allow more than the default write time.
        auto file = restinio::sendfile(response.file->c_str()).timelimit(kFileSendLimit);
        send(source, response, [&](auto& builder) { builder.set_body(std::move(file)); });
        return;
      } catch (const std::exception&) {
        response = problemResponse(notFound("No such release file"));
      }
    }
    send(source, response, [&](auto& builder) { builder.set_body(std::move(response.body)); });
  }

  template <class SetBody>
  void send(const restinio::request_handle_t& source, const Response& response, SetBody&& setBody) {
    auto builder = source->create_response(restinio::http_status_line_t{
        restinio::http_status_code_t{static_cast<std::uint16_t>(response.status)}, reasonPhrase(response.status)});
    for (const auto& [name, value] : response.headers) builder.append_header(name, value);
    setBody(builder);
    if (draining || closesAfterReply(*source)) builder.connection_close();
    builder.done([this](const asio::error_code&) { finishOne(); });
  }

  void finishOne() {
    if (--inFlight == 0) {
      std::lock_guard lock(drainMutex);
      drained.notify_all();
    }
  }

  // Throws asio::system_error naming the address and port.
  void open(const std::string& address) {
    try {
      listen(address);
    } catch (const asio::system_error& error) {
      throw asio::system_error(error.code(), "cannot listen on " + address + " port " + std::to_string(config.port));
    } catch (const std::exception& error) {
      throw std::runtime_error("cannot listen on " + address + " port " + std::to_string(config.port) + ": " +
                               error.what());
    }
  }

  void listen(const std::string& address) {
    auto server = std::make_unique<RestinioServer>(restinio::external_io_context(io), [&](auto& settings) {
      settings.address(asio::ip::make_address(address))
          .port(config.port)
          .request_handler([this](auto request) { return accept(std::move(request)); })
          .acceptor_post_bind_hook([this](asio::ip::tcp::acceptor& acceptor) {
            if (config.port == 0) config.port = acceptor.local_endpoint().port();
          })
          .handle_request_timeout(kHandlerTimeLimit)
          .logger(&log)
          .max_parallel_connections(std::max<std::size_t>(config.maxConnections / config.addresses.size(), 1))
          .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}
                                        .max_body_size(kMaxSpooledBodyBytes)
                                        .max_url_size(kParserHeaderSectionBytes)
                                        .max_field_name_size(kParserHeaderSectionBytes)
                                        .max_field_value_size(kParserHeaderSectionBytes)
                                        .max_field_count(kReadableHeaderCount));
    });
    server->open_sync();
    servers.push_back(std::move(server));
  }

  // Stops accepting, waits for requests in flight, then stops the network threads.
  void drainAndStop() {
    draining = true;
    for (auto& server : servers) server->close_async([] {}, [](std::exception_ptr) {});
    {
      std::unique_lock lock(drainMutex);
      if (!drained.wait_for(lock, config.drainLimit, [this] { return inFlight.load() == 0; }))
        log.line("shutdown: " + std::to_string(inFlight.load()) + " request(s) still running after the time limit");
    }
    io.stop();
  }

  ServerConfig config;
  const Pipeline& pipeline;
  Logger& log;
  asio::io_context io;
  std::vector<std::unique_ptr<RestinioServer>> servers;
  WorkerPool readers;
  WorkerPool workers;
  WorkerPool passwordWorkers;
  std::atomic<int> inFlight{0};
  std::atomic<bool> draining{false};
  std::mutex drainMutex;
  std::condition_variable drained;
};

HttpServer::HttpServer(ServerConfig config, const Pipeline& pipeline, Logger& log)
    : impl_(std::make_unique<Impl>(std::move(config), pipeline, log)) {}

HttpServer::~HttpServer() {
  impl_->io.stop();
  impl_->servers.clear();
  if (!bodySpools().folder().empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(bodySpools().folder(), ignored);
  }
}

void HttpServer::start() {
  std::string spoolFolder = (std::filesystem::temp_directory_path() / "keldran-bodies-XXXXXX").string();
  if (::mkdtemp(spoolFolder.data())) {
    bodySpools().useFolder(spoolFolder);
  } else {
    impl_->log.line("no folder for large request bodies: restores of backups are refused");
  }
  const auto& addresses = impl_->config.addresses;
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    try {
      impl_->open(addresses[i]);
    } catch (const asio::system_error& error) {
      // Later addresses (::1 of localhost) are served where the machine has them;
      // a port in use is always fatal.
      if (i == 0 || error.code() == asio::error::address_in_use) throw;
      impl_->log.line("not serving on " + addresses[i] + ": " + error.what());
    }
  }
}

unsigned short HttpServer::port() const { return impl_->config.port; }

void HttpServer::serveUntilSignalled() {
  asio::signal_set signals(impl_->io, SIGINT, SIGTERM);
  std::thread drainer;
  signals.async_wait([&](const asio::error_code& error, int signal) {
    if (error) return;
    impl_->log.line(std::string("received ") + (signal == SIGINT ? "SIGINT" : "SIGTERM") + ", shutting down");
    drainer = std::thread([this] { impl_->drainAndStop(); });
  });
  std::vector<std::thread> network;
  for (std::size_t i = 1; i < std::max<std::size_t>(impl_->config.networkThreads, 1); ++i)
    network.emplace_back([this] { impl_->io.run(); });
  impl_->io.run();
  for (std::thread& thread : network) thread.join();
  if (drainer.joinable()) drainer.join();
}

}  // namespace keldran::http
