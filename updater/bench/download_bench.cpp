// Streams generated release files of growing size from a local HTTP server through the
// update service (download, SHA-256 check, staging) and prints throughput and how much
// the process's peak memory grew, which should not depend on the file's size.
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "manifest/provider.h"
#include "update/platform.h"
#include "update/sha256.h"
#include "update/update_service.h"

namespace keldran::update {
namespace {

// The block size for both the server's content provider and digestOf, so neither holds more than
// 64 KiB of the file at a time.
constexpr std::size_t kBlock = 64 * 1024;

// Byte i of a file is a fixed function of i, so the server needs no copy of the file.
void fillBlock(std::string& block, std::size_t offset) {
  for (std::size_t i = 0; i < block.size(); ++i) {
    // The value depends only on the absolute offset, so the server and digestOf produce the same
    // bytes however the stream is split into pieces. Narrowing to char keeps only the low eight
    // bits of the shifted product.
    block[i] = static_cast<char>(((offset + i) * 2654435761u) >> 24);
  }
}

// Regenerates the whole file one block at a time to get the expected SHA-256; only the last block
// is shortened by resize. A size of 0 skips the loop and hashes nothing.
std::string digestOf(std::size_t size) {
  update::Sha256 digest;
  std::string block(kBlock, '\0');
  for (std::size_t offset = 0; offset < size; offset += kBlock) {
    block.resize(std::min(kBlock, size - offset));
    fillBlock(block, offset);
    digest.update(std::as_bytes(std::span(block)));
  }
  return update::hexText(digest.finish());
}

// ru_maxrss is the process's high-water mark, so the printed column can only stay level or rise
// from one row to the next.
long peakResidentKiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

int run(int argc, char** argv) {
  // The argument is in MiB, with 512 as the default. Text that is not a number reads as 0, and the
  // loop then prints no rows.
  const std::size_t largest = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512) * 1024 * 1024;
  std::size_t fileSize = 0;
  std::string manifest;
  httplib::Server server;
  server.set_tcp_nodelay(true);
  // The handlers capture manifest and fileSize by reference, so each round serves the values set
  // just before that round's requests.
  server.Get("/update/latest.json",
             [&](const httplib::Request&, httplib::Response& res) { res.set_content(manifest, "application/json"); });
  server.Get("/release.bin", [&](const httplib::Request&, httplib::Response& res) {
    // The provider receives the current offset and the bytes still to send, and writes at most one
    // block per call. A failed sink write returns false and stops the reply.
    res.set_content_provider(fileSize, "application/octet-stream",
                             [](size_t offset, size_t length, httplib::DataSink& sink) {
                               std::string block(std::min(kBlock, length), '\0');
                               fillBlock(block, offset);
                               return sink.write(block.data(), block.size());
                             });
  });
  // Binding to any port returns the port chosen. listen_after_bind blocks until stop, so it runs
  // on its own thread.
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread listener([&] { server.listen_after_bind(); });
  const std::string base = "http://127.0.0.1:" + std::to_string(port);
  // The process id keeps the directories of concurrent runs apart.
  const auto root = std::filesystem::temp_directory_path() / ("keldran-download-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(root);

  std::printf("%12s %12s %14s %16s\n", "file MiB", "seconds", "MiB/s", "peak RSS KiB");
  // Sizes grow fourfold from 16 MiB; with the default limit the rows are 16, 64 and 256 MiB, since
  // 1024 exceeds 512.
  for (std::size_t size = 16 * 1024 * 1024; size <= largest; size *= 4) {
    fileSize = size;
    // Formatted like the "platform-architecture" key that Provider::Check looks up in the
    // manifest.
    const std::string key = update::runningOperatingSystem() + "-" + update::runningArchitecture();
    // The digest is computed here, before the timer starts, so hashing the expected content is not
    // counted in the time.
    manifest = nlohmann::json{{"version", "99.0.0"},
                              {"platforms", {{key, {{"url", base + "/release.bin"}, {"sha256", digestOf(size)}}}}}}
                   .dump();
    // A new service each round, so nothing from the previous round's download carries over.
    update::UpdateService service;
    if (!service.initialise({"0.5.1", {manifest::New({base + "/update/latest.json", nullptr})}, "", "", root})) {
      return 1;
    }
    const auto started = std::chrono::steady_clock::now();
    const auto checked = service.check({});
    // Download runs only after a successful check; otherwise the check's error is converted so
    // that one error path handles both.
    const auto installed = checked ? service.downloadAndInstall({}) : common::Status(checked.error());
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - started;
    if (!installed) {
      std::fprintf(stderr, "%s\n", installed.error().message.c_str());
      return 1;
    }
    const double mib = static_cast<double>(size) / (1024.0 * 1024.0);
    std::printf("%12.0f %12.3f %14.1f %16ld\n", mib, took.count(), mib / took.count(), peakResidentKiB());
    // Removes the staged file's directory after each row so disk use does not pile up across
    // sizes.
    std::filesystem::remove_all(std::filesystem::path(service.stagedPath()).parent_path());
  }
  // stop makes listen_after_bind return, so the join can finish.
  server.stop();
  listener.join();
  std::filesystem::remove_all(root);
  return 0;
}

}  // namespace
}  // namespace keldran::update

int main(int argc, char** argv) { return keldran::update::run(argc, argv); }
