#pragma once

#include <optional>
#include <string>
#include <vector>

#include "domain/catalog_rules.h"
#include "domain/instant.h"
#include "storage/database.h"

namespace keldran::storage {

struct CatalogEntry {
  std::string id;
  std::string name;
  std::optional<std::string> color;
  bool isSystem = false;
};

class CatalogRepository {
 public:
  explicit CatalogRepository(Transaction& tx) : tx_(tx) {}

  // What an account sees of one catalog: the system entries in their fixed
  // order, then its own in creation order.
  std::vector<CatalogEntry> list(const std::string& userId, CatalogKind kind);

  // Adds an own entry named `name`, coloured from the palette in turn. Returns
  // nothing, and stores nothing, when a visible entry already has that name in
  // any letter case.
  std::optional<CatalogEntry> addOwn(const std::string& userId, CatalogKind kind, const std::string& name,
                                     EpochMillis now);

  // Adds an own entry brought back from a backup, after the account's others: with
  // `preferredId` when no entry anywhere has that id, else a new one. The caller has
  // found no visible entry of that name. Returns the entry's id.
  std::string addRestored(const std::string& userId, CatalogKind kind, const std::string& preferredId,
                          const std::string& name, const std::optional<std::string>& color, EpochMillis now);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
