#pragma once

#include <string>

#include "domain/instant.h"
#include "http/message.h"
#include "storage/database.h"

namespace keldran::http {

// Writes the account's backup document to `sink` as it reads it in `tx` (one
// consistent state), a page of trades at a time: format and version first, then the
// account's email and display name, its settings, its own catalog entries, and every
// trade with every stored column, its legs and tags, trashed ones with their
// `deleted_at`. Nothing that signs in (no account id, password hash, token or session).
void writeBackup(storage::Transaction& tx, const std::string& userId, EpochMillis exportedAt, BodySink& sink);

// The name a backup is saved under: keldran-backup-YYYY-MM-DD.json (the UTC date of `at`).
std::string backupFileName(EpochMillis at);

}  // namespace keldran::http
