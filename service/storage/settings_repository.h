#pragma once

#include <optional>
#include <string>

#include "domain/settings_rules.h"
#include "storage/database.h"

namespace keldran::storage {

class SettingsRepository {
 public:
  explicit SettingsRepository(Transaction& tx) : tx_(tx) {}

  void insert(const std::string& userId, const AccountSettings& settings);
  // The account's settings; the defaults when it has no row.
  AccountSettings find(const std::string& userId);
  void update(const std::string& userId, const AccountSettings& settings);

 private:
  Transaction& tx_;
};

}  // namespace keldran::storage
