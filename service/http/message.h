#pragma once

#include <memory>
#include <optional>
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
  std::string clientAddress;
  // The body was refused unread for its size: answer 413 whatever the route.
  bool bodyTooLarge = false;
  // The body was refused unread because the server held too many others: answer 503.
  bool serverBusy = false;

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

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, the body is this file, sent as it is with its length.
  std::shared_ptr<const OpenFile> file;

  static Response json(int status, const nlohmann::json& value);
  // A body already written as JSON text (http/json_text.h).
  static Response jsonText(int status, std::string body);
  static Response noContent();

  void setHeader(std::string name, std::string value);
};

}  // namespace keldran::http
