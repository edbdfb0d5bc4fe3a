#include <gtest/gtest.h>

#include <map>
#include <set>

#include "domain/attempt_window.h"
#include "domain/password_hash.h"
#include "domain/secret_token.h"
#include "domain/uuid.h"

namespace keldran {
namespace {

TEST(SecretTokenTest, TokensAreLongRandomAndUrlSafe) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    const std::string token = newSecretToken();
    EXPECT_EQ(token.size(), 43u);
    EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_"),
              std::string::npos);
    seen.insert(token);
  }
  EXPECT_EQ(seen.size(), 200u);
}

TEST(SecretTokenTest, DigestIsSha256Hex) {
  EXPECT_EQ(tokenDigest("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(tokenDigest(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
}

TEST(PasswordHashTest, Argon2idVerifiesOnlyTheSamePassword) {
  const std::string hash = hashPassword("correct horse");
  EXPECT_EQ(hash.rfind("$argon2id$", 0), 0u);
  EXPECT_NE(hash, hashPassword("correct horse")) << "salted";
  EXPECT_TRUE(verifyPassword("correct horse", hash));
  EXPECT_FALSE(verifyPassword("correct horse ", hash));
  EXPECT_FALSE(verifyPassword("correct horse", "not a hash"));
}

TEST(UuidTest, Version7AndInCreationOrder) {
  std::string previous;
  for (int i = 0; i < 5000; ++i) {
    const std::string id = newUuidV7();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '7');
    EXPECT_NE(std::string("89ab").find(id[19]), std::string::npos);
    EXPECT_LT(previous, id);
    previous = id;
  }
}

// Counts in a map, as the database keeps them in a table.
class MapAttemptStore : public AttemptStore {
 public:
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
  AttemptWindow window(3, 60s, std::make_shared<MapAttemptStore>(), "login");
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(window.tryAttempt("ann", at(std::chrono::seconds(i))));
  EXPECT_EQ(window.tryAttempt("ann", at(10s)), 50s);
  EXPECT_EQ(window.tryAttempt("ann", at(59500ms)), 1s) << "refused attempts do not stretch the window";
  EXPECT_FALSE(window.tryAttempt("bob", at(10s)));
  EXPECT_FALSE(window.tryAttempt("ann", at(60s))) << "a new window opens";
  EXPECT_FALSE(window.tryAttempt("ann", at(61s)));
}

TEST(AttemptWindowTest, AForgivenAttemptNoLongerCounts) {
  using namespace std::chrono_literals;
  AttemptWindow window(2, 60s, std::make_shared<MapAttemptStore>(), "login");
  EXPECT_FALSE(window.tryAttempt("ann", at(0s)));
  EXPECT_FALSE(window.tryAttempt("ann", at(1s)));
  window.forgive("ann");
  EXPECT_FALSE(window.tryAttempt("ann", at(2s)));
  EXPECT_EQ(window.tryAttempt("ann", at(3s)), 57s);
  window.forgive("nobody");
  EXPECT_FALSE(window.tryAttempt("nobody", at(3s))) << "forgiving an unknown key gives it nothing extra";
  EXPECT_FALSE(window.tryAttempt("nobody", at(3s)));
  EXPECT_TRUE(window.tryAttempt("nobody", at(3s)));
}

}  // namespace
}  // namespace keldran
