/*
 * Maps a file name to a Content-Type by taking the extension of its last path element,
 * lower-casing it and looking it up in a fixed table, with application/octet-stream when there is
 * no dot or no match.
 */
#include "assets/media_types.h"

#include <array>
#include <utility>

#include "common/text.h"

namespace keldran::assets {

namespace {

// The lookup is a linear scan of this table. The array size (22) must equal the entry count. Keys
// are lower-case because the extension is lower-cased before comparing. Text types carry
// charset=utf-8. Only the part after the last dot counts, so "x.tar.gz" looks for ".gz".
constexpr std::array<std::pair<std::string_view, std::string_view>, 22> kMediaTypes{{
    {".avif", "image/avif"},
    {".css", "text/css; charset=utf-8"},
    {".gif", "image/gif"},
    {".htm", "text/html; charset=utf-8"},
    {".html", "text/html; charset=utf-8"},
    {".ico", "image/vnd.microsoft.icon"},
    {".jpeg", "image/jpeg"},
    {".jpg", "image/jpeg"},
    {".js", "text/javascript; charset=utf-8"},
    {".json", "application/json"},
    {".map", "application/json"},
    {".mjs", "text/javascript; charset=utf-8"},
    {".otf", "font/otf"},
    {".pdf", "application/pdf"},
    {".png", "image/png"},
    {".svg", "image/svg+xml"},
    {".ttf", "font/ttf"},
    {".txt", "text/plain; charset=utf-8"},
    {".wasm", "application/wasm"},
    {".webp", "image/webp"},
    {".woff", "font/woff"},
    {".woff2", "font/woff2"},
}};

constexpr std::string_view kUnknownType = "application/octet-stream";

}  // namespace

// Example: "/static/App.JS" gives base "App.JS", dot at 3 and extension ".js", so the result is
// "text/javascript; charset=utf-8". A dot in an earlier element does not count, because only the
// last element is searched.
std::string mediaTypeFor(std::string_view name) {
  auto base = common::lastPathElement(name, "/", common::TrailingSeparators::Kept);
  auto dot = base.rfind('.');
  if (dot == std::string_view::npos) return std::string(kUnknownType);
  const auto extension = common::asciiLower(base.substr(dot));
  for (const auto& [known, type] : kMediaTypes) {
    if (known == extension) return std::string(type);
  }
  return std::string(kUnknownType);
}

}  // namespace keldran::assets
