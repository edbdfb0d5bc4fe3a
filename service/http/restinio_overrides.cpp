#include "http/restinio_overrides.h"

#include <array>
#include <memory>

namespace keldran::http {
namespace {

// The restore of a backup takes bodies far beyond what the server holds in memory:
// they go to a file as they arrive, and its handler reads them from there.
bool spoolsBodyOf(const http_parser& parser, std::string_view target) {
  return spoolsBody(http_method_str(static_cast<http_method>(parser.method)), target.substr(0, target.find('?')));
}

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
      if (spoolsBodyOf(*parser, context->m_header.request_target())) {
        if (declared && parser->content_length > kMaxSpooledBodyBytes) return -1;
        context->m_leading_headers_completed = true;
        const auto started = bodySpools().start(parser->data);
        // Refused as the server's being busy or having no file for it, not for the body's size (see consume_data).
        if (started == BodySpools::Start::Busy) context->m_header.set_field(kBodyRefusedField, kBodyRefusedBusy);
        if (started == BodySpools::Start::Failed)
          context->m_header.set_field(kBodyRefusedField, kBodyRefusedUnstorable);
        return started == BodySpools::Start::Started ? 0 : -1;
      }
      if (declared && parser->content_length > kMaxBodyBytes) return -1;
      return libraryParserSettings().on_headers_complete(parser);
    };
    own.on_body = [](http_parser* parser, const char* at, std::size_t length) {
      if (bodySpools().active(parser->data)) {
        const auto appended = bodySpools().append(parser->data, at, length);
        if (appended == BodySpools::Append::Failed)
          static_cast<ParserContext*>(parser->data)->m_header.set_field(kBodyRefusedField, kBodyRefusedUnstorable);
        return appended == BodySpools::Append::Written ? 0 : -1;
      }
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

// As the server library's own, except that a connection waiting for a request of which
// nothing has arrived may wait only kIdleLimitWhenCrowded while its server is crowded; a
// request under way keeps its time. A reset parser counts no byte and no length (the first
// byte of a request makes its length unknown rather than 0), and no body is held.
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::check_timeout_impl() {
  auto deadline = m_current_timeout_after;
  const auto& parser = m_input.m_parser;
  const bool idle = m_current_timeout_cb == &connection_t::handle_read_timeout && m_input.m_buf.length() == 0 &&
                    parser.nread == 0 && parser.content_length == 0 && m_input.m_parser_ctx.m_body.empty();
  if (idle && m_settings->m_connection_state_listener->crowded())
    deadline -= m_settings->m_read_next_http_message_timelimit - keldran::http::kIdleLimitWhenCrowded;
  if (std::chrono::steady_clock::now() > deadline) {
    if (m_current_timeout_cb) (this->*m_current_timeout_cb)();
  } else {
    init_next_timeout_checking();
  }
}

// The bytes of a body held while it arrives count towards the server's bound; a
// connection's share is always the size of its body so far, given back when the body
// becomes a request, is refused, or goes with its connection.
template <>
restinio::impl::connection_t<keldran::http::ServerTraits>::~connection_t() {
  keldran::http::bufferedBodyBytes -= static_cast<std::int64_t>(m_input.m_parser_ctx.m_body.size());
  // A connection gone mid-body leaves no file behind.
  keldran::http::bodySpools().drop(&m_input.m_parser_ctx);
}

// As the server library's own, except that it parses with parserSettings() (the restore's
// body goes to a file, not counted as held), and for a body over the size limit or past the bound of
// bodies held: instead of dropping the connection, the request goes to the handler marked
// as refused (it answers 413 or 503) and the rest of the body is read and dropped, never
// kept, or the connection closes after the reply.
template <>
void restinio::impl::connection_t<keldran::http::ServerTraits>::consume_data(const char* data, std::size_t length) {
  auto& parser = m_input.m_parser;
  auto& body = m_input.m_parser_ctx.m_body;
  const auto bodyBefore = body.size();
  const auto nparsed = http_parser_execute(&parser, &keldran::http::parserSettings(), data, length);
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
    // declared length, or what arrived of a chunked one), no memory or file for it, and
    // too many bodies going to files at once.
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
    // Refused for another reason than its size (see the parser's callbacks): the reply says which.
    const std::string marked(m_input.m_parser_ctx.m_header.get_field_or(keldran::http::kBodyRefusedField, ""));
    const bool notForSize =
        marked == keldran::http::kBodyRefusedBusy || marked == keldran::http::kBodyRefusedUnstorable;
    const bool discard = !notForSize && declared && parser.content_length <= keldran::http::kDiscardableBodyBytes;
    std::uint64_t remaining = discard ? parser.content_length : 0;
    try {
      dispatchRefused(notForSize ? marked.c_str()
                      : discard  ? "discard"
                                 : keldran::http::kBodyRefusedClose,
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
