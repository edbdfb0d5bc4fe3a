/*
 * Picks a media type from the last extension of a release file name, compared in lower case: .exe
 * and .zip get their own types, anything else gets the generic binary type.
 */
#include "filetype.h"

#include "common/text.h"

namespace keldran::manifest {

std::string filetypeOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  std::string extension;
  // The dot must come after the last '/', so "dir.v2/setup" has no extension.
  if (dot != std::string_view::npos && fileName.find('/', dot) == std::string_view::npos) {
    extension = common::asciiLower(fileName.substr(dot));
  }
  if (extension == ".exe") {
    return "application/vnd.microsoft.portable-executable";
  }
  if (extension == ".zip") {
    return "application/zip";
  }
  return "application/octet-stream";
}

}  // namespace keldran::manifest
