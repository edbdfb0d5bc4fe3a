#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace keldran {

// The three per-account catalogs that trades refer to by entry id.
enum class CatalogKind { Emotion, Strategy, Tag };

inline constexpr std::size_t kMaxCatalogNameLength = 40;

// The stored name of a kind ("emotion", "strategy", "tag").
std::string_view catalogKindName(CatalogKind kind);

// The message for a refused (already trimmed) entry name, or nothing.
std::optional<std::string> catalogNameProblem(std::string_view name);

// The colour of an account's n-th own entry of a kind (n from 0): the palette in turn.
std::string_view paletteColor(std::size_t ownEntriesBefore);

}  // namespace keldran
