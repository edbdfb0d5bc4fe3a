/*
 * Strips ASCII white space from both ends of a view, giving an empty view when nothing else
 * remains.
 */
#include "text.h"

namespace manifest {

std::string_view trimSpace(std::string_view text) {
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  const auto first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace manifest
