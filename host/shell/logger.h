#pragma once

#include <initializer_list>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>

namespace keldran::shell {

enum class LogLevel { Info, Error };

struct LogAttribute {
  std::string key;
  std::string value;
};

// Structured log lines: time, level, message and key=value attributes, one line per
// call. Safe to use from any thread.
class Logger {
 public:
  explicit Logger(std::ostream& out);

  void log(LogLevel level, std::string_view message, std::initializer_list<LogAttribute> attributes);
  void info(std::string_view message, std::initializer_list<LogAttribute> attributes = {});
  void error(std::string_view message, std::initializer_list<LogAttribute> attributes = {});

 private:
  std::mutex mutex_;
  std::ostream& out_;
};

// Formats one structured line without its time stamp: `level=INFO msg=update k=v`.
std::string formatLogRecord(LogLevel level, std::string_view message, std::initializer_list<LogAttribute> attributes);

// The process-wide plain line logger: "YYYY/MM/DD HH:MM:SS text" in local time on
// standard error. Safe to use from any thread.
void logLine(std::string_view text);

}  // namespace keldran::shell
