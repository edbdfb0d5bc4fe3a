#pragma once

#include <mutex>
#include <string_view>

namespace keldran::http {

// Line log on standard error: UTC time, then the text. Callers never pass a
// token, password or request body.
class Logger {
 public:
  void line(std::string_view text);

 private:
  std::mutex mutex_;
};

}  // namespace keldran::http
