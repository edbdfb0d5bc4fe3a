/*
 * Holds the catalog entry rules: each kind's stored name, the length and single-line check on
 * entry names, and a ten-colour palette handed out in turn.
 */
#include "domain/catalog_rules.h"

#include <array>

#include "domain/text.h"

namespace keldran {
namespace {

constexpr std::array<std::string_view, 10> kPalette = {
    "#2383e2", "#0f7b6c", "#d9730d", "#9065b0", "#e03e3e", "#529cca", "#ad1a72", "#dfab01", "#64473a", "#9b9a97",
};

}  // namespace

std::string_view catalogKindName(CatalogKind kind) {
  switch (kind) {
    case CatalogKind::Emotion:
      return "emotion";
    case CatalogKind::Strategy:
      return "strategy";
    case CatalogKind::Tag:
      return "tag";
  }
  return "tag";
}

std::optional<std::string> catalogNameProblem(std::string_view name) {
  const std::size_t length = characterCount(name);
  if (length < 1 || length > kMaxCatalogNameLength) return "must be 1 to 40 characters";
  return singleLineTextProblem(name);
}

// The index wraps around the palette: the 0th and 10th own entries both get the first colour, and
// the 11th gets the second.
std::string_view paletteColor(std::size_t ownEntriesBefore) { return kPalette[ownEntriesBefore % kPalette.size()]; }

}  // namespace keldran
