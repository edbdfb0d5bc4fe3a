// Amounts and times as clients write them.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "domain/amount.h"
#include "domain/decimal.h"
#include "domain/execution_time.h"
#include "domain/instant.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  // An amount written back reads as the same amount.
  if (const auto amount = keldran::parseAmount(text)) {
    const auto again = keldran::Decimal::parse(amount->toString());
    FUZZ_CHECK(again && *again == *amount);
  }
  keldran::Decimal::parse(text);

  // A time written back reads as the same time.
  if (const auto at = keldran::parseExecutionTime(text); at && keldran::isPlausibleTradeTime(*at))
    FUZZ_CHECK(keldran::parseExecutionTime(keldran::formatInstant(*at)) == at);
  return 0;
}
