#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace keldran::http {

// One HTTP request as the handlers see it, free of the server library.
struct Request {
  std::string method;  // "GET", "POST", ...
  std::string path;    // without the query, not percent-decoded
  std::string query;   // the raw text after '?', may be empty
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // A body kept in this file while it arrived, instead of in `body`: the one call
  // that takes bodies too large to hold (the restore of a backup).
  std::optional<std::filesystem::path> bodyFile;
  std::string clientAddress;
  // The body was refused unread for its size: answer 413 whatever the route.
  bool bodyTooLarge = false;
  // The body was refused unread because the server held too many others: answer 503.
  bool serverBusy = false;
  // The body was refused unread because no file could be made or written for it: answer 507.
  bool bodyUnstorable = false;

  // The first header of that name, compared without regard to case.
  std::optional<std::string> header(std::string_view name) const;
  // The percent-decoded value of a query key ('+' is a blank); nothing when absent.
  std::optional<std::string> queryValue(std::string_view key) const;
};

// A file opened for a reply, closed when the last reply holding it is gone.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile();
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Takes a streamed body piece by piece as it is made; the pieces go out while the
// rest is still being made, so a long body is never held whole.
class BodySink {
 public:
  // Throws StreamClosed once the client is gone.
  virtual void write(std::string_view piece) = 0;

 protected:
  ~BodySink() = default;
};

// The client of a streamed body went away (or its connection failed) mid-way.
class StreamClosed : public std::runtime_error {
 public:
  StreamClosed() : std::runtime_error("the client closed the connection") {}
};

// Makes a streamed body. It runs after the handler returned, on the same thread; an
// exception before its first piece went out becomes a problem reply, after that it
// cuts the body short (the connection closes without the body's proper end).
using BodyStream = std::function<void(BodySink&)>;

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, the body is this file, sent as it is with its length.
  std::shared_ptr<const OpenFile> file;
  // When set, the body is made by this while it is sent (chunked).
  BodyStream stream;

  static Response json(int status, const nlohmann::json& value);
  // A body already written as JSON text (http/json_text.h).
  static Response jsonText(int status, std::string body);
  static Response noContent();
  // A JSON body made while it is sent.
  static Response jsonStream(BodyStream stream);

  void setHeader(std::string name, std::string value);
};

}  // namespace keldran::http
