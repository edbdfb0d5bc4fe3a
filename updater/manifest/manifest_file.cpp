/*
 * Decodes the JSON update manifest into a manifestFile and parses release dates. decodeManifest
 * parses the text with nlohmann, then reads each top-level member through readMember and each
 * platform entry through decodePlatforms and decodeArtifact, checking the JSON type of every
 * value. A missing or null value keeps its default. The first error ends decoding and names its
 * location as a dotted path, such as "platforms.windows-x64.size".
 */
#include "manifest_file.h"

#include <sstream>

#include <nlohmann/json.hpp>

namespace keldran::manifest {
namespace {

using common::Error;
using common::Result;
using common::Status;
using nlohmann::json;

// Gives messages like "platforms.windows-x64.url: expected a string, got number".
Error typeError(const std::string& where, std::string_view expected, const json& value) {
  return Error(where + ": expected " + std::string(expected) + ", got " + value.type_name());
}

// Reads an optional member; a missing or null member leaves `out` as it is.
template <class T>
Status readMember(const json& object, const char* key, const std::string& where, T& out) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) {
    return {};
  }
  const std::string path = where.empty() ? key : where + "." + key;
  if constexpr (std::is_same_v<T, std::string>) {
    if (!found->is_string()) {
      return typeError(path, "a string", *found);
    }
    out = found->template get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) {
      return typeError(path, "a boolean", *found);
    }
    out = found->template get<bool>();
  } else {
    // Rejects fractions and unsigned values above INT64_MAX, so the signed read below cannot wrap:
    // 2^63 is refused here.
    if (!found->is_number_integer() ||
        (found->is_number_unsigned() && found->template get<std::uint64_t>() > INT64_MAX)) {
      return typeError(path, "an integer", *found);
    }
    out = found->template get<std::int64_t>();
    if (out < 0) {
      return Error(path + ": must not be negative");
    }
  }
  return {};
}

Result<platformArtifact> decodeArtifact(const json& value, const std::string& where) {
  platformArtifact artifact;
  // A null entry yields an empty artifact. Provider::Check later refuses it for its empty url.
  if (value.is_null()) {
    return artifact;
  }
  if (!value.is_object()) {
    return typeError(where, "an object", value);
  }
  // Elements of a braced list are evaluated in order, so all three reads run before any is
  // checked. The error returned is the first failure in url, sha256, size order.
  for (auto status :
       {readMember(value, "url", where, artifact.url), readMember(value, "sha256", where, artifact.sha256),
        readMember(value, "size", where, artifact.size)}) {
    if (!status) {
      return status.error();
    }
  }
  return artifact;
}

Status decodePlatforms(const json& document, manifestFile& manifest) {
  const auto platforms = document.find("platforms");
  if (platforms == document.end() || platforms->is_null()) {
    return {};
  }
  if (!platforms->is_object()) {
    return typeError("platforms", "an object", *platforms);
  }
  // Each key is stored as it stands. Provider::Check matches it exactly against
  // "platform-architecture".
  for (const auto& [key, value] : platforms->items()) {
    auto artifact = decodeArtifact(value, "platforms." + key);
    if (!artifact) {
      return artifact.error();
    }
    manifest.platforms[key] = std::move(artifact).value();
  }
  return {};
}

// nlohmann's messages start with an internal tag such as "[json.exception.parse_error.101] ".
std::string withoutExceptionTag(const std::string& message) {
  // Turns "[json.exception.parse_error.101] parse error ..." into "parse error ...". Messages
  // without the tag are kept whole.
  const auto end = message.find("] ");
  return message.starts_with("[json.exception") && end != std::string::npos ? message.substr(end + 2) : message;
}

}  // namespace

Result<manifestFile> decodeManifest(std::string_view body) {
  json document;
  try {
    // Extraction reads one JSON value and leaves the rest of the stream unread. An empty body
    // throws a parse error, which is caught below.
    std::istringstream stream{std::string(body)};
    stream >> document;
  } catch (const json::exception& error) {
    return Error(withoutExceptionTag(error.what()));
  }
  manifestFile manifest;
  // A literal null document gives an all-default manifest, which fetchManifest then refuses for
  // its missing version.
  if (document.is_null()) {
    return manifest;
  }
  if (!document.is_object()) {
    return Error(std::string("expected a JSON object, got ") + document.type_name());
  }
  for (auto status : {readMember(document, "version", "", manifest.version),
                      readMember(document, "release_date", "", manifest.releaseDate),
                      readMember(document, "notes", "", manifest.notes),
                      readMember(document, "mandatory", "", manifest.mandatory), decodePlatforms(document, manifest)}) {
    if (!status) {
      return status.error();
    }
  }
  return manifest;
}

std::optional<std::chrono::sys_seconds> parseReleaseDate(std::string_view text) {
  // Returns -1 on any non-digit, including a sign, and the checks below reject that.
  const auto digitsAt = [&](std::size_t from, std::size_t count) {
    int value = 0;
    for (std::size_t i = from; i < from + count; ++i) {
      if (text[i] < '0' || text[i] > '9') {
        return -1;
      }
      value = value * 10 + (text[i] - '0');
    }
    return value;
  };
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
    return std::nullopt;
  }
  const int year = digitsAt(0, 4);
  const int month = digitsAt(5, 2);
  const int day = digitsAt(8, 2);
  // The date is built even from -1 values, whose unsigned casts are huge. The sign checks that
  // follow reject those cases before the date is used. ok() rejects month 02 with day 30.
  const std::chrono::year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day))};
  if (year < 0 || month < 0 || day < 0 || !date.ok()) {
    return std::nullopt;
  }
  // Converting through sys_days gives the day's midnight in UTC, counted in seconds.
  return std::chrono::sys_seconds(std::chrono::sys_days(date));
}

}  // namespace keldran::manifest
