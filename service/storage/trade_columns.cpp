/*
 * Builds everything the trades table needs from the kColumns table: the SQL column lists,
 * positional values for batch inserts, and the reading and binding of each column. Overloads of
 * read, hold, viewHeld and bound are chosen by each StoredTrade member's type, so each walk over
 * the columns applies one name per column. storedFrom views SQLite's current row in place.
 * RowVariables first copies a trade into variables it owns (assign), and view later reads them
 * back, so SOCI always binds to storage that outlives the statement. Either StoredTrade result
 * holds only while its row or variables, and `tags`, stay alive.
 */
#include "storage/trade_columns.h"

namespace keldran::storage::trade_columns {
namespace {

// Column `column` of the current row goes into a member of the matching type, so the text views
// point into the row itself.
void read(const SqliteQuery& row, int column, std::string_view& value) { value = row.text(column); }
void read(const SqliteQuery& row, int column, std::optional<std::string_view>& value) {
  value = row.optionalText(column);
}
void read(const SqliteQuery& row, int column, EpochMillis& value) { value = row.integer(column); }
void read(const SqliteQuery& row, int column, std::optional<EpochMillis>& value) {
  value = row.optionalInteger(column);
}
// A flag is stored as a whole number: NULL reads as no value and any nonzero number as true, so a
// stored 2 reads as true.
void read(const SqliteQuery& row, int column, std::optional<bool>& value) {
  const auto number = row.optionalInteger(column);
  value = number ? std::optional(*number != 0) : std::nullopt;
}

// Copies a member into the variable that owns it for SOCI. A missing optional leaves an empty
// string or 0 as the value and sets the indicator to i_null, so SOCI writes NULL and never that
// placeholder.
void hold(std::string& variable, std::string_view value) { variable.assign(value); }
void hold(Nullable<std::string>& variable, std::optional<std::string_view> value) {
  variable.value.assign(value.value_or(""));
  variable.indicator = value ? soci::i_ok : soci::i_null;
}
void hold(long long& variable, EpochMillis value) { variable = value; }
void hold(Nullable<long long>& variable, std::optional<EpochMillis> value) {
  variable.value = value.value_or(0);
  variable.indicator = value ? soci::i_ok : soci::i_null;
}
void hold(Nullable<int>& variable, std::optional<bool> value) {
  // True is held as 1, and both false and missing are held as 0; only the indicator tells missing
  // from false.
  variable.value = value && *value ? 1 : 0;
  variable.indicator = value ? soci::i_ok : soci::i_null;
}

// The reverse of hold: the views point into the variables, so the StoredTrade is valid only while
// the RowVariables is unchanged.
void viewHeld(std::string_view& value, const std::string& variable) { value = variable; }
void viewHeld(std::optional<std::string_view>& value, const Nullable<std::string>& variable) {
  value = variable.view();
}
void viewHeld(EpochMillis& value, long long variable) { value = variable; }
void viewHeld(std::optional<EpochMillis>& value, const Nullable<long long>& variable) { value = variable.get(); }
void viewHeld(std::optional<bool>& value, const Nullable<int>& variable) {
  value = variable.get() ? std::optional(variable.value != 0) : std::nullopt;
}

// A member as a value bound by position for appendRow; a flag goes as 1 or 0, and a missing one as
// NULL.
BoundValue bound(std::string_view value) { return textValue(value); }
BoundValue bound(std::optional<std::string_view> value) { return textValue(value); }
BoundValue bound(EpochMillis value) { return wholeValue(value); }
BoundValue bound(std::optional<EpochMillis> value) { return wholeValue(value); }
BoundValue bound(std::optional<bool> value) {
  return wholeValue(value ? std::optional<long long>(*value ? 1 : 0) : std::nullopt);
}

template <class T>
auto into(T& variable) {
  return soci::into(variable);
}
// A Nullable binds its value together with its indicator, so SOCI can report a NULL result in the
// indicator.
template <class T>
auto into(Nullable<T>& variable) {
  return soci::into(variable.value, variable.indicator);
}

// The name goes to SOCI as a temporary that must live until the exchange: bound here.
template <class T>
void bindByName(Statement& statement, T& variable, std::string_view name) {
  statement.bind(soci::use(variable, std::string(name)));
}
template <class T>
void bindByName(Statement& statement, Nullable<T>& variable, std::string_view name) {
  statement.bind(soci::use(variable.value, variable.indicator, std::string(name)));
}

// Keys are the columns marked key in kColumns (id and user_id); Others are the rest.
enum class Which { All, Keys, Others };

// The names of the columns `which` picks, each written by `write(out, name)`.
template <class Write>
std::string joined(Which which, std::string_view separator, Write write) {
  std::string out;
  forEachColumn([&](const auto& column, int) {
    if ((which == Which::Keys && !column.key) || (which == Which::Others && column.key)) return;
    // The separator goes before every name but the first, and the names keep the table's order.
    if (!out.empty()) out += separator;
    write(out, column.name);
  });
  return out;
}

void writeName(std::string& out, std::string_view name) { out += name; }
// Writes, for example, "symbol = :symbol", the named parameter that RowVariables::bindUse binds.
void writeAssignment(std::string& out, std::string_view name) { out.append(name).append(" = :").append(name); }

}  // namespace

// With alias "t" this gives "t.id, t.user_id, ..." in kColumns order, the order that storedFrom's
// column indexes rely on.
std::string selectList(std::string_view alias) {
  return joined(Which::All, ", ",
                [&](std::string& out, std::string_view name) { out.append(alias).append(".").append(name); });
}

std::string insertHead() { return "INSERT INTO trades (" + joined(Which::All, ", ", writeName) + ") VALUES "; }

void appendRow(const StoredTrade& trade, std::vector<BoundValue>& row) {
  // One value per column in kColumns order, matching the column list of insertHead.
  forEachColumn([&](const auto& column, int) { row.push_back(bound(trade.*column.member)); });
}

std::string updateStatement() {
  // Gives "UPDATE trades SET market_type = :market_type, ... WHERE id = :id AND user_id =
  // :user_id". The keys only select the row, so an update never moves a trade to another id or
  // user.
  return "UPDATE trades SET " + joined(Which::Others, ", ", writeAssignment) + " WHERE " +
         joined(Which::Keys, " AND ", writeAssignment);
}

StoredTrade storedFrom(const SqliteQuery& row, const std::vector<std::string>& tags) {
  StoredTrade trade;
  // Result column i is kColumns entry i, so the query must select selectList()'s columns first and
  // in that order.
  forEachColumn([&](const auto& column, int index) { read(row, index, trade.*column.member); });
  // `tags` is only pointed to, so it must outlive the returned trade.
  trade.tagIds = &tags;
  return trade;
}

void RowVariables::bindUse(Statement& statement) {
  // Binds by reference, so assign must fill the variables before the statement runs.
  forEach([&](const auto& column, auto& variable) { bindByName(statement, variable, column.name); });
}

void RowVariables::bindInto(Statement& statement) {
  // Results bind by position, so the select must list the columns in kColumns order, as selectList
  // does.
  forEach([&](const auto&, auto& variable) { statement.bind(into(variable)); });
}

void RowVariables::assign(const StoredTrade& trade) {
  forEach([&](const auto& column, auto& variable) { hold(variable, trade.*column.member); });
}

StoredTrade RowVariables::view(const std::vector<std::string>& tags) const {
  StoredTrade trade;
  forEach([&](const auto& column, const auto& variable) { viewHeld(trade.*column.member, variable); });
  trade.tagIds = &tags;
  return trade;
}

}  // namespace keldran::storage::trade_columns
