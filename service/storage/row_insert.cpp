/*
 * Builds multi-row INSERT statements and their bound values for bulk writes, mainly of trade legs
 * and tags. Rows live in a flat vector of BoundValue, `width` values per row. insertRows sends
 * large batches without a tail through COPY on PostgreSQL and otherwise lets insertEach split them
 * into statements of 100, 10 and 1 rows. LegAndTagRows collects rows, then insert writes the legs
 * and then the tags and clears both lists.
 */
#include "storage/row_insert.h"

#include "storage/postgresql_copy.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

constexpr std::size_t kRowsPerInsert = 100;

template <std::size_t N>
std::string columnNames(const std::array<Column, N>& columns) {
  std::string list;
  for (const Column& column : columns) {
    if (!list.empty()) list += ", ";
    list += column.name;
  }
  return list;
}

// "COPY t (a, b) FROM STDIN" for the head "INSERT INTO t (a, b) VALUES ".
std::string copyOf(const std::string& head) {
  constexpr std::string_view kInsert = "INSERT INTO ", kValues = " VALUES ";
  return "COPY " + head.substr(kInsert.size(), head.size() - kInsert.size() - kValues.size()) + " FROM STDIN";
}

}  // namespace

BoundValue textValue(std::optional<std::string_view> text) {
  // A missing text is stored as an empty string with the NULL indicator set.
  return {std::string(text.value_or("")), 0, false, text ? soci::i_ok : soci::i_null};
}

BoundValue wholeValue(std::optional<long long> number) {
  return {"", number.value_or(0), true, number ? soci::i_ok : soci::i_null};
}

namespace {

// Statements of a hundred rows, then ten, then one.
void insertEach(Transaction& tx, const std::string& head, std::size_t width, std::vector<BoundValue>& values,
                const std::string& tail) {
  // Counts whole rows only; values beyond the last full row are not bound.
  const std::size_t rows = values.size() / width;
  if (rows == 0) return;
  // Placeholders are numbered across rows: width 2 and count 2 give "(:v0, :v1), (:v2, :v3)".
  const auto rowsText = [&](std::size_t count) {
    std::string text = head;
    for (std::size_t r = 0; r < count; ++r) {
      text += r ? ", (" : "(";
      for (std::size_t c = 0; c < width; ++c) text += (c ? ", :v" : ":v") + std::to_string(r * width + c);
      text += ')';
    }
    return text + tail;
  };
  // The rest after the hundreds goes ten rows to a statement, then one by one: at most
  // eighteen round trips for it, and still only three statements to prepare.
  constexpr std::size_t kRowsPerSmallInsert = 10;
  // Example: 237 rows give two 100-row statements, then three of 10 and seven of 1. The 10-row
  // text is built only when the remainder after the hundreds reaches 10, and the 100-row text only
  // when there are at least 100 rows.
  const std::string one = rowsText(1), many = rows >= kRowsPerInsert ? rowsText(kRowsPerInsert) : "",
                    some = rows % kRowsPerInsert >= kRowsPerSmallInsert ? rowsText(kRowsPerSmallInsert) : "";
  for (std::size_t start = 0; start < rows;) {
    const std::size_t left = rows - start;
    const std::size_t count = left >= kRowsPerInsert        ? kRowsPerInsert
                              : left >= kRowsPerSmallInsert ? kRowsPerSmallInsert
                                                            : 1;
    Statement statement(tx, count == 1 ? one : count == kRowsPerSmallInsert ? some : many);
    // Bound by position: SQLite finds a parameter's name by walking all of them.
    for (std::size_t i = 0; i < count * width; ++i) {
      // Values are taken in order from the current row start, matching the placeholder numbering.
      BoundValue& value = values[start * width + i];
      if (value.whole)
        statement.bind(soci::use(value.number, value.indicator));
      else
        statement.bind(soci::use(value.text, value.indicator));
    }
    statement.execute(true);
    start += count;
  }
}

}  // namespace

void insertRows(Transaction& tx, const std::string& head, std::size_t width, std::vector<BoundValue>& values,
                const std::string& tail, const std::function<void()>& whileStoring) {
  // COPY takes no ON CONFLICT clause, so any tail forces the INSERT path.
  if (tail.empty() && values.size() / width >= kRowsPerInsert && tx.backend() == Backend::Postgresql) {
    copyRows(tx, copyOf(head), width, values, whileStoring);
    return;
  }
  insertEach(tx, head, width, values, tail);
  // On this path the rows are already stored, so the callback runs after them.
  if (whileStoring) whileStoring();
}

const std::string& LegAndTagRows::legsHead() {
  static const std::string head =
      "INSERT INTO trade_legs (trade_id, position, source_user_id, " + columnNames(kLegColumns) + ") VALUES ";
  return head;
}

const std::string& LegAndTagRows::tagsHead() {
  static const std::string head = "INSERT INTO trade_tags (trade_id, tag_id, position, opened_at) VALUES ";
  return head;
}

void LegAndTagRows::addLeg(const std::string& userId, const std::string& tradeId, std::size_t position,
                           const ColumnValues& leg) {
  // Computed at compile time from the column list.
  constexpr std::size_t kSource = columnIndex(kLegColumns, "source_id");
  legs.push_back(textValue(tradeId));
  legs.push_back(wholeValue(static_cast<long long>(position)));
  // A leg's source id is unique within its account, kept beside it.
  legs.push_back(textValue(leg[kSource] ? std::optional<std::string_view>(userId) : std::nullopt));
  appendColumns(legs, kLegColumns, leg);
}

void LegAndTagRows::addTag(const std::string& tradeId, const std::string& tagId, std::size_t position,
                           EpochMillis openedAt) {
  tags.push_back(textValue(tradeId));
  tags.push_back(textValue(tagId));
  tags.push_back(wholeValue(static_cast<long long>(position)));
  tags.push_back(wholeValue(openedAt));
}

void LegAndTagRows::insert(Transaction& tx) {
  // Legs go before tags; clearing both afterwards lets the same object collect the next batch.
  insertRows(tx, legsHead(), kLegWidth, legs);
  insertRows(tx, tagsHead(), kTagWidth, tags);
  legs.clear();
  tags.clear();
}

}  // namespace keldran::storage
