/*
 * Writes log lines in two formats. Logger puts a local time stamp before a key=value record and
 * writes it to its stream. logLine writes a plain time-stamped line to standard error. Both build
 * the whole line before taking their own mutex, so calls through one Logger, or through logLine,
 * do not interleave within a line.
 */
#include "shell/logger.h"

#include <cstdio>
#include <ctime>

namespace keldran::shell {

namespace {

std::string levelName(LogLevel level) { return level == LogLevel::Error ? "ERROR" : "INFO"; }

// Values that would split or confuse a key=value line are quoted, with \ and " escaped.
std::string quoteIfNeeded(std::string_view value) {
  // Empty values are quoted too, so msg="" still shows a value; a b becomes "a b", and say "hi"
  // becomes "say \"hi\"".
  bool plain = !value.empty() && value.find_first_of(" =\"\\\t\r\n") == std::string_view::npos;
  if (plain) return std::string(value);
  std::string quoted = "\"";
  for (char c : value) {
    switch (c) {
      case '"':
        quoted += "\\\"";
        break;
      case '\\':
        quoted += "\\\\";
        break;
      case '\n':
        quoted += "\\n";
        break;
      case '\r':
        quoted += "\\r";
        break;
      case '\t':
        quoted += "\\t";
        break;
      default:
        quoted += c;
    }
  }
  return quoted + "\"";
}

std::string localTimeStamp(const char* format) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r fills a local struct, so threads do not share a result buffer.
  localtime_r(&now, &local);
  char text[64];
  std::strftime(text, sizeof text, format, &local);
  return text;
}

std::mutex& lineLoggerMutex() {
  // A function-local static is built on first use, so logLine works even before other statics are
  // set up.
  static std::mutex mutex;
  return mutex;
}

}  // namespace

std::string formatLogRecord(LogLevel level, std::string_view message, std::initializer_list<LogAttribute> attributes) {
  std::string line = "level=" + levelName(level) + " msg=" + quoteIfNeeded(message);
  for (const auto& attribute : attributes) {
    line += " " + attribute.key + "=" + quoteIfNeeded(attribute.value);
  }
  return line;
}

Logger::Logger(std::ostream& out) : out_(out) {}

void Logger::log(LogLevel level, std::string_view message, std::initializer_list<LogAttribute> attributes) {
  std::string line =
      "time=" + localTimeStamp("%Y-%m-%dT%H:%M:%S%z") + " " + formatLogRecord(level, message, attributes) + "\n";
  std::lock_guard lock(mutex_);
  // Flushing each line pushes it out at once instead of leaving it in the stream's buffer.
  out_ << line << std::flush;
}

void Logger::info(std::string_view message, std::initializer_list<LogAttribute> attributes) {
  log(LogLevel::Info, message, attributes);
}

void Logger::error(std::string_view message, std::initializer_list<LogAttribute> attributes) {
  log(LogLevel::Error, message, attributes);
}

void logLine(std::string_view text) {
  std::string line = localTimeStamp("%Y/%m/%d %H:%M:%S") + " " + std::string(text) + "\n";
  std::lock_guard lock(lineLoggerMutex());
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
}

}  // namespace keldran::shell
