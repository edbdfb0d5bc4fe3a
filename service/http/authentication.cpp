/*
 * Turns an "Authorization: Bearer" access token into the Caller behind it. It takes the token's
 * digest and looks up the session holding that digest. The first overload works inside a given
 * transaction, and the second opens a read of its own for it.
 */
#include "http/authentication.h"

#include "domain/secret_token.h"
#include "domain/service_clock.h"
#include "http/problem.h"
#include "storage/sessions_repository.h"

namespace keldran::http {
namespace {

constexpr std::string_view kBearerPrefix = "Bearer ";

}  // namespace

Caller authenticate(storage::Transaction& tx, const Request& request) {
  const auto header = request.header("Authorization");
  // The size check also refuses "Bearer " with nothing after it; the prefix must match case for
  // case.
  if (!header || header->size() <= kBearerPrefix.size() || header->compare(0, kBearerPrefix.size(), kBearerPrefix) != 0)
    throw notSignedIn();
  const std::string token = header->substr(kBearerPrefix.size());
  const auto session = storage::SessionsRepository(tx).findByAccessHash(tokenDigest(token));
  // An expiry equal to now already counts as expired.
  if (!session || session->accessExpiresAt <= serviceNow()) throw notSignedIn();
  return Caller{session->userId, session->id};
}

Caller authenticate(AppContext& context, const Request& request) {
  return context.db.read([&](storage::Transaction& tx) { return authenticate(tx, request); });
}

}  // namespace keldran::http
