/*
 * Copies every text a StoredTrade views into one heap buffer owned by the object and repoints the
 * copy's views into it, and keeps its own copy of the tag id list. The buffer and the list sit
 * behind unique_ptrs, so moving the object moves pointers rather than bytes, and the views in
 * trade_ stay valid.
 */
#include "storage/owned_stored_trade.h"

#include <cstring>
#include <optional>
#include <string_view>
#include <type_traits>

#include "storage/trade_columns.h"

namespace keldran::storage {
namespace {

template <class Value>
std::size_t textLength(const Value& value) {
  if constexpr (std::is_same_v<Value, std::string_view>) {
    return value.size();
  } else if constexpr (std::is_same_v<Value, std::optional<std::string_view>>) {
    return value ? value->size() : 0;
  } else {
    return 0;
  }
}

std::string_view copyText(std::string_view text, char*& next) {
  // Empty text gets an empty view instead of a pointer into the buffer, which may have zero
  // length.
  if (text.empty()) return {};
  std::memcpy(next, text.data(), text.size());
  const std::string_view copy(next, text.size());
  next += text.size();
  return copy;
}

}  // namespace

OwnedStoredTrade::OwnedStoredTrade(const StoredTrade& trade)
    : tagIds_(std::make_unique<const std::vector<std::string>>(*trade.tagIds)), trade_(trade) {
  std::size_t length = 0;
  // The first pass only sums lengths, so the buffer is allocated once at its exact size.
  trade_columns::forEachColumn([&](const auto& column, int) { length += textLength(trade.*column.member); });
  // The bytes are left uninitialized; the second pass writes each of them.
  texts_ = std::make_unique_for_overwrite<char[]>(length);
  char* next = texts_.get();
  trade_columns::forEachColumn([&](const auto& column, int) {
    auto& member = trade_.*column.member;
    using Value = std::remove_cvref_t<decltype(member)>;
    if constexpr (std::is_same_v<Value, std::string_view>) {
      member = copyText(member, next);
    } else if constexpr (std::is_same_v<Value, std::optional<std::string_view>>) {
      if (member) member = copyText(*member, next);
    }
  });
  // Points the copy at the owned tag list instead of the source row's.
  trade_.tagIds = tagIds_.get();
}

}  // namespace keldran::storage
