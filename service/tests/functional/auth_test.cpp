/*
 * Functional tests of sign-up, sign-in, password reset and sessions against a running service,
 * driven over HTTP and checked through the database and the server log. They cover how
 * registration input is normalised and validated, that only digests of secrets are stored, and
 * login lockout. They also cover per-address rate limits, reset tokens, and refresh-token rotation
 * with detection of a spent token used again. Several tests run many clients on threads at once to
 * check that limits hold under concurrency. LogDeliveryTest starts the server without the extra
 * arguments and checks that the reset token then appears only in the log.
 */
#include <soci/soci.h>

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <thread>

#include "support/service_test.h"

namespace keldran::testing {
namespace {

using AuthTest = ServiceTest;

// The email is trimmed and lowercased and the display name trimmed, but the password keeps its
// blanks. A 43-character access token is 32 bytes in unpadded base64url: 32 × 4 ÷ 3 = 42.7,
// rounded up.
TEST_F(AuthTest, RegisterNormalisesAndSignsIn) {
  const Reply reply =
      api().post("/auth/register",
                 {{"email", "  Ann.Trader@Example.COM "}, {"password", " spaced pass "}, {"display_name", "  Ann  "}});
  ASSERT_EQ(reply.status, 201) << reply.body;
  const nlohmann::json body = reply.json();
  EXPECT_EQ(body["user"]["email"], "ann.trader@example.com");
  EXPECT_EQ(body["user"]["display_name"], "Ann");
  EXPECT_EQ(body["user"]["plan"], "free");
  const std::string access = body["tokens"]["access_token"];
  EXPECT_EQ(access.size(), 43u) << "32 random bytes in base64url";
  EXPECT_NE(access, body["tokens"]["refresh_token"]);

  const Reply me = api().get("/auth/me", access);
  ASSERT_EQ(me.status, 200);
  EXPECT_EQ(me.json()["email"], "ann.trader@example.com");
  EXPECT_EQ(me.json()["display_name"], "Ann");

  // The password counts exactly as typed, blanks included.
  EXPECT_EQ(api().post("/auth/login", {{"email", "ANN.TRADER@example.com"}, {"password", " spaced pass "}}).status,
            200);
  // Without its blanks the password no longer matches, while the email matches in any letter case.
  EXPECT_EQ(api().post("/auth/login", {{"email", "ann.trader@example.com"}, {"password", "spaced pass"}}).status, 401);
}

// A zone given at sign-up is trimmed and stored, and leaving it out stores UTC. A zone of the
// wrong JSON type is a 400, not a 422, and creates no account, so the count stays at the three
// from the loop.
TEST_F(AuthTest, ANewAccountTakesTheZoneGivenAtRegistrationElseUtc) {
  const struct {
    nlohmann::json zone;
    std::string stored;
  } cases[] = {{" Europe/Istanbul ", "Europe/Istanbul"}, {"America/New_York", "America/New_York"}, {nullptr, "UTC"}};
  int n = 0;
  for (const auto& c : cases) {
    nlohmann::json body = {
        {"email", "trader" + std::to_string(++n) + "@example.com"}, {"password", "password1"}, {"display_name", "T"}};
    // A null case leaves the key out entirely instead of sending JSON null.
    if (!c.zone.is_null()) body["timezone"] = c.zone;
    const Reply reply = api().post("/auth/register", body);
    ASSERT_EQ(reply.status, 201) << reply.body;
    const std::string access = reply.json()["tokens"]["access_token"];
    EXPECT_EQ(api().get("/settings", access).json()["timezone"], c.stored) << c.zone;
  }
  const Reply wrongType =
      api().post("/auth/register",
                 {{"email", "x@example.com"}, {"password", "password1"}, {"display_name", "X"}, {"timezone", 3}});
  EXPECT_EQ(wrongType.status, 400) << wrongType.body;
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users"), 3);
}

// The password hash must start with the argon2id marker, and the access token must be kept as a
// 64-character value that does not contain the token itself.
TEST_F(AuthTest, StoresOnlyDigestsOfSecrets) {
  const TestUser ann = registerUser("ann@example.com", "correct horse");
  auto session = database().connect();
  std::string passwordHash, accessHash;
  *session << "SELECT password_hash FROM users", soci::into(passwordHash);
  *session << "SELECT access_token_hash FROM sessions", soci::into(accessHash);
  EXPECT_EQ(passwordHash.rfind("$argon2id$", 0), 0u) << passwordHash;
  EXPECT_EQ(accessHash.size(), 64u);
  EXPECT_EQ(accessHash.find(ann.accessToken), std::string::npos);
}

// The leading blank and capital letters are normalised away before the uniqueness check, so this
// collides and no second user is stored.
TEST_F(AuthTest, DuplicateEmailInAnyLetterCaseIsAConflict) {
  registerUser("ann@example.com");
  const Reply reply = api().post(
      "/auth/register", {{"email", " ANN@example.com"}, {"password", "another pass"}, {"display_name", "Other"}});
  EXPECT_EQ(reply.status, 409);
  EXPECT_EQ(reply.json()["detail"], "An account with this email already exists");
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users"), 1);
}

// Each case breaks one rule and must give a 422 whose first error names the field and message,
// with the detail joining them by a space. 250 letters plus "@example.com" make 262 characters,
// over 254. A display name of only blanks trims to nothing.
TEST_F(AuthTest, RegistrationRulesNameTheField) {
  const struct {
    nlohmann::json body;
    std::string field;
    std::string message;
  } cases[] = {
      {{{"email", "not-an-email"}, {"password", "password1"}, {"display_name", "A"}},
       "email",
       "must be a valid email address"},
      {{{"email", "a@b"}, {"password", "password1"}, {"display_name", "A"}}, "email", "must be a valid email address"},
      {{{"email", std::string(250, 'a') + "@example.com"}, {"password", "password1"}, {"display_name", "A"}},
       "email",
       "must be at most 254 characters"},
      {{{"email", "a@example.com"}, {"password", "short"}, {"display_name", "A"}},
       "password",
       "must be 8 to 1024 characters"},
      {{{"email", "a@example.com"}, {"password", std::string(1025, 'p')}, {"display_name", "A"}},
       "password",
       "must be 8 to 1024 characters"},
      {{{"email", "a@example.com"}, {"password", "password1"}, {"display_name", "   "}},
       "display_name",
       "must be 1 to 80 characters"},
      {{{"email", "a@example.com"}, {"password", "password1"}, {"display_name", std::string(81, 'n')}},
       "display_name",
       "must be 1 to 80 characters"},
      {{{"password", "password1"}, {"display_name", "A"}}, "email", "is required"},
      {{{"email", "a@example.com"}, {"password", "password1"}, {"display_name", "A"}, {"timezone", "Mars/Olympus"}},
       "timezone",
       "must be a time zone name such as Europe/Istanbul"},
      {{{"email", "a@example.com"}, {"password", "password1"}, {"display_name", "A"}, {"timezone", ""}},
       "timezone",
       "must be a time zone name such as Europe/Istanbul"},
  };
  for (const auto& c : cases) {
    const Reply reply = api().post("/auth/register", c.body);
    ASSERT_EQ(reply.status, 422) << c.body.dump();
    const nlohmann::json body = reply.json();
    EXPECT_EQ(body["errors"][0]["field"], c.field);
    EXPECT_EQ(body["errors"][0]["message"], c.message);
    EXPECT_EQ(body["detail"], c.field + " " + c.message);
  }
  // None of the refused requests left a user behind.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM users"), 0);
  // Limits are in characters, not bytes: 80 two-byte letters are a valid name.
  std::string name;
  // "ş" takes two bytes in UTF-8, so this name is 160 bytes but 80 characters.
  for (int i = 0; i < 80; ++i) name += "ş";
  EXPECT_EQ(api()
                .post("/auth/register", {{"email", "a@example.com"}, {"password", "password1"}, {"display_name", name}})
                .status,
            201);
}

// Same status and a byte-identical body, so the reply does not reveal whether the email has an
// account.
TEST_F(AuthTest, WrongEmailOrPasswordGetTheSameAnswer) {
  registerUser("ann@example.com", "correct horse");
  const Reply wrongPassword = api().post("/auth/login", {{"email", "ann@example.com"}, {"password", "wrong horse"}});
  const Reply unknownEmail = api().post("/auth/login", {{"email", "bob@example.com"}, {"password", "correct horse"}});
  EXPECT_EQ(wrongPassword.status, 401);
  EXPECT_EQ(unknownEmail.status, 401);
  EXPECT_EQ(wrongPassword.json()["detail"], "Invalid email or password");
  EXPECT_EQ(wrongPassword.body, unknownEmail.body);
}

// After five wrong passwords for one email, the sixth attempt is 429 even with the right password
// and other letter case. Retry-After must lie between 840 and 900 seconds, with 840 itself
// refused. A login for a different email is unaffected.
TEST_F(AuthTest, FiveFailedLoginsLockTheEmailForTheWindow) {
  registerUser("ann@example.com", "correct horse");
  registerUser("bob@example.com", "correct horse");
  for (int i = 0; i < 5; ++i)
    ASSERT_EQ(api().post("/auth/login", {{"email", "ann@example.com"}, {"password", "wrong"}}).status, 401);
  const Reply locked = api().post("/auth/login", {{"email", "Ann@Example.com"}, {"password", "correct horse"}});
  EXPECT_EQ(locked.status, 429) << "even the right password waits for the window";
  // A missing header reads as "0", which fails the bound checks instead of throwing in stoi.
  const int retryAfter = std::stoi(locked.header("Retry-After").value_or("0"));
  EXPECT_GT(retryAfter, 14 * 60);
  EXPECT_LE(retryAfter, 15 * 60);
  EXPECT_EQ(api().post("/auth/login", {{"email", "bob@example.com"}, {"password", "correct horse"}}).status, 200)
      << "another email is not affected";
}

// Twelve wrong logins race on separate connections. Exactly five must be judged as wrong passwords
// and seven refused as locked, so requests running in parallel cannot go past the count.
TEST_F(AuthTest, ConcurrentWrongPasswordsStillStopAtFive) {
  registerUser("ann@example.com", "correct horse");
  constexpr int kAttempts = 12;
  std::vector<int> statuses(kAttempts);
  std::vector<std::thread> threads;
  for (int i = 0; i < kAttempts; ++i)
    threads.emplace_back([&, i] {
      ApiClient client(port());
      statuses[i] = client.post("/auth/login", {{"email", "ann@example.com"}, {"password", "wrong horse"}}).status;
    });
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 401), 5);
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 429), kAttempts - 5);
}

// 31 forgot-password calls come from one address, each for a different email, so the limit is
// counted per address. 30 pass and the 31st gets 429 with Retry-After, and that same budget then
// refuses a login.
TEST_F(AuthTest, ThirtyAttemptsAMinutePerAddress) {
  int accepted = 0;
  Reply last;
  for (int i = 0; i < 31; ++i) {
    last = api().post("/auth/forgot-password", {{"email", "nobody" + std::to_string(i) + "@example.com"}});
    accepted += last.status == 200;
  }
  EXPECT_EQ(accepted, 30);
  EXPECT_EQ(last.status, 429);
  EXPECT_TRUE(last.header("Retry-After"));
  const Reply login = api().post("/auth/login", {{"email", "a@example.com"}, {"password", "password1"}});
  EXPECT_EQ(login.status, 429) << "login shares the address limit";
}

// 30 guessed reset tokens each get 400 and the 31st gets 429. After that a forgot-password call is
// also refused, so both draw on one per-address count.
TEST_F(AuthTest, ResetPasswordSharesTheAddressLimit) {
  int refusedAsInvalid = 0;
  Reply last;
  for (int i = 0; i < 31; ++i) {
    last = api().post("/auth/reset-password", {{"token", "guess-" + std::to_string(i)}, {"new_password", "password1"}});
    refusedAsInvalid += last.status == 400;
  }
  EXPECT_EQ(refusedAsInvalid, 30);
  EXPECT_EQ(last.status, 429);
  EXPECT_TRUE(last.header("Retry-After"));
  EXPECT_EQ(api().post("/auth/forgot-password", {{"email", "a@example.com"}}).status, 429);
}

// The server's processor time in seconds, user and system, from /proc.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The command name in field 2 sits in parentheses and may contain spaces or ')'. Parsing
  // therefore starts two characters past the last ')', at field 3.
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  unsigned long long user = 0, system = 0;
  // i starts at 3 so it matches the stat field numbers; fields 14 and 15 are user and system time
  // in clock ticks, and reading stops after 15.
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14) user = std::stoull(field);
    if (i == 15) system = std::stoull(field);
  }
  // Ticks become seconds by dividing by the tick rate: 250 ticks at 100 per second is 2.5 s.
  return static_cast<double>(user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Each password hash takes a sizeable fraction of a second of processor time; a
// guessed reset token must not cost one.
TEST_F(AuthTest, GuessedResetTokensCostNoPasswordHash) {
  // Twelve guesses stay under the 30-per-address limit, so each one is answered 400. The server's
  // processor time across all of them must grow by less than 0.6 s.
  const double before = cpuSeconds(server().pid());
  for (int i = 0; i < 12; ++i) {
    const Reply reply =
        api().post("/auth/reset-password", {{"token", "guess-" + std::to_string(i)}, {"new_password", "password1"}});
    ASSERT_EQ(reply.status, 400) << reply.body;
  }
  EXPECT_LT(cpuSeconds(server().pid()) - before, 0.6) << "twelve hashes would take well over a second";
}

// A reset token issued before a password change is refused afterwards with the invalid-or-expired
// message, while the changed password still signs in.
TEST_F(AuthTest, APasswordChangeEndsOutstandingResetLinks) {
  const TestUser ann = registerUser("ann@example.com", "old password");
  const std::string token = api().post("/auth/forgot-password", {{"email", ann.email}}).json()["reset_token"];
  ASSERT_EQ(api()
                .patch("/settings/password", {{"current_password", "old password"}, {"new_password", "new password"}},
                       ann.accessToken)
                .status,
            204);
  const Reply stale = api().post("/auth/reset-password", {{"token", token}, {"new_password", "attacker password"}});
  EXPECT_EQ(stale.status, 400);
  EXPECT_EQ(stale.json()["detail"], "This reset link is invalid or has expired");
  EXPECT_EQ(api().post("/auth/login", {{"email", ann.email}, {"password", "new password"}}).status, 200);
}

// Known and unknown emails both get 200 with the same detail. Only the known one's reply carries
// reset_token, and only under the server arguments this fixture passes.
TEST_F(AuthTest, ForgotResetAndSignInWithTheNewPassword) {
  const TestUser ann = registerUser("ann@example.com", "old password");
  const Reply unknown = api().post("/auth/forgot-password", {{"email", "nobody@example.com"}});
  const Reply forgot = api().post("/auth/forgot-password", {{"email", " ANN@example.com "}});
  ASSERT_EQ(forgot.status, 200);
  EXPECT_EQ(unknown.status, 200);
  EXPECT_EQ(unknown.json()["detail"], forgot.json()["detail"]);
  EXPECT_FALSE(unknown.json().contains("reset_token"));
  const std::string token = forgot.json()["reset_token"];

  // A 422 for a too-short new password leaves the token usable, so the next attempt succeeds.
  EXPECT_EQ(api().post("/auth/reset-password", {{"token", token}, {"new_password", "short"}}).status, 422);
  ASSERT_EQ(api().post("/auth/reset-password", {{"token", token}, {"new_password", "new password"}}).status, 204)
      << "a refused password does not use up the token";
  // Sessions from before the reset end and only the new password signs in. A used token is then
  // refused, as is one that was never issued.
  EXPECT_EQ(api().get("/auth/me", ann.accessToken).status, 401) << "a reset ends every session";
  EXPECT_EQ(api().post("/auth/login", {{"email", ann.email}, {"password", "old password"}}).status, 401);
  EXPECT_EQ(api().post("/auth/login", {{"email", ann.email}, {"password", "new password"}}).status, 200);

  const Reply again = api().post("/auth/reset-password", {{"token", token}, {"new_password", "third password"}});
  EXPECT_EQ(again.status, 400);
  EXPECT_EQ(again.json()["detail"], "This reset link is invalid or has expired");
  EXPECT_EQ(api().post("/auth/reset-password", {{"token", "made-up"}, {"new_password", "third password"}}).status, 400);
}

// Each call stores one password_resets row whether or not the email is known, and rows for unknown
// emails have a null user_id. Three calls give 3 rows, 2 of them null.
TEST_F(AuthTest, ForgotPasswordDoesTheSameWorkWhetherOrNotTheEmailHasAnAccount) {
  registerUser("ann@example.com");
  for (const std::string email : {"nobody@example.com", "ann@example.com", "someone@example.org"})
    ASSERT_EQ(api().post("/auth/forgot-password", {{"email", email}}).status, 200) << email;
  // One stored reset per call: the known email's for its account, the others' for none.
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM password_resets"), 3);
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM password_resets WHERE user_id IS NULL"), 2);
}

// Overwriting every stored expiry with 1 makes the token count as expired. It gets the same
// message as an unknown token.
TEST_F(AuthTest, AnExpiredResetTokenIsRefused) {
  registerUser("ann@example.com");
  const std::string token = api().post("/auth/forgot-password", {{"email", "ann@example.com"}}).json()["reset_token"];
  auto session = database().connect();
  *session << "UPDATE password_resets SET expires_at = 1";
  const Reply reply = api().post("/auth/reset-password", {{"token", token}, {"new_password", "new password"}});
  EXPECT_EQ(reply.status, 400);
  EXPECT_EQ(reply.json()["detail"], "This reset link is invalid or has expired");
}

// Using the newer of two tokens for one account ends the older one, while a token issued to a
// different account still works.
TEST_F(AuthTest, AResetEndsEveryOtherResetTokenOfTheAccount) {
  registerUser("ann@example.com");
  registerUser("bob@example.com");
  const auto forgot = [&](const std::string& email) {
    return api().post("/auth/forgot-password", {{"email", email}}).json()["reset_token"].get<std::string>();
  };
  const std::string older = forgot("ann@example.com");
  const std::string newer = forgot("ann@example.com");
  const std::string bobs = forgot("bob@example.com");
  ASSERT_EQ(api().post("/auth/reset-password", {{"token", newer}, {"new_password", "newer password"}}).status, 204);
  const Reply stale = api().post("/auth/reset-password", {{"token", older}, {"new_password", "older password"}});
  EXPECT_EQ(stale.status, 400);
  EXPECT_EQ(stale.json()["detail"], "This reset link is invalid or has expired");
  EXPECT_EQ(api().post("/auth/login", {{"email", "ann@example.com"}, {"password", "newer password"}}).status, 200);
  EXPECT_EQ(api().post("/auth/reset-password", {{"token", bobs}, {"new_password", "bobs new password"}}).status, 204)
      << "another account's token is untouched";
}

// With no extra server arguments, the reset token is left out of the reply and is found only in
// the server log.
class LogDeliveryTest : public ServiceTest {
 protected:
  std::vector<std::string> extraArguments() const override { return {}; }
};

TEST_F(LogDeliveryTest, ResetTokenGoesToTheLogOnly) {
  registerUser("ann@example.com");
  const Reply forgot = api().post("/auth/forgot-password", {{"email", "ann@example.com"}});
  ASSERT_EQ(forgot.status, 200);
  EXPECT_FALSE(forgot.json().contains("reset_token"));
  const std::string log = server().log();
  const std::string marker = "password reset for ann@example.com: token ";
  const auto at = log.find(marker);
  ASSERT_NE(at, std::string::npos) << log;
  // Reads 43 characters after the marker, the token length seen in the registration test.
  const std::string token = log.substr(at + marker.size(), 43);
  EXPECT_EQ(api().post("/auth/reset-password", {{"token", token}, {"new_password", "from the log"}}).status, 204);
  EXPECT_EQ(api().post("/auth/login", {{"email", "ann@example.com"}, {"password", "from the log"}}).status, 200);
}

// A refresh returns a new pair and retires the old access token. Logout ends only the calling
// session: its access and refresh tokens both fail, while a session from a separate login keeps
// working.
TEST_F(AuthTest, RefreshRotatesThePairAndLogoutEndsTheSession) {
  const TestUser ann = registerUser("ann@example.com");
  const Reply refreshed = api().post("/auth/refresh", {{"refresh_token", ann.refreshToken}});
  ASSERT_EQ(refreshed.status, 200);
  const std::string access = refreshed.json()["tokens"]["access_token"];
  const std::string refresh = refreshed.json()["tokens"]["refresh_token"];
  EXPECT_EQ(api().get("/auth/me", ann.accessToken).status, 401) << "the old access token is replaced";
  EXPECT_EQ(api().get("/auth/me", access).status, 200);

  const Reply other = api().post("/auth/login", {{"email", ann.email}, {"password", ann.password}});
  const std::string otherAccess = other.json()["tokens"]["access_token"];
  EXPECT_EQ(api().post("/auth/logout", nlohmann::json::object(), access).status, 204);
  EXPECT_EQ(api().get("/auth/me", access).status, 401);
  EXPECT_EQ(api().post("/auth/refresh", {{"refresh_token", refresh}}).status, 401);
  EXPECT_EQ(api().get("/auth/me", otherAccess).status, 200) << "logout ends only the calling session";
}

// A refresh token used a second time was copied: the session it was exchanged in
// ends, whether the copy is used after the owner or the owner after the copy.
TEST_F(AuthTest, ASpentRefreshTokenUsedAgainEndsItsSession) {
  // The registration refresh token is spent once, and the pair it gave is spent again, so
  // replaying the first token is a second use. That replay ends the session at the end of the
  // chain, so its latest access and refresh tokens fail. The separate login session stays,
  // spent-token records go with the ended session, and the event is logged.
  const TestUser ann = registerUser("ann@example.com");
  const Reply other = api().post("/auth/login", {{"email", ann.email}, {"password", ann.password}});
  const std::string otherAccess = other.json()["tokens"]["access_token"];

  const Reply first = api().post("/auth/refresh", {{"refresh_token", ann.refreshToken}});
  ASSERT_EQ(first.status, 200);
  const Reply second = api().post("/auth/refresh", {{"refresh_token", first.json()["tokens"]["refresh_token"]}});
  ASSERT_EQ(second.status, 200);
  const std::string access = second.json()["tokens"]["access_token"];
  const std::string refresh = second.json()["tokens"]["refresh_token"];
  ASSERT_EQ(api().get("/auth/me", access).status, 200);

  const Reply replay = api().post("/auth/refresh", {{"refresh_token", ann.refreshToken}});
  EXPECT_EQ(replay.status, 401);
  EXPECT_EQ(replay.json()["detail"], "This session has ended; sign in again");
  EXPECT_EQ(api().get("/auth/me", access).status, 401) << "the replay ended the session it was rotated into";
  EXPECT_EQ(api().post("/auth/refresh", {{"refresh_token", refresh}}).status, 401);
  EXPECT_EQ(api().get("/auth/me", otherAccess).status, 200) << "other sessions of the account stay";
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM spent_refresh_tokens"), 0) << "they went with their session";
  EXPECT_NE(server().log().find("a spent refresh token was used again"), std::string::npos) << server().log();
}

// Concurrent refreshes with one token: one of them exchanges it, and every other
// is a second use, which ends the session the winner got.
TEST_F(AuthTest, ConcurrentRefreshesWithOneTokenGiveOnePairAndEndTheSession) {
  // Fifteen refreshes with one token race on separate connections; exactly one gets 200 and
  // fourteen get 401. The winner's access token then fails because the others counted as reuse,
  // and no session row remains.
  const TestUser ann = registerUser("ann@example.com");
  constexpr int kClients = 15;
  std::vector<Reply> replies(kClients);
  std::vector<std::thread> clients;
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back([&, i] {
      // Each thread uses its own client and writes only its own slot in replies, and all threads
      // are joined before any reply is read.
      ApiClient client(port());
      replies[i] = client.post("/auth/refresh", {{"refresh_token", ann.refreshToken}});
    });
  for (auto& client : clients) client.join();
  const auto granted = std::count_if(replies.begin(), replies.end(), [](const Reply& r) { return r.status == 200; });
  const auto refused = std::count_if(replies.begin(), replies.end(), [](const Reply& r) { return r.status == 401; });
  EXPECT_EQ(granted, 1);
  EXPECT_EQ(refused, kClients - 1);
  for (const Reply& reply : replies) {
    if (reply.status == 200) {
      EXPECT_EQ(api().get("/auth/me", reply.json()["tokens"]["access_token"].get<std::string>()).status, 401);
    }
  }
  EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM sessions"), 0);
}

// No header, an empty bearer value, an unknown token, another scheme and a bare lowercase "bearer"
// must all give the same 401 problem body.
TEST_F(AuthTest, MissingOrUnknownTokensAreNotSignedIn) {
  registerUser("ann@example.com");
  const struct {
    Headers headers;
  } cases[] = {
      {{}},
      {{{"Authorization", "Bearer "}}},
      {{{"Authorization", "Bearer not-a-token"}}},
      {{{"Authorization", "Basic YW5uOnB3"}}},
      {{{"Authorization", "bearer"}}},
  };
  for (const auto& c : cases) {
    const Reply reply = api().send("GET", "/api/v1/auth/me", "", c.headers);
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.json()["detail"], "Not signed in");
    EXPECT_EQ(reply.json()["title"], "Unauthorized");
    EXPECT_EQ(reply.json()["status"], 401);
  }
}

// Neither password, none of the access or refresh tokens, not the reset token, and not a token
// placed in the query string may appear in the log. The server must stop with status 0 before the
// log is read.
TEST_F(AuthTest, TheLogHoldsNoSecrets) {
  const TestUser ann = registerUser("ann@example.com", "very secret words");
  const Reply login = api().post("/auth/login", {{"email", ann.email}, {"password", "very secret words"}});
  api().post("/auth/login", {{"email", ann.email}, {"password", "wrong secret words"}});
  const std::string resetToken = api().post("/auth/forgot-password", {{"email", ann.email}}).json()["reset_token"];
  api().get("/auth/me?token=" + ann.accessToken, ann.accessToken);
  ASSERT_EQ(stopServer(), 0);
  const std::string log = server().log();
  for (const std::string& secret :
       {std::string("very secret words"), std::string("wrong secret words"), ann.accessToken, ann.refreshToken,
        login.json()["tokens"]["access_token"].get<std::string>(), resetToken})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret << " in\n" << log;
}

// Overwriting the access expiry with 1 makes an otherwise valid token count as not signed in.
TEST_F(AuthTest, AnExpiredAccessTokenIsNotSignedIn) {
  const TestUser ann = registerUser("ann@example.com");
  auto session = database().connect();
  *session << "UPDATE sessions SET access_expires_at = 1";
  EXPECT_EQ(api().get("/auth/me", ann.accessToken).status, 401);
}

}  // namespace
}  // namespace keldran::testing
