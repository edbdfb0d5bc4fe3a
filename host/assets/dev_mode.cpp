/*
 * Decides development mode from two environment variables, each compared as an exact string; an
 * unset variable never matches.
 */
#include "assets/dev_mode.h"

#include <cstdlib>
#include <string_view>

namespace keldran::assets {

namespace {

bool environmentEquals(const char* name, std::string_view expected) {
  const char* value = std::getenv(name);
  return value != nullptr && expected == value;
}

}  // namespace

bool isDevMode() { return environmentEquals("SHELL_ENV", "dev") || environmentEquals("KELDRAN_DESKTOP_DEV", "1"); }

}  // namespace keldran::assets
