#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "storage/nullable.h"
#include "storage/row_insert.h"
#include "storage/sqlite_query.h"
#include "storage/statement.h"
#include "storage/stored_trade.h"

namespace keldran::storage::trade_columns {

// One column of the trades table and the StoredTrade member that holds it.
template <class Value>
struct Column {
  std::string_view name;
  Value StoredTrade::*member;
  bool key = false;  // names the row: an update selects by it and never changes it
};
// Spelled out for compilers without deduction from aggregate initialisation (clang
// before 17, which clang-tidy uses).
template <class Value>
Column(std::string_view, Value StoredTrade::*, bool = false) -> Column<Value>;

// Every column of the trades table, in the order queries select them. The SQL naming
// them, their binding to statements and the reading of rows are all made from this
// table: a new column is one line here, a StoredTrade member and a migration.
inline constexpr std::tuple kColumns{
    Column{"id", &StoredTrade::id, true},
    Column{"user_id", &StoredTrade::userId, true},
    Column{"market_type", &StoredTrade::marketType},
    Column{"side", &StoredTrade::side},
    Column{"symbol", &StoredTrade::symbol},
    Column{"exchange", &StoredTrade::exchange},
    Column{"contract_size", &StoredTrade::contractSize},
    Column{"title", &StoredTrade::title},
    Column{"journal", &StoredTrade::journal},
    Column{"emotion_id", &StoredTrade::emotionId},
    Column{"strategy_id", &StoredTrade::strategyId},
    Column{"followed_plan", &StoredTrade::followedPlan},
    Column{"chart_links", &StoredTrade::chartLinks},
    Column{"leverage", &StoredTrade::leverage},
    Column{"margin_type", &StoredTrade::marginType},
    Column{"funding_fees", &StoredTrade::fundingFees},
    Column{"status", &StoredTrade::status},
    Column{"pnl", &StoredTrade::pnl},
    Column{"avg_entry_price", &StoredTrade::avgEntryPrice},
    Column{"opened_at", &StoredTrade::openedAt},
    Column{"closed_at", &StoredTrade::closedAt},
    Column{"planned_rr", &StoredTrade::plannedRr},
    Column{"realized_rr", &StoredTrade::realizedRr},
    Column{"created_at", &StoredTrade::createdAt},
    Column{"updated_at", &StoredTrade::updatedAt},
    Column{"deleted_at", &StoredTrade::deletedAt},
    Column{"r_multiple", &StoredTrade::rMultiple},
    Column{"source_id", &StoredTrade::sourceId},
};

inline constexpr std::size_t kCount = std::tuple_size_v<decltype(kColumns)>;

// Calls `visit(column, index)` for every column in the table's order.
template <class Visit>
constexpr void forEachColumn(Visit&& visit) {
  [&]<std::size_t... I>(std::index_sequence<I...>) { (visit(std::get<I>(kColumns), static_cast<int>(I)), ...); }
  (std::make_index_sequence<kCount>{});
}

// The columns for a select from the trades table called `alias`: "t.id, t.user_id, ...".
std::string selectList(std::string_view alias);
// "INSERT INTO trades (id, user_id, ...) VALUES ", for rows of appendRow's values.
std::string insertHead();
// Appends `trade`'s values in the table's order, each bound by position.
void appendRow(const StoredTrade& trade, std::vector<BoundValue>& row);
// Sets every column but the keys from parameters named after them, in the row the keys select.
std::string updateStatement();

// SQLite's current row of a query that selects selectList()'s columns first, viewed in
// place; `tags` become the trade's tags.
StoredTrade storedFrom(const SqliteQuery& row, const std::vector<std::string>& tags);

// The variable that holds a member of a StoredTrade for SOCI.
template <class Value>
struct Owned;
template <>
struct Owned<std::string_view> {
  using Type = std::string;
};
template <>
struct Owned<std::optional<std::string_view>> {
  using Type = Nullable<std::string>;
};
template <>
struct Owned<EpochMillis> {
  using Type = long long;
};
template <>
struct Owned<std::optional<EpochMillis>> {
  using Type = Nullable<long long>;
};
template <>
struct Owned<std::optional<bool>> {
  using Type = Nullable<int>;  // 1 or 0
};

template <class Columns>
struct OwnedRow;
template <class... Values>
struct OwnedRow<std::tuple<Column<Values>...>> {
  using Type = std::tuple<typename Owned<Values>::Type...>;
};

// One trade row in variables of its own, bound to a SOCI statement in either direction.
class RowVariables {
 public:
  // Binds every column as the parameter of its name.
  void bindUse(Statement& statement);
  // Binds every column, in the table's order, as a result.
  void bindInto(Statement& statement);
  // Holds a copy of `trade`'s columns.
  void assign(const StoredTrade& trade);
  // Views the columns held; `tags` become the trade's tags.
  StoredTrade view(const std::vector<std::string>& tags) const;
  const std::string& id() const { return std::get<0>(values_); }

 private:
  template <class Visit>
  void forEach(Visit&& visit) {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (visit(std::get<I>(kColumns), std::get<I>(values_)), ...); }
    (std::make_index_sequence<kCount>{});
  }
  template <class Visit>
  void forEach(Visit&& visit) const {
    [&]<std::size_t... I>(std::index_sequence<I...>) { (visit(std::get<I>(kColumns), std::get<I>(values_)), ...); }
    (std::make_index_sequence<kCount>{});
  }

  OwnedRow<std::remove_const_t<decltype(kColumns)>>::Type values_;
};

static_assert(std::get<0>(kColumns).name == "id", "RowVariables::id reads the first column");

}  // namespace keldran::storage::trade_columns
