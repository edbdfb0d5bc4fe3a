/*
 * Serves the account endpoints (registration, login, the current account, forgotten and reset
 * passwords, token refresh and logout), which registerAuthRoutes binds under the API root. Each
 * handler reads its JSON body through JsonReader and collects field problems, which refuseAny
 * turns into a refusal before any database work. It then works in a read or write transaction of
 * the context's database. Sessions store only digests of their tokens: renewTokens mints the plain
 * pair, which the client sees once. The context's attempt windows throttle the open calls, and
 * unknown emails take the same steps as known ones so that timing does not reveal them.
 */
#include <chrono>

#include "common/text.h"
#include "domain/account_rules.h"
#include "domain/instant.h"
#include "domain/json_reader.h"
#include "domain/secret_token.h"
#include "domain/service_clock.h"
#include "domain/text.h"
#include "domain/time_zone.h"
#include "http/authentication.h"
#include "http/json_body.h"
#include "http/problem.h"
#include "http/routes.h"
#include "platform/password_hash.h"
#include "platform/random_ids.h"
#include "storage/password_resets_repository.h"
#include "storage/sessions_repository.h"
#include "storage/settings_repository.h"
#include "storage/users_repository.h"

namespace keldran::http {
namespace {

using std::chrono::days;
using std::chrono::milliseconds;
using std::chrono::minutes;

// Lifetimes are millisecond counts so they add straight to serviceNow() values: 30 days is
// 2,592,000,000 and 30 minutes is 1,800,000.
constexpr EpochMillis kAccessLifetime = std::chrono::duration_cast<milliseconds>(days(30)).count();
constexpr EpochMillis kRefreshLifetime = std::chrono::duration_cast<milliseconds>(days(180)).count();
constexpr EpochMillis kResetLifetime = std::chrono::duration_cast<milliseconds>(minutes(30)).count();
constexpr const char* kPlanFree = "free";
// One text for an unknown email and a wrong password, so the answer does not tell which of the two
// failed.
constexpr const char* kInvalidCredentials = "Invalid email or password";
// Sent for every well-formed email, whether or not a reset was stored for an account.
constexpr const char* kForgotDetail = "If the email exists, a reset link has been sent.";
constexpr const char* kInvalidResetLink = "This reset link is invalid or has expired";
constexpr const char* kInvalidRefreshToken = "This session has ended; sign in again";

struct TokenPair {
  std::string accessToken;
  std::string refreshToken;
};

// The account as clients see it; the password hash is left out.
nlohmann::json userJson(const storage::UserRecord& user) {
  return {{"id", user.id},
          {"email", user.email},
          {"display_name", user.displayName},
          {"plan", user.plan},
          {"created_at", formatInstant(user.createdAt)}};
}

nlohmann::json tokensJson(const TokenPair& tokens) {
  return {{"access_token", tokens.accessToken}, {"refresh_token", tokens.refreshToken}, {"token_type", "Bearer"}};
}

// Fills a session with a new token pair; only their digests are kept.
TokenPair renewTokens(storage::SessionRecord& session, EpochMillis now) {
  TokenPair tokens{platform::newSecretToken(), platform::newSecretToken()};
  session.accessTokenHash = tokenDigest(tokens.accessToken);
  session.refreshTokenHash = tokenDigest(tokens.refreshToken);
  // Both expiries count from the same now, so a rotated session gets a fresh 30-day access and
  // 180-day refresh lifetime rather than keeping its old ends.
  session.accessExpiresAt = now + kAccessLifetime;
  session.refreshExpiresAt = now + kRefreshLifetime;
  return tokens;
}

// Runs inside the caller's transaction, so the session commits together with whatever else that
// transaction writes. The empty hashes and zero expiries are placeholders that renewTokens
// overwrites before the insert.
TokenPair openSession(storage::Transaction& tx, const std::string& userId) {
  const EpochMillis now = serviceNow();
  storage::SessionRecord session{platform::newUuidV7(), userId, "", "", 0, 0, now};
  TokenPair tokens = renewTokens(session, now);
  storage::SessionsRepository(tx).insert(session);
  return tokens;
}

// The JSON body of a call limited per client address; the attempt counts
// whether or not the body is readable.
nlohmann::json addressLimitedBody(AppContext& context, const Request& request) {
  // The attempt is taken before parsing, so malformed bodies count too; a returned wait becomes a
  // 429 carrying that wait.
  if (auto wait = context.addressAttempts.tryAttempt(request.clientAddress, serviceNow())) throw tooManyRequests(*wait);
  return parseJsonObject(request);
}

struct Credentials {
  std::string email;  // normalised
  std::string password;
};

// A missing field becomes an empty string; requiredString has already recorded the problem for the
// caller's refuseAny.
Credentials readCredentials(JsonReader& in) {
  std::string email = normaliseEmail(in.requiredString("email").value_or(""));
  return Credentials{std::move(email), in.requiredString("password").value_or("")};
}

void addProblem(Problems& problems, const char* field, const std::optional<std::string>& problem) {
  if (problem) problems.invalid(field, *problem);
}

// A password check of the same cost for an unknown email, so that timing does
// not tell which emails have accounts.
bool verifyAgainstDummy(const std::string& password) {
  // Hashed once, on first use. Its password is a fresh random secret, so the verify result is
  // ignored and the answer is always false.
  static const std::string dummyHash = platform::hashPassword(platform::newSecretToken());
  platform::verifyPassword(password, dummyHash);
  return false;
}

Response registerAccount(AppContext& context, const Request& request) {
  const nlohmann::json body = addressLimitedBody(context, request);
  Problems problems;
  JsonReader in(body, "", problems);
  const auto [email, password] = readCredentials(in);
  const std::string displayName(common::trimSpace(in.requiredString("display_name").value_or("")));
  // The zone of the trader's machine, so that a new account's days are the trader's days at once.
  AccountSettings settings;
  // Optional: without the field, the timezone keeps the AccountSettings default.
  if (in.has("timezone")) settings.timezone = common::trimSpace(in.text("timezone").value_or(""));
  // This first refusal stops on fields that are missing or of the wrong type, so the rule checks
  // below only judge values that were actually read.
  refuseAny(problems);
  addProblem(problems, "email", emailProblem(email));
  addProblem(problems, "password", passwordProblem(password));
  addProblem(problems, "display_name", displayNameProblem(displayName));
  if (!isKnownTimeZone(settings.timezone))
    problems.invalid("timezone", "must be a time zone name such as Europe/Istanbul");
  refuseAny(problems);

  // The password is hashed before the write transaction opens, so the costly hash does not hold
  // it.
  storage::UserRecord user{platform::newUuidV7(), email, displayName, kPlanFree, platform::hashPassword(password),
                           serviceNow()};
  const TokenPair tokens = context.db.write([&](storage::Transaction& tx) {
    // A duplicate email makes insert return false. The throw leaves before any settings or session
    // are written.
    if (!storage::UsersRepository(tx).insert(user)) throw conflict("An account with this email already exists");
    storage::SettingsRepository(tx).insert(user.id, settings);
    return openSession(tx, user.id);
  });
  context.log.line("account registered: " + user.id);
  return Response::json(201, {{"tokens", tokensJson(tokens)}, {"user", userJson(user)}});
}

Response login(AppContext& context, const Request& request) {
  const nlohmann::json body = addressLimitedBody(context, request);
  Problems problems;
  JsonReader in(body, "", problems);
  const Credentials credentials = readCredentials(in);
  const std::string& email = credentials.email;
  const std::string& password = credentials.password;
  refuseAny(problems);

  // Counted as failed until the password proves right, so that concurrent
  // guesses cannot get past the limit.
  if (auto wait = context.failedLogins.tryAttempt(email, serviceNow())) throw tooManyRequests(*wait);
  const auto user =
      context.db.read([&](storage::Transaction& tx) { return storage::UsersRepository(tx).findByEmail(email); });
  // An unknown email still pays for one password verification, against the dummy hash.
  const bool valid = user ? platform::verifyPassword(password, user->passwordHash) : verifyAgainstDummy(password);
  if (!valid) throw unauthorized(kInvalidCredentials);
  // Only a proven password clears the email's failure count.
  context.failedLogins.forgive(email);
  // The user is present here: when it is absent, valid is false and the call has already thrown.
  const TokenPair tokens = context.db.write([&](storage::Transaction& tx) { return openSession(tx, user->id); });
  return Response::json(200, {{"tokens", tokensJson(tokens)}, {"user", userJson(*user)}});
}

Response me(AppContext& context, const Request& request) {
  // Authentication and lookup share one read transaction. An account that is gone while its
  // session lives answers as not signed in.
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    const auto user = storage::UsersRepository(tx).findById(caller.userId);
    if (!user) throw notSignedIn();
    return Response::json(200, userJson(*user));
  });
}

Response forgotPassword(AppContext& context, const Request& request) {
  const nlohmann::json body = addressLimitedBody(context, request);
  Problems problems;
  JsonReader in(body, "", problems);
  const std::string email = normaliseEmail(in.requiredString("email").value_or(""));
  refuseAny(problems);
  addProblem(problems, "email", emailProblem(email));
  refuseAny(problems);

  // An unknown email stores a reset for no account: the same statements and the
  // same commit, so the time of the answer does not tell which emails have accounts.
  const std::string token = platform::newSecretToken();
  // issued is true only when the email belongs to an account; the reset row is stored either way.
  const bool issued = context.db.write([&](storage::Transaction& tx) {
    const auto user = storage::UsersRepository(tx).findByEmail(email);
    const EpochMillis now = serviceNow();
    storage::PasswordResetsRepository(tx).insert(tokenDigest(token), user ? std::optional(user->id) : std::nullopt,
                                                 now + kResetLifetime, now);
    return user.has_value();
  });
  nlohmann::json reply = {{"detail", kForgotDetail}};
  // Log delivery writes the token to the service log, while Direct returns it in the reply. For an
  // unknown email neither happens.
  if (issued && context.resetDelivery == ResetDelivery::Log)
    context.log.line("password reset for " + email + ": token " + token + " (valid 30 minutes)");
  if (issued && context.resetDelivery == ResetDelivery::Direct) reply["reset_token"] = token;
  return Response::json(200, reply);
}

Response resetPassword(AppContext& context, const Request& request) {
  const nlohmann::json body = addressLimitedBody(context, request);
  Problems problems;
  JsonReader in(body, "", problems);
  const std::string token = in.requiredString("token").value_or("");
  const std::string password = in.requiredString("new_password").value_or("");
  refuseAny(problems);
  addProblem(problems, "new_password", passwordProblem(password));
  refuseAny(problems);

  // A guessed token costs a lookup, never a password hash.
  const std::string tokenHash = tokenDigest(token);
  const bool usable = context.db.read([&](storage::Transaction& tx) {
    return storage::PasswordResetsRepository(tx).isUsable(tokenHash, serviceNow());
  });
  if (!usable) throw badRequest(kInvalidResetLink);
  const std::string passwordHash = platform::hashPassword(password);
  context.db.write([&](storage::Transaction& tx) {
    storage::PasswordResetsRepository resets(tx);
    const EpochMillis now = serviceNow();
    // consume checks again inside the write. A token spent by a concurrent call after the read
    // above yields no user and the same 400.
    const auto userId = resets.consume(tokenHash, now);
    if (!userId) throw badRequest(kInvalidResetLink);
    // The password change, the account's resets and the removal of all its sessions commit
    // together, so every existing sign-in ends with the old password.
    resets.endAllOf(*userId, now);
    storage::UsersRepository(tx).updatePasswordHash(*userId, passwordHash);
    storage::SessionsRepository(tx).removeAllOf(*userId);
  });
  return Response::noContent();
}

// tokens is set when the rotation succeeds, and endedSession when a reused token ended a session.
// An expired or unknown token leaves both empty.
struct Rotation {
  std::optional<TokenPair> tokens;
  std::optional<std::string> endedSession;
};

// A refresh token works once. Its second use, whoever sends it, means two parties
// hold it: the session it was exchanged in ends, for the owner and the thief alike.
Rotation rotate(storage::Transaction& tx, const std::string& refreshTokenHash) {
  storage::SessionsRepository sessions(tx);
  const EpochMillis now = serviceNow();
  auto session = sessions.findByRefreshHash(refreshTokenHash);
  // An expired refresh token ends nothing: the empty result becomes a 401 and the session row
  // stays.
  if (session && session->refreshExpiresAt <= now) return {};
  if (session) {
    // The old expiry is kept before renewTokens overwrites it. rotateTokens matches on the old
    // hash and old expiry, and it returns false when another call rotated the row first.
    const EpochMillis oldExpiry = session->refreshExpiresAt;
    TokenPair renewed = renewTokens(*session, now);
    if (sessions.rotateTokens(*session, refreshTokenHash, oldExpiry)) return {std::move(renewed), std::nullopt};
  }
  // Spent meanwhile by a concurrent call, or earlier.
  const auto spentIn = session ? std::optional(session->id) : sessions.sessionOfSpentToken(refreshTokenHash);
  if (spentIn) sessions.remove(*spentIn);
  return {std::nullopt, spentIn};
}

Response refresh(AppContext& context, const Request& request) {
  // Unlike the other open calls, this one takes no address attempt.
  const nlohmann::json body = parseJsonObject(request);
  Problems problems;
  JsonReader in(body, "", problems);
  const std::string refreshToken = in.requiredString("refresh_token").value_or("");
  refuseAny(problems);

  const Rotation rotation =
      context.db.write([&](storage::Transaction& tx) { return rotate(tx, tokenDigest(refreshToken)); });
  if (rotation.endedSession)
    context.log.line("a spent refresh token was used again: session " + *rotation.endedSession + " ended");
  // Expired, unknown and reused tokens all answer with the same 401.
  if (!rotation.tokens) throw unauthorized(kInvalidRefreshToken);
  return Response::json(200, {{"tokens", tokensJson(*rotation.tokens)}});
}

Response logout(AppContext& context, const Request& request) {
  // Authentication and removal share one write, so the session removed is exactly the one the
  // token named.
  context.db.write([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    storage::SessionsRepository(tx).remove(caller.sessionId);
  });
  return Response::noContent();
}

}  // namespace

void registerAuthRoutes(Router& router, AppContext& context) {
  const std::string auth = std::string(kApiRoot) + "/auth";
  router.add("POST", auth + "/register", withContext(context, registerAccount));
  router.add("POST", auth + "/login", withContext(context, login));
  router.add("GET", auth + "/me", withContext(context, me));
  router.add("POST", auth + "/forgot-password", withContext(context, forgotPassword));
  router.add("POST", auth + "/reset-password", withContext(context, resetPassword));
  router.add("POST", auth + "/refresh", withContext(context, refresh));
  router.add("POST", auth + "/logout", withContext(context, logout));
}

}  // namespace keldran::http
