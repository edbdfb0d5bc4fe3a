#include <system_error>

#include "http/problem.h"
#include "http/routes.h"

namespace keldran::http {
namespace {

// A plain file name: no folder part, no way up, nothing hidden.
bool isPlainFileName(const std::string& name) {
  return !name.empty() && name.front() != '.' && name.find_first_of("/\\") == std::string::npos &&
         name.find("..") == std::string::npos && name.find('\0') == std::string::npos;
}

std::string mediaTypeOf(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".json") return "application/json";
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".txt") return "text/plain; charset=utf-8";
  if (extension == ".zip") return "application/zip";
  if (extension == ".gz" || extension == ".tgz") return "application/gzip";
  return "application/octet-stream";
}

Response serveRelease(const AppContext& context, const std::string& name) {
  if (!isPlainFileName(name)) throw notFound("No such release file");
  const std::filesystem::path file = *context.releasesDir / name;
  // Not followed: a link would let the folder serve any file the service can read.
  std::error_code error;
  if (std::filesystem::symlink_status(file, error).type() != std::filesystem::file_type::regular)
    throw notFound("No such release file");
  Response response;
  response.file = file;
  response.setHeader("Content-Type", mediaTypeOf(file));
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
