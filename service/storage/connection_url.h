#pragma once

#include <optional>
#include <string>

namespace keldran::storage {

// libpq's keyword form ("host='h' port='5432' dbname='db' user='u' password='p'")
// of postgresql://user:password@host:port/db[?key=value&...]; the SQL library
// garbles the URL form. Nothing for a URL it cannot read.
std::optional<std::string> postgresqlConnectString(const std::string& url);

// The URL without its password, for messages.
std::string withoutPassword(const std::string& url);

}  // namespace keldran::storage
