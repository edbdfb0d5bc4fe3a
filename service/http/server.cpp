#include "http/server.h"

#include <malloc.h>
#include <strings.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <future>
#include <map>
#include <thread>

#include "http/problem.h"
#include "http/restinio_overrides.h"
#include "http/worker_pool.h"

namespace keldran::http {
namespace {

namespace asio = restinio::asio_ns;

// Requests over the pipeline's limits still get a problem reply (413, 414, 431); how
// a body over kMaxBodyBytes is refused is in http/restinio_overrides.h. The HTTP parser
// itself stops at 80 KiB of request line and headers together.
constexpr std::size_t kParserHeaderSectionBytes = 80 * 1024;
constexpr std::size_t kReadableHeaderCount = 2 * kMaxHeaderCount;
constexpr std::chrono::minutes kFileSendLimit{10};
// Past this the server library drops the connection; a long import must still get its reply.
constexpr std::chrono::seconds kHandlerTimeLimit{120};
// A streamed body goes out in chunks of about this size, one at a time: the next is
// made only once the last was written, so a slow client holds back its maker.
constexpr std::size_t kStreamChunkBytes = 256 * 1024;
// Large blocks (a body past 128 KiB) are mapped on their own and given back to the
// system when freed, rather than kept in the heap after a crowd of bodies has gone.
constexpr int kOwnMappingBytes = 128 * 1024;

using RestinioServer = restinio::http_server_t<ServerTraits>;

Request toRequest(const restinio::request_t& source) {
  Request request;
  request.method = source.header().method().c_str();
  request.path = std::string(source.header().path());
  request.query = std::string(source.header().query());
  source.header().for_each_field([&](const restinio::http_header_field_t& field) {
    if (field.name() == kBodyRefusedField)
      (field.value() == kBodyRefusedBusy         ? request.serverBusy
       : field.value() == kBodyRefusedUnstorable ? request.bodyUnstorable
                                                 : request.bodyTooLarge) = true;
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
  const auto refused = source.header().get_field_or(kBodyRefusedField, "");
  return refused == kBodyRefusedClose || refused == kBodyRefusedBusy || refused == kBodyRefusedUnstorable;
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
    Response response = [&] {
      // Gone before the reply goes out, whatever the handler made of it.
      const RemovedAfter bodyFile(request.bodyFile);
      return pipeline.handle(request);
    }();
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
  // Without a temporary folder the service still runs; only restores are refused.
  std::error_code noTemp;
  std::string spoolFolder = (std::filesystem::temp_directory_path(noTemp) / "keldran-bodies-XXXXXX").string();
  if (!noTemp && ::mkdtemp(spoolFolder.data())) {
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
