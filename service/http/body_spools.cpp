/*
 * Keeps one temporary file per owner key in a map guarded by one mutex, so connections on any
 * thread can share the single instance from bodySpools(). A caller calls start, then append for
 * each piece of body, then either finish to take the closed file's path or drop to close and
 * delete the file; start first drops any file the owner already had.
 */
#include "http/body_spools.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "http/pipeline.h"

namespace keldran::http {

BodySpools::Start BodySpools::start(const void* owner) {
  drop(owner);
  if (folder_.empty()) return Start::Failed;
  std::lock_guard lock(mutex_);
  if (files_.size() >= kMaxOpenSpools) return Start::Busy;
  std::string name = (folder_ / "body-XXXXXX").string();
  // mkstemp replaces the six X's in place and creates the file, so `name` then holds the real path
  // stored in the spool.
  const int fd = ::mkstemp(name.data());
  if (fd < 0) return Start::Failed;
  files_[owner] = Spool{fd, name, 0};
  return Start::Started;
}

bool BodySpools::active(const void* owner) {
  std::lock_guard lock(mutex_);
  return files_.count(owner) != 0;
}

BodySpools::Append BodySpools::append(const void* owner, const char* data, std::size_t length) {
  std::lock_guard lock(mutex_);
  // at() throws for an owner with no open spool, so append is only valid after start returned
  // Started.
  Spool& spool = files_.at(owner);
  // The total counts this piece before writing it, so a piece that would cross the limit is
  // refused with none of it written.
  spool.size += length;
  if (spool.size > kMaxSpooledBodyBytes) return Append::TooLarge;
  while (length > 0) {
    const ssize_t written = ::write(spool.fd, data, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return Append::Failed;
    data += written;
    length -= static_cast<std::size_t>(written);
  }
  return Append::Written;
}

std::optional<std::string> BodySpools::finish(const void* owner) {
  std::lock_guard lock(mutex_);
  const auto found = files_.find(owner);
  if (found == files_.end()) return std::nullopt;
  ::close(found->second.fd);
  std::string path = std::move(found->second.path);
  files_.erase(found);
  return path;
}

void BodySpools::drop(const void* owner) {
  if (auto path = finish(owner)) ::unlink(path->c_str());
}

BodySpools& bodySpools() {
  static BodySpools spools;
  return spools;
}

}  // namespace keldran::http
