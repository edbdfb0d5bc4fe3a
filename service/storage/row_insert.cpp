#include "storage/row_insert.h"

#include "storage/statement.h"

namespace keldran::storage {
namespace {

constexpr std::size_t kRowsPerInsert = 100;

std::string rowsText(const std::string& head, const std::string& tail, std::size_t width, std::size_t rows) {
  std::string text = head;
  for (std::size_t r = 0; r < rows; ++r) {
    text += r ? ", (" : "(";
    for (std::size_t c = 0; c < width; ++c) text += (c ? ", :v" : ":v") + std::to_string(r * width + c);
    text += ')';
  }
  return text + tail;
}

}  // namespace

BoundValue textValue(const std::optional<std::string>& text) {
  return {text.value_or(""), 0, false, text ? soci::i_ok : soci::i_null};
}

BoundValue wholeValue(long long number) { return {"", number, true, soci::i_ok}; }

void insertRows(Transaction& tx, const std::string& head, const std::string& tail, std::size_t width,
                std::vector<BoundValue>& values) {
  const std::size_t rows = values.size() / width;
  if (rows == 0) return;
  const std::string many = rows >= kRowsPerInsert ? rowsText(head, tail, width, kRowsPerInsert) : std::string();
  const std::string one = rowsText(head, tail, width, 1);
  for (std::size_t start = 0; start < rows;) {
    const std::size_t count = rows - start >= kRowsPerInsert ? kRowsPerInsert : 1;
    Statement statement(tx, count == 1 ? one : many);
    // Bound by position: SQLite finds a parameter's name by walking all of them.
    for (std::size_t i = 0; i < count * width; ++i) {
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

}  // namespace keldran::storage
