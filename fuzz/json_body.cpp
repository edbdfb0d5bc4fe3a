// Request bodies: the strict JSON reader and every member reader of JsonReader.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "domain/json_reader.h"
#include "domain/strict_json.h"

namespace {

void readEveryMember(const nlohmann::json& object) {
  keldran::Problems problems;
  keldran::JsonReader in(object, "body", problems);
  for (const auto& [key, value] : object.items()) {
    in.text(key);
    in.boolean(key);
    in.decimal(key, keldran::DecimalRule::AboveZero);
    in.instant(key);
    in.textList(key);
    in.nullableString(key);
    if (const auto* inner = in.object(key)) readEveryMember(*inner);
  }
  problems.take();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto strict = keldran::readStrictJson(text);
  const auto lenient = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!strict) {
    // Whatever the library reads but this refuses is one of the leniencies it closes.
    const bool closedLeniency =
        text.find('\0') != std::string_view::npos || strict.error().kind != keldran::StrictJsonErrorKind::NotJson;
    FUZZ_CHECK(lenient.is_discarded() || closedLeniency);
    return 0;
  }
  FUZZ_CHECK(!lenient.is_discarded());
  // What the service would write back, it reads again.
  FUZZ_CHECK(keldran::readStrictJson(strict->dump()).ok());
  if (strict->is_object()) readEveryMember(*strict);
  return 0;
}
