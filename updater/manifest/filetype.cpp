#include "filetype.h"

#include <algorithm>
#include <cctype>

namespace manifest {

std::string filetypeOf(std::string_view fileName) {
  const auto dot = fileName.rfind('.');
  std::string extension;
  if (dot != std::string_view::npos && fileName.find('/', dot) == std::string_view::npos) {
    extension = fileName.substr(dot);
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  }
  if (extension == ".exe") {
    return "application/vnd.microsoft.portable-executable";
  }
  if (extension == ".zip") {
    return "application/zip";
  }
  return "application/octet-stream";
}

}  // namespace manifest
