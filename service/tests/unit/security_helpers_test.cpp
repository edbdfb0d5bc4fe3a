/*
 * Tests the security helpers: random secret tokens and their unpadded base64url text, SHA-256
 * digests of tokens, Argon2id password hashes, version 7 UUIDs with their in-order stamp sequence,
 * and AttemptWindow. AttemptWindow limits attempts per key within a time window and keeps its
 * counts in an AttemptStore. The functions that draw randomness or read the clock are checked by
 * shape, order and uniqueness. The pure functions they rest on (secretTokenText, uuidV7Text,
 * UuidV7Sequence) are fed fixed inputs so their exact output can be checked.
 */
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <set>
#include <tuple>

#include "domain/attempt_window.h"
#include "domain/secret_token.h"
#include "domain/uuid.h"
#include "platform/password_hash.h"
#include "platform/random_ids.h"

namespace keldran {
namespace {

TEST(SecretTokenTest, TokensAreLongRandomAndUrlSafe) {
  std::set<std::string> seen;
  // Two hundred draws must each be 43 URL-safe characters, and all of them must differ.
  for (int i = 0; i < 200; ++i) {
    const std::string token = platform::newSecretToken();
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(SecretTokenTest, TextIsTheBytesInUnpaddedBase64Url) {
  // Forty-three unpadded characters hold 32 bytes: ten 3-byte groups give 40 characters and the
  // last two bytes give three. With all bytes 0xFF, 42 characters are sextet 63 ('_'), and the
  // last is 1111 plus two zero bits, 60 ('8').
  std::array<unsigned char, kSecretTokenBytes> bytes{};
  EXPECT_EQ(secretTokenText(bytes), std::string(43, 'A'));
  bytes.fill(0xFF);
  EXPECT_EQ(secretTokenText(bytes), std::string(42, '_') + '8');
  bytes.fill(0xFB);  // sextets 62 and 63 appear: the URL-safe '-' and '_', never '+' and '/'
  std::string expected;
  // Each 0xFB 0xFB 0xFB group splits into 62, 63, 47, 59, which is "-_v7". The final two bytes
  // give 62, 63 and 1011 plus two zero bits, 44, which is 's'.
  for (int i = 0; i < 10; ++i) expected += "-_v7";
  EXPECT_EQ(secretTokenText(bytes), expected + "-_s");
}

TEST(SecretTokenTest, DigestIsSha256Hex) {
  // The digest is written as lowercase hex; the "abc" case is the standard SHA-256 test vector.
  EXPECT_EQ(tokenDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(tokenDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(PasswordHashTest, Argon2idVerifiesOnlyTheSamePassword) {
  const std::string hash = platform::hashPassword("correct horse");
  // The hash is a text that starts with its algorithm name. Two hashes of the same password differ
  // because of the salt. A trailing space is enough to fail, and a malformed hash yields false
  // rather than an exception.
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_NE(hash, platform::hashPassword("correct horse")) << "salted";
  EXPECT_TRUE(platform::verifyPassword("correct horse", hash));
  EXPECT_FALSE(platform::verifyPassword("correct horse ", hash));
  EXPECT_FALSE(platform::verifyPassword("correct horse", "not a hash"));
}

TEST(UuidTest, Version7AndInCreationOrder) {
  std::string previous;
  // Five thousand ids made in a row must compare strictly increasing as text. Character 14 is the
  // version digit, and character 19 must be 8, 9, a or b, the variant's top bits 10.
  for (int i = 0; i < 5000; ++i) {
    const std::string id = platform::newUuidV7();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '7');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_LT(previous, id);
    previous = id;
  }
}

TEST(UuidTest, TextCarriesTheStampTheVersionTheVariantAndTheRandomBits) {
  const std::array<unsigned char, kUuidV7RandomBytes> random{0xFF, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
  // The 48-bit millisecond fills the first twelve hex digits. '7' and the 12-bit counter make the
  // third group. The variant bits 10 replace the top two bits of the first random byte, so 0xFF
  // becomes 0xbf.
  EXPECT_EQ(uuidV7Text({0x0123456789AB, 0xABC}, random), "01234567-89ab-7abc-bf11-223344556677");
  const std::array<unsigned char, kUuidV7RandomBytes> zeros{};
  EXPECT_EQ(uuidV7Text({0, 0}, zeros), "00000000-0000-7000-8000-000000000000");
}

TEST(UuidTest, SequenceStaysInOrderWhateverTheClockDoes) {
  UuidV7Sequence sequence;
  // When the clock reads at or behind the last stamp (999, or 5), the sequence keeps that
  // millisecond and raises the counter. A later clock resets the counter to 0.
  const std::tuple<EpochMillis, EpochMillis, int> steps[] = {
      // clock, the stamp's millisecond, its counter
      {1000, 1000, 0}, {1000, 1000, 1}, {999, 1000, 2}, {1001, 1001, 0}, {5, 1001, 1}, {2000, 2000, 0},
  };
  for (const auto& [now, millis, counter] : steps) {
    const UuidV7Stamp stamp = sequence.next(now);
    EXPECT_EQ(stamp.millis, millis) << "clock at " << now;
    EXPECT_EQ(stamp.counter, counter) << "clock at " << now;
  }
  // After counter 0 at 2000, 0x0FFF more calls fill the 12-bit counter. The next call carries into
  // millisecond 2001 at counter 0, and a clock reading 2001 then continues from counter 1.
  for (int counter = 1; counter <= 0x0FFF; ++counter) ASSERT_EQ(sequence.next(2000).counter, counter);
  const UuidV7Stamp carried = sequence.next(2000);
  EXPECT_EQ(carried.millis, 2001) << "a full counter moves on to the next millisecond";
  EXPECT_EQ(carried.counter, 0);
  EXPECT_EQ(sequence.next(2001).counter, 1);
}

// Counts in a map, as the database keeps them in a table.
class MapAttemptStore : public AttemptStore {
 public:
  // change receives the current count, or nullopt when the key has none. A nullopt result erases
  // the entry and any other result is stored, so one change can create, replace or delete.
  void update(const std::string& key, const Change& change) override {
    const auto found = counts_.find(key);
    const auto next = change(found == counts_.end() ? std::nullopt : std::optional(found->second));
    if (next)
      counts_[key] = *next;
    else if (found != counts_.end())
      counts_.erase(found);
  }

 private:
  std::map<std::string, AttemptCount> counts_;
};

// An instant `offset` after a fixed start.
EpochMillis at(std::chrono::milliseconds offset) { return 1'800'000'000'000 + offset.count(); }

TEST(AttemptWindowTest, RefusesAfterTheLimitUntilTheWindowEnds) {
  using namespace std::chrono_literals;
  // The window allows 3 attempts per key in 60 s. An allowed attempt gives a falsy result and a
  // refused one gives the wait left. The attempts at 0, 1 and 2 s open the window at 0 s, so at 10
  // s the wait is 60 - 10 = 50 s. At 59.5 s, 0.5 s is left and comes back rounded up to 1 s.
  AttemptWindow window(3, 60s, std::make_shared<MapAttemptStore>(), "login");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(window.tryAttempt("ann", at(std::chrono::seconds(i))));
  EXPECT_EQ(window.tryAttempt("ann", at(10s)), 50s);
  EXPECT_EQ(window.tryAttempt("ann", at(59500ms)), 1s) << "refused attempts do not stretch the window";
  EXPECT_FALSE(window.tryAttempt("bob", at(10s)));
  // At exactly 60 s the window started at 0 s has ended.
  EXPECT_FALSE(window.tryAttempt("ann", at(60s))) << "a new window opens";
  EXPECT_FALSE(window.tryAttempt("ann", at(61s)));
}

TEST(AttemptWindowTest, AForgivenAttemptNoLongerCounts) {
  using namespace std::chrono_literals;
  AttemptWindow window(2, 60s, std::make_shared<MapAttemptStore>(), "login");
  EXPECT_FALSE(window.tryAttempt("ann", at(0s)));
  EXPECT_FALSE(window.tryAttempt("ann", at(1s)));
  // Forgiving removes one attempt but keeps the window's start. The attempt at 2 s is then the
  // second of two, and at 3 s the wait is 60 - 3 = 57 s.
  window.forgive("ann");
  EXPECT_FALSE(window.tryAttempt("ann", at(2s)));
  EXPECT_EQ(window.tryAttempt("ann", at(3s)), 57s);
  window.forgive("nobody");
  // A key with no count stays at none, so it still gets exactly two attempts before being refused.
  EXPECT_FALSE(window.tryAttempt("nobody", at(3s))) << "forgiving an unknown key gives it nothing extra";
  EXPECT_FALSE(window.tryAttempt("nobody", at(3s)));
  EXPECT_TRUE(window.tryAttempt("nobody", at(3s)));
}

}  // namespace
}  // namespace keldran
