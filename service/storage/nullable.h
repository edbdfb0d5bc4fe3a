#pragma once

#include <soci/soci.h>

#include <optional>
#include <string_view>

namespace keldran::storage {

// A value bound to a SOCI statement together with its NULL indicator.
template <class T>
struct Nullable {
  T value{};
  soci::indicator indicator = soci::i_null;

  Nullable() = default;
  explicit Nullable(const std::optional<T>& source)
      : value(source.value_or(T{})), indicator(source ? soci::i_ok : soci::i_null) {}
  std::optional<T> get() const { return indicator == soci::i_ok ? std::optional<T>(value) : std::nullopt; }
  std::optional<std::string_view> view() const {
    return indicator == soci::i_ok ? std::optional<std::string_view>(value) : std::nullopt;
  }
};

}  // namespace keldran::storage
