#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "http/problem.h"
#include "http/routes.h"

namespace keldran::http {
namespace {

// A plain file name: no folder part, no way up, nothing hidden.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string mediaTypeOf(const std::string& name) {
  const std::string extension = std::filesystem::path(name).extension().string();
  if (extension == ".json") return "application/json";
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".zip") return "application/zip";
  if (extension == ".gz" || extension == ".tgz") return "application/gzip";
  return "application/octet-stream";
}

// The file `name` of the folder, opened without following a link and only when it is a
// regular file of that one name: what was checked is what is sent, whatever replaces the
// name meanwhile. A file with a second name (a hard link) may be any file of the disk.
std::shared_ptr<const OpenFile> openRelease(const std::filesystem::path& folder, const std::string& name) {
  const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0) return nullptr;
  // A plain name opened in the folder itself names nothing outside it; O_NONBLOCK keeps a
  // pipe put in the file's place from holding the open.
  const int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  ::close(dir);
  if (fd < 0) return nullptr;
  auto file = std::make_shared<const OpenFile>(fd);
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) return nullptr;
  return file;
}

Response serveRelease(const AppContext& context, const std::string& name) {
  if (!isPlainFileName(name)) throw notFound("No such release file");
  auto file = openRelease(*context.releasesDir, name);
  if (!file) throw notFound("No such release file");
  Response response;
  response.file = std::move(file);
  response.setHeader("Content-Type", mediaTypeOf(name));
  response.setHeader("Cache-Control", "no-cache");
  return response;
}

}  // namespace

void registerDistributionRoutes(Router& router, AppContext& context) {
  const auto serveNamed = [&context](const Request&, const PathParams& params) {
    return serveRelease(context, params.at("name"));
  };
  router.add("GET", "/update/{name}", serveNamed);
  router.add("GET", "/download/{name}", serveNamed);
}

}  // namespace keldran::http
