/*
 * Helpers the updater tests share for inspecting results on disk: reading a whole file as raw
 * bytes, listing names in a folder, and hex-encoding a string's SHA-256 digest.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>

#include "update/sha256.h"

namespace keldran::update::testing {

inline std::string readFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Lists a single level without recursing, so a test can check exactly which entries sit directly
// in a folder.
inline std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

inline std::string hexDigest(const std::string& bytes) {
  Sha256 digest;
  digest.update(std::as_bytes(std::span(bytes)));
  return hexText(digest.finish());
}

}  // namespace keldran::update::testing
