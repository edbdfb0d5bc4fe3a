// Query strings: percent-decoding, the values the handlers ask for, page cursors and day labels.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "domain/local_calendar.h"
#include "domain/text.h"
#include "domain/trade_cursor.h"
#include "http/problem.h"
#include "http/query_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  keldran::http::Request request;
  request.method = "GET";
  request.path = "/api/v1/trades";
  // The fuzz bytes become the raw query string of an otherwise fixed GET request.
  request.query.assign(reinterpret_cast<const char*>(data), size);

  // Decoding, whether '+' is kept or read as a blank, must never lengthen the text, since each %XX
  // triple shrinks to one byte.
  for (const bool plusIsBlank : {false, true})
    if (const auto decoded = keldran::percentDecode(request.query, plusIsBlank))
      FUZZ_CHECK(decoded->size() <= request.query.size());

  // Any day label these keys yield must survive formatting and reading back unchanged.
  for (const char* key : {"date", "from", "to", "group", "q"})
    if (const auto value = request.queryValue(key))
      if (const auto day = keldran::parseDayLabel(*value))
        FUZZ_CHECK(keldran::parseDayLabel(keldran::dayLabel(*day)) == day);

  if (const auto cursorText = request.queryValue("cursor"))
    if (const auto cursor = keldran::decodeTradeCursor(*cursorText)) {
      const auto again = keldran::decodeTradeCursor(keldran::encodeTradeCursor(*cursor));
      FUZZ_CHECK(again && again->openedAt == cursor->openedAt && again->id == cursor->id);
    }

  for (const char* key : {"limit", "days"}) {
    try {
      // A returned value must lie within 1..500. A bad value may only fail as a 422 ApiError; any
      // other exception escapes the harness.
      const int value = keldran::http::boundedIntegerQuery(request, key, 1, 500, 50);
      FUZZ_CHECK(value >= 1 && value <= 500);
    } catch (const keldran::http::ApiError& error) {
      FUZZ_CHECK(error.status() == 422);
    }
  }
  return 0;
}
