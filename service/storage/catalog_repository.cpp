/*
 * Reads and adds catalog entries for the emotion, strategy and tag catalogs. An account sees the
 * system entries (no user id) along with its own, and names are compared by their name key. addOwn
 * refuses a visible name, takes its colour and position from the count of the account's own
 * entries, and lets the unique index settle races. addRestored adds a backup's entry after the
 * account's own, keeping the backup's id when no entry anywhere has it.
 */
#include "storage/catalog_repository.h"

#include <soci/soci.h>

#include "domain/text.h"
#include "platform/random_ids.h"
#include "storage/statement.h"

namespace keldran::storage {
namespace {

// The fourth column is 1 for a system entry; the order puts system entries first, then by
// position, with id breaking ties.
constexpr const char* kListVisibleEntries =
    "SELECT id, name, color, CASE WHEN user_id IS NULL THEN 1 ELSE 0 END FROM catalog_entries"
    " WHERE kind = :kind AND (user_id IS NULL OR user_id = :user_id)"
    " ORDER BY CASE WHEN user_id IS NULL THEN 0 ELSE 1 END, position, id";
// PostgreSQL runs concurrent adds side by side: holding the account's row makes
// them take their positions (and colours) one after another. SQLite has one writer.
constexpr const char* kLockAccount = "SELECT id FROM users WHERE id = :user_id FOR UPDATE";
// Counts system entries too, so an own entry cannot repeat a system entry's name in any letter
// case.
constexpr const char* kCountVisibleWithName =
    "SELECT COUNT(*) FROM catalog_entries"
    " WHERE kind = :kind AND name_key = :name_key AND (user_id IS NULL OR user_id = :user_id)";
constexpr const char* kCountOwnEntries =
    "SELECT COUNT(*) FROM catalog_entries WHERE kind = :kind AND user_id = :user_id";
// When a concurrent add has taken the name, the conflict leaves zero affected rows instead of an
// error, and addOwn then returns nothing.
constexpr const char* kInsertOwnEntry =
    "INSERT INTO catalog_entries (id, user_id, kind, name, name_key, color, position, created_at)"
    " VALUES (:id, :user_id, :kind, :name, :name_key, :color, :position, :created_at)"
    " ON CONFLICT DO NOTHING";
// Checks every account, because entry ids are shared across the whole table.
constexpr const char* kCountWithId = "SELECT COUNT(*) FROM catalog_entries WHERE id = :id";
// No conflict clause here: the caller has already matched names, and a taken id has already been
// replaced.
constexpr const char* kInsertRestoredEntry =
    "INSERT INTO catalog_entries (id, user_id, kind, name, name_key, color, position, created_at)"
    " VALUES (:id, :user_id, :kind, :name, :name_key, :color, :position, :created_at)";

// The columns of an entry as read, before they become a CatalogEntry.
struct EntryRow {
  CatalogEntry entry;
  std::string color;
  // A NULL colour leaves the indicator at i_null, so toEntry() gives no colour rather than an
  // empty string.
  soci::indicator colorIndicator = soci::i_null;
  int isSystem = 0;

  CatalogEntry toEntry() const {
    CatalogEntry result = entry;
    result.color = colorIndicator == soci::i_ok ? std::optional(color) : std::nullopt;
    result.isSystem = isSystem != 0;
    return result;
  }
};

}  // namespace

std::vector<CatalogEntry> CatalogRepository::list(const std::string& userId, CatalogKind kind) {
  const std::string kindName(catalogKindName(kind));
  EntryRow row;
  Statement statement(tx_, kListVisibleEntries);
  statement.bind(soci::use(kindName, "kind"), soci::use(userId, "user_id"), soci::into(row.entry.id),
                 soci::into(row.entry.name), soci::into(row.color, row.colorIndicator), soci::into(row.isSystem));
  statement.execute(false);
  std::vector<CatalogEntry> entries;
  while (statement.fetch()) entries.push_back(row.toEntry());
  return entries;
}

std::optional<CatalogEntry> CatalogRepository::addOwn(const std::string& userId, CatalogKind kind,
                                                      const std::string& name, EpochMillis now) {
  const std::string kindName(catalogKindName(kind));
  const std::string key = nameKey(name);
  // Only PostgreSQL needs the lock, which lasts until the caller's transaction ends.
  if (tx_.backend() == Backend::Postgresql) {
    std::string lockedId;
    tx_.sql() << kLockAccount, soci::use(userId, "user_id"), soci::into(lockedId);
  }
  long long sameName = 0;
  tx_.sql() << kCountVisibleWithName, soci::use(kindName, "kind"), soci::use(key, "name_key"),
      soci::use(userId, "user_id"), soci::into(sameName);
  if (sameName > 0) return std::nullopt;
  long long ownBefore = 0;
  tx_.sql() << kCountOwnEntries, soci::use(kindName, "kind"), soci::use(userId, "user_id"), soci::into(ownBefore);

  // For example, with three own entries already, the new one gets palette colour 3 and position 4.
  CatalogEntry entry{platform::newUuidV7(), name, std::string(paletteColor(static_cast<std::size_t>(ownBefore))),
                     false};
  const long long position = ownBefore + 1;
  // The unique index settles a race between two adds of the same name.
  soci::statement insert =
      (tx_.sql().prepare << kInsertOwnEntry, soci::use(entry.id, "id"), soci::use(userId, "user_id"),
       soci::use(kindName, "kind"), soci::use(entry.name, "name"), soci::use(key, "name_key"),
       soci::use(*entry.color, "color"), soci::use(position, "position"), soci::use(now, "created_at"));
  insert.execute(true);
  // Zero affected rows means the unique index turned the insert away.
  if (insert.get_affected_rows() != 1) return std::nullopt;
  return entry;
}

std::string CatalogRepository::addRestored(const std::string& userId, CatalogKind kind, const std::string& preferredId,
                                           const std::string& name, const std::optional<std::string>& color,
                                           EpochMillis now) {
  const std::string kindName(catalogKindName(kind));
  const std::string key = nameKey(name);
  long long sameId = 0;
  tx_.sql() << kCountWithId, soci::use(preferredId, "id"), soci::into(sameId);
  // A clash anywhere, even another account's entry, gives a fresh id rather than a failure.
  const std::string id = sameId == 0 ? preferredId : platform::newUuidV7();
  long long ownBefore = 0;
  tx_.sql() << kCountOwnEntries, soci::use(kindName, "kind"), soci::use(userId, "user_id"), soci::into(ownBefore);
  const long long position = ownBefore + 1;
  std::string colorText = color.value_or("");
  // A missing colour is stored as NULL; the empty text is bound only to give soci a value.
  soci::indicator colorIndicator = color ? soci::i_ok : soci::i_null;
  tx_.sql() << kInsertRestoredEntry, soci::use(id, "id"), soci::use(userId, "user_id"), soci::use(kindName, "kind"),
      soci::use(name, "name"), soci::use(key, "name_key"), soci::use(colorText, colorIndicator, "color"),
      soci::use(position, "position"), soci::use(now, "created_at");
  return id;
}

}  // namespace keldran::storage
