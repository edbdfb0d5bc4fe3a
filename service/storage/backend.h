/*
 * Names the database engine, which selects engine-specific SQL and code paths.
 */
#pragma once

namespace keldran::storage {

enum class Backend { Sqlite, Postgresql };

}  // namespace keldran::storage
