/*
 * Unit tests for the manifest's text parsers: hex digest decoding, the media type chosen from a
 * file name, release-date parsing and the JSON manifest decoder. Each table pairs an input with
 * the value expected or with the error text, or a fragment of it, so a change in wording also
 * fails here.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "manifest/filetype.h"
#include "manifest/manifest_file.h"
#include "manifest/sha256_text.h"

namespace keldran::manifest {
namespace {

TEST(DecodeSHA256, DecodesHexInEitherCaseAfterTrimming) {
  // Four bytes decode without complaint, so decodeSHA256 checks the shape of the text, not the
  // digest length.
  const auto decoded = decodeSHA256("  00ff10Ab\n");
  ASSERT_TRUE(decoded.ok());
  EXPECT_EQ(decoded.value(),
            (std::vector<std::byte>{std::byte{0x00}, std::byte{0xff}, std::byte{0x10}, std::byte{0xab}}));
}

TEST(DecodeSHA256, RefusesEmptyOddAndNonHexTexts) {
  // An all-blank text counts as empty because trimming comes first; in '00 11' the inner blank
  // survives trimming and is reported as the bad digit.
  const std::pair<const char*, const char*> cases[] = {
      {"", "empty digest"},
      {" \t ", "empty digest"},
      {"abc", "odd length hexadecimal text"},
      {"zz", "invalid hexadecimal digit z"},
      {"0g", "invalid hexadecimal digit g"},
      {"00 11", "invalid hexadecimal digit  "},
  };
  for (const auto& [input, message] : cases) {
    const auto decoded = decodeSHA256(input);
    ASSERT_FALSE(decoded.ok()) << input;
    EXPECT_EQ(decoded.error().message, message) << input;
  }
}

TEST(FiletypeOf, MapsTheLastExtensionIgnoringCase) {
  // The tar.gz name falls back to the generic type, as does dir.zip/app, whose .zip belongs to a
  // directory; a bare '.zip' still maps to zip.
  const std::pair<const char*, const char*> cases[] = {
      {"keldra-desktop.exe", "application/vnd.microsoft.portable-executable"},
      {"SETUP.EXE", "application/vnd.microsoft.portable-executable"},
      {"app.zip", "application/zip"},
      {"App.Zip", "application/zip"},
      {"app.tar.gz", "application/octet-stream"},
      {"app", "application/octet-stream"},
      {"dir.zip/app", "application/octet-stream"},
      {"", "application/octet-stream"},
      {".zip", "application/zip"},
  };
  for (const auto& [name, type] : cases) {
    EXPECT_EQ(filetypeOf(name), type) << name;
  }
}

TEST(ParseReleaseDate, ReadsOnlyFourTwoTwoDigitDates) {
  using namespace std::chrono;
  // Accepted dates become midnight UTC as sys_seconds; 2024-02-29 passes because 2024 is a leap
  // year.
  EXPECT_EQ(parseReleaseDate("2024-03-09"), sys_seconds(sys_days(2024y / March / 9)));
  EXPECT_EQ(parseReleaseDate("2024-02-29"), sys_seconds(sys_days(2024y / February / 29)));
  // Refused: unpadded fields, other field orders, the nonexistent 2023-02-29, months 13 and 0, a
  // trailing blank, any time part, empty text and a signed year.
  for (const char* text : {"2024-3-9", "09.03.2024", "2023-02-29", "2024-13-01", "2024-00-10", "2024-03-9 ",
                           "2024-03-09T00:00:00Z", "", "abcd-ef-gh", "+024-03-09"}) {
    EXPECT_FALSE(parseReleaseDate(text).has_value()) << text;
  }
}

TEST(DecodeManifest, ReadsEveryKeyAndTreatsMissingOnesAsEmpty) {
  // Unknown keys such as extra are skipped, text after the closing brace is ignored, and a
  // platform entry with no keys reads as zeros.
  const auto manifest = decodeManifest(R"({"version":"v1.2.3","release_date":"2024-03-09","notes":"n",
        "mandatory":true,"extra":[1,2],"platforms":{"linux-amd64":{"url":"u","sha256":"ab","size":42},
        "darwin-arm64":{}}} trailing text is ignored)");
  ASSERT_TRUE(manifest.ok()) << manifest.error().message;
  EXPECT_EQ(manifest.value().version, "v1.2.3");
  EXPECT_EQ(manifest.value().releaseDate, "2024-03-09");
  EXPECT_EQ(manifest.value().notes, "n");
  EXPECT_TRUE(manifest.value().mandatory);
  const auto& linux = manifest.value().platforms.at("linux-amd64");
  EXPECT_EQ(linux.url, "u");
  EXPECT_EQ(linux.sha256, "ab");
  EXPECT_EQ(linux.size, 42);
  EXPECT_EQ(manifest.value().platforms.at("darwin-arm64").size, 0);

  // Every key is optional: {} decodes to empty strings and false.
  const auto empty = decodeManifest("{}");
  ASSERT_TRUE(empty.ok());
  EXPECT_EQ(empty.value().version, "");
  EXPECT_FALSE(empty.value().mandatory);
}

TEST(DecodeManifest, RefusesDocumentsOfTheWrongShape) {
  // Each error names the dotted path to the bad value; a size beyond the signed 64-bit range is
  // reported as a non-integer number.
  const std::pair<const char*, const char*> cases[] = {
      {"", "syntax error"},
      {"{\"version\":", "syntax error"},
      {"[1]", "expected a JSON object, got array"},
      {"\"0.5.1\"", "expected a JSON object, got string"},
      {R"({"version":5})", "version: expected a string, got number"},
      {R"({"version":"1","mandatory":"yes"})", "mandatory: expected a boolean, got string"},
      {R"({"version":"1","platforms":[]})", "platforms: expected an object, got array"},
      {R"({"version":"1","platforms":{"k":"x"}})", "platforms.k: expected an object, got string"},
      {R"({"version":"1","platforms":{"k":{"size":1.5}}})", "platforms.k.size: expected an integer, got number"},
      {R"({"version":"1","platforms":{"k":{"size":-1}}})", "platforms.k.size: must not be negative"},
      {R"({"version":"1","platforms":{"k":{"size":18446744073709551615}}})",
       "platforms.k.size: expected an integer, got number"},
      {R"({"version":"1","platforms":{"k":{"url":7}}})", "platforms.k.url: expected a string, got number"},
  };
  for (const auto& [body, message] : cases) {
    const auto manifest = decodeManifest(body);
    ASSERT_FALSE(manifest.ok()) << body;
    EXPECT_NE(manifest.error().message.find(message), std::string::npos) << body << " -> " << manifest.error().message;
  }
}

}  // namespace
}  // namespace keldran::manifest
