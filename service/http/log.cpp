/*
 * Writes each text as one time-stamped line to stderr under a mutex and flushes it, so lines from
 * one Logger never mix.
 */
#include "http/log.h"

#include <cstdio>
#include <string>

#include "domain/instant.h"

namespace keldran::http {

void Logger::line(std::string_view text) {
  std::string entry = formatInstant(nowEpochMillis());
  entry += ' ';
  entry += text;
  entry += '\n';
  std::lock_guard lock(mutex_);
  std::fwrite(entry.data(), 1, entry.size(), stderr);
  std::fflush(stderr);
}

}  // namespace keldran::http
