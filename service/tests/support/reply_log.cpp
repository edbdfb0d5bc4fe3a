/*
 * Writes one JSON line per service reply to a file named after the test process's id, tagged with
 * the running gtest test. A function-local mutex and path keep the appends from threads of one
 * process apart.
 */
#include "support/reply_log.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>

namespace keldran::testing {
namespace {

std::string runningTest() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Replies received outside a running test, such as during suite setup, get a placeholder name.
  return info ? std::string(info->test_suite_name()) + "." + info->name() : "(outside a test)";
}

}  // namespace

void logReply(const std::string& method, const std::string& path, int status, const std::string& body) {
  static std::mutex mutex;
  // The folder is created and the file name fixed once, on the first call in the process.
  static const std::filesystem::path file = [] {
    const std::filesystem::path dir = KELDRAN_REPLY_LOG_DIR;
    std::filesystem::create_directories(dir);
    return dir / (std::to_string(getpid()) + ".jsonl");
  }();
  const nlohmann::json entry = {
      {"test", runningTest()}, {"method", method}, {"path", path}, {"status", status}, {"body", body}};
  // The replace handler keeps invalid UTF-8 in a body from throwing; such bytes are replaced in
  // the line.
  const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::lock_guard lock(mutex);
  std::ofstream(file, std::ios::app | std::ios::binary) << line;
}

}  // namespace keldran::testing
