#pragma once

#include <soci/soci.h>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/instant.h"
#include "domain/trade_columns.h"
#include "storage/database.h"

namespace keldran::storage {

// A value bound to a statement by position, in the column's own type.
struct BoundValue {
  std::string text;
  long long number = 0;
  bool whole = false;
  soci::indicator indicator = soci::i_null;
};

BoundValue textValue(std::optional<std::string_view> text);
BoundValue wholeValue(std::optional<long long> number);

// Appends one row's `values` (one per column of `columns`, in their stored text),
// instants and flags as whole numbers.
template <std::size_t N>
void appendColumns(std::vector<BoundValue>& row, const std::array<Column, N>& columns, const ColumnValues& values) {
  for (std::size_t i = 0; i < N; ++i) {
    const bool whole = columns[i].kind == ColumnKind::Instant || columns[i].kind == ColumnKind::Flag;
    row.push_back(whole && values[i] ? wholeValue(std::stoll(*values[i])) : textValue(values[i]));
    row.back().whole = whole;
  }
}

// Inserts rows of `width` values each (`values` holds them one row after another) by
// `head` ("INSERT INTO t (a, b) VALUES ") and `tail` (an ON CONFLICT clause, say): a
// hundred rows to a statement, the rest ten and then one at a time, so that the same
// few statements, prepared once per connection, store any number of rows in few round
// trips. On PostgreSQL a hundred rows or more without a tail go in one COPY instead, and
// `whileStoring` (when given) runs while the server stores them; else after.
void insertRows(Transaction& tx, const std::string& head, std::size_t width, std::vector<BoundValue>& values,
                const std::string& tail = {}, const std::function<void()>& whileStoring = {});

// The legs and tags of trades, a row each, as insertRows takes them.
struct LegAndTagRows {
  static const std::string& legsHead();
  static const std::string& tagsHead();
  static constexpr std::size_t kLegWidth = kLegColumns.size() + 3;
  static constexpr std::size_t kTagWidth = 4;

  // A leg of the account's trade: `leg` holds kLegColumns' values.
  void addLeg(const std::string& userId, const std::string& tradeId, std::size_t position, const ColumnValues& leg);
  // A tag of a trade, with the trade's opening time (the order of the tag's list).
  void addTag(const std::string& tradeId, const std::string& tagId, std::size_t position, EpochMillis openedAt);
  void insert(Transaction& tx);

  std::vector<BoundValue> legs, tags;
};

}  // namespace keldran::storage
