#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace keldran::http {

// The files that spooled bodies (the restore's, too large to hold) are being written
// to, by the parser state of their connection. A file goes when its body is refused,
// when its connection ends before the body is whole, or, once whole, when its request
// is done (the server removes it).
class BodySpools {
 public:
  // Anyone may send these bodies before signing in is checked: a few at a time
  // keep what they can put on the disk bounded.
  static constexpr std::size_t kMaxOpenSpools = 4;

  void useFolder(std::filesystem::path folder) { folder_ = std::move(folder); }
  const std::filesystem::path& folder() const { return folder_; }

  enum class Start { Started, Busy, Failed };
  // Busy while kMaxOpenSpools bodies are being written; Failed when no file could be made.
  Start start(const void* owner);
  bool active(const void* owner);
  enum class Append { Written, TooLarge, Failed };
  // TooLarge when the body grew past kMaxSpooledBodyBytes, Failed when the write failed (a full disk).
  Append append(const void* owner, const char* data, std::size_t length);
  // The file of a complete body, closed; it is the caller's to remove.
  std::optional<std::string> finish(const void* owner);
  // Closes and removes the owner's file, if it has one.
  void drop(const void* owner);

 private:
  struct Spool {
    int fd;
    std::string path;
    std::uint64_t size;
  };
  std::filesystem::path folder_;
  std::mutex mutex_;
  std::map<const void*, Spool> files_;
};

BodySpools& bodySpools();

}  // namespace keldran::http
