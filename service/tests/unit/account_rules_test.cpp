/*
 * Unit-tests the account input rules and text helpers. It covers email normalising and validity,
 * password and display-name limits, case folding, name keys, character counting and UTF-8 checks.
 * Most tests walk a table of inputs and expected outcomes, printing the offending input with each
 * failed expectation.
 */
#include "domain/account_rules.h"

#include <gtest/gtest.h>

#include "common/text.h"
#include "domain/text.h"

namespace keldran {
namespace {

TEST(AccountRulesTest, EmailsAreTrimmedAndLowerCased) {
  EXPECT_EQ(normaliseEmail("  Ann.Trader@Example.COM \t"), "ann.trader@example.com");
  // Lower-casing also covers non-ASCII letters.
  EXPECT_EQ(normaliseEmail("ÖZ@Örnek.com"), "öz@örnek.com");
}

TEST(AccountRulesTest, EmailValidity) {
  const struct {
    std::string email;
    bool valid;
  } cases[] = {
      {"ann@example.com", true},
      {"a.b+tag@sub.example.co", true},
      {"öz@örnek.com.tr", true},
      {"", false},
      {"ann", false},
      {"ann@", false},
      {"@example.com", false},
      {"ann@example", false},
      {"ann@@example.com", false},
      {"an n@example.com", false},
      {"ann@exa mple.com", false},
      {".ann@example.com", false},
      {"an..n@example.com", false},
      {"ann@example..com", false},
      {"ann@-example.com", false},
      {"ann@example.com.", false},
      {"ann\n@example.com", false},
      {std::string(65, 'a') + "@example.com", false},
      {std::string(64, 'a') + "@" + std::string(189 - 4, 'b') + ".com", true},
      {std::string(64, 'a') + "@" + std::string(190 - 4, 'b') + ".com", false},
  };
  // A 65-character local part fails on its own. The last two cases set the boundary on the whole
  // address: 64 + 1 + 185 + 4 = 254 characters pass, and one more character fails.
  for (const auto& c : cases) EXPECT_EQ(!emailProblem(c.email).has_value(), c.valid) << c.email;
}

TEST(AccountRulesTest, PasswordLengthCountsCharactersAsTyped) {
  // Length is counted in characters, not bytes; 8 is the shortest and 1024 the longest password
  // accepted.
  EXPECT_TRUE(passwordProblem("1234567"));
  EXPECT_FALSE(passwordProblem("12345678"));
  EXPECT_FALSE(passwordProblem("        ")) << "blanks are characters too";
  EXPECT_FALSE(passwordProblem("şşşşşşşş")) << "eight letters of two bytes each";
  EXPECT_TRUE(passwordProblem("şşşş")) << "eight bytes but four characters";
  EXPECT_FALSE(passwordProblem(std::string(1024, 'p')));
  EXPECT_TRUE(passwordProblem(std::string(1025, 'p')));
}

TEST(AccountRulesTest, DisplayNames) {
  // Display names run from 1 to 80 characters and may not hold a control character such as a tab.
  EXPECT_TRUE(displayNameProblem(""));
  EXPECT_FALSE(displayNameProblem("A"));
  EXPECT_FALSE(displayNameProblem(std::string(80, 'n')));
  EXPECT_TRUE(displayNameProblem(std::string(81, 'n')));
  EXPECT_TRUE(displayNameProblem("Ann\tTrader"));
}

TEST(TextTest, CaseFoldingAndCounting) {
  EXPECT_EQ(caseFoldKey("Trend FOLLOWING"), "trend following");
  EXPECT_EQ(caseFoldKey("ÖFKE"), caseFoldKey("öfke"));
  EXPECT_EQ(caseFoldKey("ÇAĞ"), "çağ");
  // characterCount counts code points, so the euro sign (three bytes) and the emoji (four bytes)
  // each count once.
  EXPECT_EQ(characterCount("€uro"), 4u);
  EXPECT_EQ(characterCount("😀"), 1u);
  EXPECT_EQ(common::trimSpace(" \t x y \r\n"), "x y");
  // The DEL byte 0x7f is a control character, while non-ASCII letters are not.
  EXPECT_TRUE(hasControlCharacter("a\x7f"));
  EXPECT_FALSE(hasControlCharacter("ağ"));
}

TEST(AccountRulesTest, DisplayNamesMustShowSomethingAndReadAsWritten) {
  const struct {
    const char* name;
    const char* problem;
  } cases[] = {
      {"\u200B", "must contain a visible character"},
      {"\u3000\u3000", "must contain a visible character"},
      {"\u200B\u2060\uFEFF\u00A0", "must contain a visible character"},
      {"\u3164", "must contain a visible character"},
      {"\u202E", "must not contain bidirectional control characters"},
      {"Ann\u202Egpj.exe", "must not contain bidirectional control characters"},
      {"\u2066Ann\u2069", "must not contain bidirectional control characters"},
  };
  // value_or("accepted") turns an accepted name into a string that matches none of the expected
  // problems, so the failure shows the name was let through.
  for (const auto& c : cases) EXPECT_EQ(displayNameProblem(c.name).value_or("accepted"), c.problem) << c.name;
  // Blanks between visible characters, right-to-left script, an emoji and accented letters are all
  // accepted.
  for (const char* fine : {"Ann", "Ann\u3000Trader", "\u0639\u0644\u064A", "\U0001F600", "Zoë"})
    EXPECT_FALSE(displayNameProblem(fine)) << fine;
}

TEST(TextTest, NameKeysFoldCompatibilityFormsCaseAndInvisibles) {
  // Full-width letters, the fi ligature and zero-width characters fold to plain lower case, yet a
  // different letter order still gives a different key.
  EXPECT_EQ(nameKey("\uFF23\uFF21\uFF2C\uFF2D"), nameKey("Calm"));
  EXPECT_EQ(nameKey("Calm"), "calm");
  EXPECT_EQ(nameKey("Cal\u200Bm"), "calm");
  EXPECT_EQ(nameKey("ÖFKE"), nameKey("öfke"));
  EXPECT_EQ(nameKey("\uFB01x"), "fix");
  EXPECT_NE(nameKey("Calm"), nameKey("Clam"));
}

TEST(TextTest, Utf8Validity) {
  // The valid list includes the empty string; each invalid entry breaks one of the rules named in
  // the failure message.
  for (const char* valid : {"", "plain", "ağ €uro 😀", "\xF4\x8F\xBF\xBF"}) EXPECT_TRUE(isValidUtf8(valid)) << valid;
  for (const char* invalid :
       {"\xFF", "\xE2\x82", "a\x80", "\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"})
    EXPECT_FALSE(isValidUtf8(invalid)) << "stray, truncated, overlong, surrogate or beyond U+10FFFF";
}

}  // namespace
}  // namespace keldran
