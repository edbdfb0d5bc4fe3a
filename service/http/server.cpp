#include "http/server.h"

#include <restinio/all.hpp>

#include <malloc.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <csignal>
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
// After a failed accept (out of files, say) the next try waits this long.
constexpr std::chrono::milliseconds kAcceptRetryDelay{100};

// Marks a request whose body was refused for its size, or because the server holds
// too many bodies at once; a client cannot send a field of this name (blanks are not
// allowed in field names).
constexpr const char* kBodyRefusedField = "keldran body refused";
constexpr const char* kBodyRefusedClose = "close";
constexpr const char* kBodyRefusedBusy = "busy";

// Bytes of request bodies held by all connections while they arrive. Past the bound a
// body that grows further is refused (503, the connection closes), unless it is the only
// one held: 600 clients each sending just under 1 MiB would otherwise hold 600 MiB.
constexpr std::int64_t kMaxBufferedBodyBytes = 64 * 1024 * 1024;
std::atomic<std::int64_t> bufferedBodyBytes{0};

// Large blocks (a body past 128 KiB) are mapped on their own and given back to the
// system when freed, rather than kept in the heap after a crowd of bodies has gone.
constexpr int kOwnMappingBytes = 128 * 1024;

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
  // Logged once each time the bodies held reach their bound, and once when they fall below.
  void bodiesFull(bool full) noexcept {
    if (bodiesFull_.exchange(full) == full || !log_) return;
    try {
      log_->line(full ? "request bodies held reached " + std::to_string(kMaxBufferedBodyBytes >> 20) +
                            " MiB; refusing bodies that grow further (503)"
                      : "request bodies held are below their bound again");
    } catch (...) {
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
  std::atomic<bool> bodiesFull_{false};
};

// Counts the open connections of one address for the log: once when they reach the
// limit (new ones then wait in the listen queue) and once when they are back under nine
// tenths of it, so that traffic at the limit does not log every connection.
class ConnectionCounter {
 public:
  ConnectionCounter(Logger& log, std::string address, std::size_t limit)
      : log_(log), address_(std::move(address)), limit_(limit) {}

  void state_changed(const restinio::connection_state::notice_t& notice) noexcept {
    const auto cause = notice.cause();
    if (restinio::holds_alternative<restinio::connection_state::accepted_t>(cause)) {
      if (++open_ >= limit_ && !atLimit_.exchange(true))
        say("connection limit reached on " + address_ + " (" + std::to_string(limit_) +
            " open); new connections wait until one closes");
    } else if (restinio::holds_alternative<restinio::connection_state::closed_t>(cause)) {
      if (--open_ <= limit_ * 9 / 10 && atLimit_.exchange(false))
        say("connections on " + address_ + " are below the limit again");
    }
  }

 private:
  void say(const std::string& line) noexcept {
    try {
      log_.line(line);
    } catch (...) {
    }
  }

  Logger& log_;
  const std::string address_;
  const std::size_t limit_;
  std::atomic<std::size_t> open_{0};
  std::atomic<bool> atLimit_{false};
};

struct ServerTraits : restinio::traits_t<restinio::asio_timer_manager_t, ServerLogger> {
  static constexpr bool use_connection_count_limiter = true;
  using connection_state_listener_t = ConnectionCounter;
};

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

// The bytes of a body held while it arrives count towards the server's bound; a
// connection's share is always the size of its body so far, given back when the body
// becomes a request, is refused, or goes with its connection.
template <>
restinio::impl::connection_t<keldran::http::ServerTraits>::~connection_t() {
  keldran::http::bufferedBodyBytes -= static_cast<std::int64_t>(m_input.m_parser_ctx.m_body.size());
}

// As the server library's own, except for a body over the size limit or past the bound of
// bodies held: instead of dropping the connection, the request goes to the handler marked
// as refused (it answers 413 or 503) and the rest of the body is read and dropped, never
// kept, or the connection closes after the reply.
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::consume_data(const char* data, std::size_t length) {
  auto& parser = m_input.m_parser;
  auto& body = m_input.m_parser_ctx.m_body;
  const auto bodyBefore = body.size();
  const auto nparsed = http_parser_execute(&parser, &(m_settings->m_parser_settings), data, length);
  m_input.m_buf.consumed_bytes(nparsed);
  const auto held = keldran::http::bufferedBodyBytes += static_cast<std::int64_t>(body.size() - bodyBefore);

  const auto giveBodyBack = [&] {
    keldran::http::bufferedBodyBytes -= static_cast<std::int64_t>(body.size());
    std::string().swap(body);
  };
  // Hands the handler a request without its body, marked with why it was refused.
  const auto dispatchRefused = [&](const char* why, bool keepAlive) {
    giveBodyBack();
    auto& context = m_input.m_parser_ctx;
    context.m_header.method(keldran::http::ServerTraits::http_methods_mapper_t::from_nodejs(parser.method));
    context.m_header.should_keep_alive(keepAlive);
    context.m_header.set_field(keldran::http::kBodyRefusedField, why);
    const auto requestId = m_response_coordinator.register_new_request();
    guard_request_handling_operation();
    m_request_handler(std::make_shared<generic_request_t>(requestId, std::move(context.m_header), std::string{},
                                                          nullptr, shared_from_concrete<connection_base_t>(),
                                                          m_remote_endpoint, m_settings->extra_data_factory()));
  };

  if (HPE_OK != parser.http_errno && HPE_PAUSED != parser.http_errno) {
    const auto err = HTTP_PARSER_ERRNO(&parser);
    // The only reasons these two callbacks refuse are a body over the limit (a
    // declared length, or what arrived of a chunked one) and no memory for it.
    const bool bodyTooLarge = err == HPE_CB_headers_complete || err == HPE_CB_body;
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
      dispatchRefused(discard ? "discard" : keldran::http::kBodyRefusedClose,
                      discard && http_should_keep_alive(&parser) != 0);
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

  if (m_input.m_parser_ctx.m_message_complete) {
    // The body leaves the connection: it is the request's now.
    keldran::http::bufferedBodyBytes -= static_cast<std::int64_t>(body.size());
    on_request_message_complete();
    return;
  }
  const bool overBound = held > keldran::http::kMaxBufferedBodyBytes;
  m_logger.bodiesFull(overBound);
  if (overBound && body.size() > bodyBefore && static_cast<std::int64_t>(body.size()) < held) {
    try {
      dispatchRefused(keldran::http::kBodyRefusedBusy, false);
    } catch (const std::exception& error) {
      trigger_error_and_close([&] { return fmt::format("[connection:{}] {}", connection_id(), error.what()); });
    }
    return;
  }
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
      (field.value() == kBodyRefusedBusy ? request.serverBusy : request.bodyTooLarge) = true;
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

// True when the connection must close after the reply (a refused body that was not read).
bool closesAfterReply(const restinio::request_t& source) {
  const auto refused = source.header().get_field_or(kBodyRefusedField, "");
  return refused == kBodyRefusedClose || refused == kBodyRefusedBusy;
}

}  // namespace

struct HttpServer::Impl {
  Impl(ServerConfig serverConfig, const Pipeline& requestPipeline, Logger& logger)
      : config(std::move(serverConfig)),
        pipeline(requestPipeline),
        log(logger),
        readers(config.readThreads),
        workers(config.workerThreads),
        passwordWorkers(config.passwordThreads) {
    mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
  }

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
    request.clientAddress = clientAddress(request.clientAddress, forwardedFor(request), config.trustedProxies);
    Response response = pipeline.handle(request);
    // Logged before the reply goes out: once the last reply is written, shutdown may end the process.
    const auto elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started);
    char duration[32];
    std::snprintf(duration, sizeof duration, "%.1f", elapsed.count());
    log.line(request.method + " " + request.path + " " + std::to_string(response.status) + " " + duration + " ms");
    reply(source, response);
  }

  void reply(const restinio::request_handle_t& source, Response& response) {
    if (response.file) {
      try {
        // Release files may be large and links slow: allow more than the default write time.
        // The reply owns a descriptor of its own; the file was opened and checked once.
        restinio::file_descriptor_holder_t copy{::dup(response.file->fd())};
        if (copy.fd() < 0) throw std::runtime_error("no descriptor for the release file");
        const auto meta = restinio::get_file_meta<restinio::file_meta_t>(copy.fd());
        auto file = restinio::sendfile(std::move(copy), meta).timelimit(kFileSendLimit);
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
    const std::size_t limit = std::max<std::size_t>(config.maxConnections / config.addresses.size(), 1);
    auto server = std::make_unique<RestinioServer>(restinio::external_io_context(io), [&](auto& settings) {
      settings.address(asio::ip::make_address(address))
          .port(config.port)
          .request_handler([this](auto request) { return accept(std::move(request)); })
          .acceptor_post_bind_hook([this](asio::ip::tcp::acceptor& acceptor) {
            if (config.port == 0) config.port = acceptor.local_endpoint().port();
          })
          .handle_request_timeout(kHandlerTimeLimit)
          .logger(&log)
          .max_parallel_connections(limit)
          .connection_state_listener(std::make_shared<ConnectionCounter>(log, address, limit))
          .incoming_http_msg_limits(restinio::incoming_http_msg_limits_t{}
                                        .max_body_size(kMaxBodyBytes)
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
}

void HttpServer::start() {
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
