#pragma once

#include <string_view>
#include <vector>

namespace keldran::assets {

// One file compiled into the executable, named by its path ("frontend/index.html").
struct EmbeddedFile {
  std::string_view name;
  std::string_view bytes;
};

// Every file embedded at build time.
std::vector<EmbeddedFile> embeddedFiles();

}  // namespace keldran::assets
