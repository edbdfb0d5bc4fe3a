#include "staged_name.h"

namespace shell::update {

std::string stagedFileName(std::string_view artifactName) {
  std::string_view name = artifactName;
  while (!name.empty() && name.back() == '/') {
    name.remove_suffix(1);
  }
  if (const auto slash = name.rfind('/'); slash != std::string_view::npos) {
    name.remove_prefix(slash + 1);
  }
  const bool unusable = name.empty() || name == "." || name == ".." ||
                        name.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos;
  return unusable ? std::string(kFallbackFileName) : std::string(name);
}

}  // namespace shell::update
