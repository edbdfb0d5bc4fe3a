#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

#include "common/result.h"

namespace keldran {

enum class StrictJsonErrorKind {
  NotJson,       // malformed, invalid UTF-8, or anything after the value
  DuplicateKey,  // one object names a key twice
  NulInText      // a key or string holds U+0000
};

struct StrictJsonError {
  StrictJsonErrorKind kind = StrictJsonErrorKind::NotJson;
  std::string key;  // the repeated key, for DuplicateKey
};

// Reads one JSON value that must fill all of `text`: nothing but blanks may follow it
// (a NUL byte too ends the value for the JSON library, so a body holding one is not
// JSON), and no object may give a key twice (which value counts would be a guess).
// A number written with an exponent ("1e2") reads as NaN, which JSON itself cannot
// carry: amounts are read exactly from their text, and such a number is not.
common::Result<nlohmann::json, StrictJsonError> readStrictJson(std::string_view text);

// True for the marker readStrictJson leaves in place of a number written with an exponent.
bool isExponentNumber(const nlohmann::json& value);

}  // namespace keldran
