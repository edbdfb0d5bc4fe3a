/*
 * Reports the running system and processor as fixed short names chosen at compile time; a build
 * for anything unlisted stops with an error rather than producing a string.
 */
#include "update/platform.h"

namespace keldran::update {

std::string runningOperatingSystem() {
#if defined(__APPLE__)
  return "darwin";
#elif defined(_WIN32)
  return "windows";
#elif defined(__linux__)
  return "linux";
#elif defined(__FreeBSD__)
  return "freebsd";
#else
#error "unknown operating system"
#endif
}

std::string runningArchitecture() {
#if defined(__x86_64__) || defined(_M_X64)
  return "amd64";
#elif defined(__aarch64__) || defined(_M_ARM64)
  return "arm64";
#elif defined(__i386__) || defined(_M_IX86)
  return "386";
#elif defined(__arm__)
  return "arm";
#elif defined(__riscv) && __riscv_xlen == 64
  // Only 64-bit RISC-V is recognised.
  return "riscv64";
#else
#error "unknown processor architecture"
#endif
}

}  // namespace keldran::update
