#pragma once

#include <soci/soci.h>

#include <optional>
#include <string>
#include <vector>

#include "storage/database.h"

namespace keldran::storage {

// A value bound to a statement in the column's own type.
struct BoundValue {
  std::string text;
  long long number = 0;
  bool whole = false;
  soci::indicator indicator = soci::i_null;
};

BoundValue textValue(const std::optional<std::string>& text);
BoundValue wholeValue(long long number);

// Stores rows of `width` values each (`values` holds them one row after another) by
// `head` ("INSERT INTO t (a, b) VALUES ") and `tail` (an ON CONFLICT clause, or empty):
// a hundred rows to a statement, the rest one by one. One round trip for many rows, and
// the same two statements prepared once and used again.
void insertRows(Transaction& tx, const std::string& head, const std::string& tail, std::size_t width,
                std::vector<BoundValue>& values);

}  // namespace keldran::storage
