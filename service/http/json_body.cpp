#include "http/json_body.h"

#include "domain/strict_json.h"
#include "http/problem.h"

namespace keldran::http {
namespace {

// Keys are named in the reply only while they read as a name.
constexpr std::size_t kNamedKeyLength = 64;

ApiError refusal(const StrictJsonError& error) {
  switch (error.kind) {
    case StrictJsonErrorKind::NotJson:
      return badRequest("The request body is not valid JSON");
    case StrictJsonErrorKind::DuplicateKey:
      if (error.key.size() <= kNamedKeyLength)
        return badRequest("The request body gives the key \"" + error.key + "\" twice in one object");
      return badRequest("The request body gives a key twice in one object");
    case StrictJsonErrorKind::NulInText:
      // PostgreSQL text cannot hold U+0000: it would cut the value short there.
      return badRequest("Text in the request body must not contain the character U+0000");
  }
  return badRequest("The request body is not valid JSON");
}

}  // namespace

nlohmann::json parseJsonObject(const Request& request) {
  auto body = readStrictJson(request.body);
  if (!body) throw refusal(body.error());
  if (!body->is_object()) throw badRequest("The request body must be a JSON object");
  return std::move(body).value();
}

}  // namespace keldran::http
