#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keldran {

// How a stored column's value is written out and read back: text as it is, an exact
// decimal (stored as text or NUMERIC), an instant (milliseconds), a yes/no flag (0/1),
// or JSON text.
enum class ColumnKind { Text, Decimal, Instant, Flag, Json };

struct Column {
  std::string_view name;
  ColumnKind kind;
  bool nullable;
};

// Every stored column of a trade but its owner (user_id), in the order of the trades
// table (storage/trade_columns.h), with how a backup writes it: what a backup carries
// of each trade. A column added to the table is added here too (the build checks).
inline constexpr std::array kTradeColumns = {
    Column{"id", ColumnKind::Text, false},
    Column{"market_type", ColumnKind::Text, false},
    Column{"side", ColumnKind::Text, false},
    Column{"symbol", ColumnKind::Text, false},
    Column{"exchange", ColumnKind::Text, false},
    Column{"contract_size", ColumnKind::Decimal, false},
    Column{"title", ColumnKind::Text, true},
    Column{"journal", ColumnKind::Text, true},
    Column{"emotion_id", ColumnKind::Text, true},
    Column{"strategy_id", ColumnKind::Text, true},
    Column{"followed_plan", ColumnKind::Flag, true},
    Column{"chart_links", ColumnKind::Json, false},
    Column{"leverage", ColumnKind::Decimal, true},
    Column{"margin_type", ColumnKind::Text, true},
    Column{"funding_fees", ColumnKind::Decimal, true},
    Column{"status", ColumnKind::Text, false},
    Column{"pnl", ColumnKind::Decimal, true},
    Column{"avg_entry_price", ColumnKind::Decimal, false},
    Column{"opened_at", ColumnKind::Instant, false},
    Column{"closed_at", ColumnKind::Instant, true},
    Column{"planned_rr", ColumnKind::Decimal, true},
    Column{"realized_rr", ColumnKind::Decimal, true},
    Column{"created_at", ColumnKind::Instant, false},
    Column{"updated_at", ColumnKind::Instant, false},
    Column{"deleted_at", ColumnKind::Instant, true},
    Column{"r_multiple", ColumnKind::Decimal, true},
    Column{"source_id", ColumnKind::Text, true},
};

// Every stored column of a leg but its trade and position (its place in the list).
inline constexpr std::array kLegColumns = {
    Column{"id", ColumnKind::Text, false},           Column{"leg_type", ColumnKind::Text, false},
    Column{"price", ColumnKind::Decimal, false},     Column{"quantity", ColumnKind::Decimal, false},
    Column{"fees", ColumnKind::Decimal, false},      Column{"planned_sl", ColumnKind::Decimal, true},
    Column{"planned_tp", ColumnKind::Decimal, true}, Column{"executed_at", ColumnKind::Instant, false},
    Column{"source_id", ColumnKind::Text, true},
};

// The place of a column in its table above; a programming error when absent.
template <std::size_t N>
constexpr std::size_t columnIndex(const std::array<Column, N>& columns, std::string_view name) {
  for (std::size_t i = 0; i < N; ++i)
    if (columns[i].name == name) return i;
  throw "no such column";
}

// The values of one row, one per column of its table in kTradeColumns or kLegColumns
// order, each in its stored text (decimals normalised, instants and flags as whole
// numbers, JSON as its text); nothing for NULL.
using ColumnValues = std::vector<std::optional<std::string>>;

// One trade with everything stored about it, as a backup carries it.
struct BackupTrade {
  ColumnValues values;
  std::vector<ColumnValues> legs;   // in their stored order
  std::vector<std::string> tagIds;  // in their stored order
};

}  // namespace keldran
