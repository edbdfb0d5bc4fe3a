#include "domain/backup_reader.h"

#include <nlohmann/json.hpp>

#include "domain/decimal.h"
#include "domain/execution_time.h"

namespace keldran {
namespace {

using Json = nlohmann::json;

// A problem found while reading; caught at the top and turned into the error value.
struct Stop {
  BackupError error;
};

[[noreturn]] void malformed(const std::string& detail) { throw Stop{{BackupProblem::Malformed, detail}}; }

const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::string text(const Json& object, const char* key, const std::string& where) {
  const Json* value = member(object, key);
  if (!value || !value->is_string()) malformed(where + " has no text \"" + key + "\"");
  return value->get<std::string>();
}

std::optional<std::string> optionalText(const Json& object, const char* key, const std::string& where) {
  const Json* value = member(object, key);
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) malformed(where + ": \"" + key + "\" is not text");
  return value->get<std::string>();
}

std::optional<std::string> decimalSetting(const Json& settings, const char* key) {
  const auto value = optionalText(settings, key, "The settings");
  if (!value) return std::nullopt;
  const auto parsed = Decimal::parse(*value);
  if (!parsed || parsed->sign() < 0) malformed(std::string("The setting \"") + key + "\" is not a decimal");
  return parsed->toString();
}

void readHeaderValue(BackupHeader& header, const std::string& key, const Json& value) {
  if (key == "exported_at") {
    const auto at = value.is_string() ? parseExecutionTime(value.get<std::string>()) : std::nullopt;
    if (!at) malformed("\"exported_at\" is not a time");
    header.exportedAt = *at;
  } else if (key == "account") {
    if (!value.is_object()) malformed("\"account\" is not an object");
    header.email = optionalText(value, "email", "The account").value_or("");
    header.displayName = optionalText(value, "display_name", "The account").value_or("");
  } else if (key == "settings") {
    if (!value.is_object()) malformed("\"settings\" is not an object");
    header.settings.timezone = optionalText(value, "timezone", "The settings").value_or("UTC");
    header.settings.startingCapital = decimalSetting(value, "starting_capital");
    header.settings.monthlyGoalPercent = decimalSetting(value, "monthly_goal_percent");
  } else if (key == "catalogs") {
    if (!value.is_object()) malformed("\"catalogs\" is not an object");
    const char* kinds[] = {"emotions", "strategies", "tags"};
    for (std::size_t k = 0; k < 3; ++k) {
      const Json* list = member(value, kinds[k]);
      if (!list) continue;
      if (!list->is_array()) malformed(std::string("The catalog \"") + kinds[k] + "\" is not a list");
      for (const Json& entry : *list) {
        if (!entry.is_object()) malformed(std::string("An entry of \"") + kinds[k] + "\" is not an object");
        const std::string where = std::string("An entry of \"") + kinds[k] + "\"";
        BackupCatalogEntry read{text(entry, "id", where), text(entry, "name", where),
                                optionalText(entry, "color", where)};
        if (read.id.empty() || read.name.empty()) malformed(where + " has an empty id or name");
        header.catalogs[k].push_back(std::move(read));
      }
    }
  }
}

bool oneOf(const std::string& value, std::initializer_list<const char*> allowed) {
  for (const char* name : allowed)
    if (value == name) return true;
  return false;
}

// One column's value from the JSON of a trade or leg, in stored form.
template <std::size_t N>
ColumnValues readColumns(const Json& object, const std::array<Column, N>& columns, const std::string& where) {
  ColumnValues values;
  values.reserve(N);
  for (const Column& column : columns) {
    const std::string name(column.name);
    const auto found = object.find(name);
    const bool absent = found == object.end() || found->is_null();
    if (absent) {
      if (!column.nullable) malformed(where + " has no \"" + name + "\"");
      values.emplace_back();
      continue;
    }
    const Json& value = *found;
    const auto wrong = [&](const char* what) { malformed(where + ": \"" + name + "\" is not " + what); };
    switch (column.kind) {
      case ColumnKind::Text:
        if (!value.is_string()) wrong("text");
        values.emplace_back(value.get<std::string>());
        break;
      case ColumnKind::Decimal: {
        if (!value.is_string()) wrong("a decimal");
        const auto parsed = Decimal::parse(value.get<std::string>());
        if (!parsed) wrong("a decimal");
        values.emplace_back(parsed->toString());
        break;
      }
      case ColumnKind::Instant: {
        const auto at = value.is_string() ? parseExecutionTime(value.get<std::string>()) : std::nullopt;
        if (!at) wrong("a time");
        values.emplace_back(std::to_string(*at));
        break;
      }
      case ColumnKind::Flag:
        if (!value.is_boolean()) wrong("true or false");
        values.emplace_back(value.get<bool>() ? "1" : "0");
        break;
      case ColumnKind::Json:
        if (!value.is_array()) wrong("a list");
        for (const Json& item : value)
          if (!item.is_string()) wrong("a list of texts");
        values.emplace_back(value.dump());
        break;
    }
  }
  return values;
}

const std::string& valueOf(const ColumnValues& values, std::string_view column) {
  static const std::string none;
  const auto& value = values[columnIndex(kTradeColumns, column)];
  return value ? *value : none;
}

BackupTrade readTrade(const Json& object, long long number) {
  const std::string where = "Trade " + std::to_string(number);
  if (!object.is_object()) malformed(where + " is not an object");
  BackupTrade trade;
  trade.values = readColumns(object, kTradeColumns, where);
  if (valueOf(trade.values, "id").empty()) malformed(where + " has an empty id");
  if (!oneOf(valueOf(trade.values, "market_type"), {"spot", "futures"})) malformed(where + " has an unknown market");
  if (!oneOf(valueOf(trade.values, "side"), {"long", "short", "buy", "sell"}))
    malformed(where + " has an unknown side");
  if (!oneOf(valueOf(trade.values, "status"), {"open", "closed", "cancelled"}))
    malformed(where + " has an unknown status");
  const Json* legs = member(object, "legs");
  if (!legs || !legs->is_array() || legs->empty()) malformed(where + " has no legs");
  for (std::size_t i = 0; i < legs->size(); ++i) {
    const std::string legWhere = where + ", leg " + std::to_string(i + 1);
    if (!(*legs)[i].is_object()) malformed(legWhere + " is not an object");
    ColumnValues leg = readColumns((*legs)[i], kLegColumns, legWhere);
    if (leg[0]->empty()) malformed(legWhere + " has an empty id");
    if (!oneOf(*leg[1], {"entry", "exit"})) malformed(legWhere + " is neither an entry nor an exit");
    trade.legs.push_back(std::move(leg));
  }
  if (const Json* tags = member(object, "tag_ids"); tags && !tags->is_null()) {
    if (!tags->is_array()) malformed(where + ": \"tag_ids\" is not a list");
    for (const Json& tag : *tags) {
      if (!tag.is_string()) malformed(where + ": \"tag_ids\" is not a list of texts");
      trade.tagIds.push_back(tag.get<std::string>());
    }
  }
  return trade;
}

// Builds JSON values from parser events: each top-level member, and each trade on its own.
class Builder {
 public:
  bool active() const { return active_; }
  void begin() {
    root_ = Json();
    stack_.clear();
    active_ = true;
  }
  // Adds a finished value; true when it completes the value being built.
  bool add(Json value) {
    if (stack_.empty()) {
      root_ = std::move(value);
      active_ = false;
      return true;
    }
    Json& top = *stack_.back();
    if (top.is_object()) {
      top[key_] = std::move(value);
    } else {
      top.push_back(std::move(value));
    }
    return false;
  }
  void open(Json empty) {
    if (stack_.empty()) {
      root_ = std::move(empty);
      stack_.push_back(&root_);
      return;
    }
    Json& top = *stack_.back();
    Json* child = top.is_object() ? &(top[key_] = std::move(empty)) : &(top.emplace_back(std::move(empty)));
    stack_.push_back(child);
  }
  // Closes the innermost object or list; true when that completes the value being built.
  bool close() {
    stack_.pop_back();
    if (!stack_.empty()) return false;
    active_ = false;
    return true;
  }
  void key(std::string key) { key_ = std::move(key); }
  Json& root() { return root_; }

 private:
  Json root_;
  std::vector<Json*> stack_;
  std::string key_;
  bool active_ = false;
};

class BackupSax : public nlohmann::json_sax<Json> {
 public:
  explicit BackupSax(const BackupReading& reading) : reading_(reading) {}

  bool null() override { return value(Json()); }
  bool boolean(bool v) override { return value(Json(v)); }
  bool number_integer(number_integer_t v) override { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
  bool string(string_t& v) override { return value(Json(std::move(v))); }
  bool binary(binary_t&) override { return value(Json()); }

  bool start_object(std::size_t) override {
    ++depth_;
    if (depth_ == 1) return true;
    if (!builder_.active()) begin();
    builder_.open(Json::object());
    return true;
  }
  bool key(string_t& key) override {
    if (depth_ == 1) {
      topKey_ = key;
      if (topKey_ == "trades") startTrades();
      return true;
    }
    builder_.key(std::move(key));
    return true;
  }
  bool end_object() override {
    --depth_;
    if (depth_ == 0) {
      finishDocument();
      return true;
    }
    if (builder_.close()) finished();
    return true;
  }
  bool start_array(std::size_t) override {
    ++depth_;
    if (depth_ == 1) throw Stop{notBackup()};
    if (depth_ == 2 && inTrades()) return true;
    if (!builder_.active()) begin();
    builder_.open(Json::array());
    return true;
  }
  bool end_array() override {
    --depth_;
    if (depth_ == 1 && inTrades()) {
      tradesEnded_ = true;
      return true;
    }
    if (builder_.close()) finished();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    const std::string what = error.what();
    if (what.find("end of input") != std::string::npos) {
      if (depth_ == 0 && !sawObject_) throw Stop{notBackup()};
      throw Stop{{BackupProblem::Truncated, "The backup file is cut short; nothing was restored"}};
    }
    if (!sawObject_) throw Stop{notBackup()};
    throw Stop{{BackupProblem::Malformed, "The backup file is damaged (not valid JSON); nothing was restored"}};
  }

  long long trades() const { return trades_; }
  bool complete() const { return complete_; }

 private:
  static BackupError notBackup() { return {BackupProblem::NotBackup, "This file is not a Keldran backup"}; }

  bool inTrades() const { return topKey_ == "trades" && headerSent_; }

  void begin() { builder_.begin(); }

  bool value(Json v) {
    if (depth_ == 0) throw Stop{notBackup()};
    if (depth_ == 1) {
      topLevel(topKey_, v);
      return true;
    }
    if (!builder_.active()) {
      // A bare value inside the trades list.
      if (depth_ == 2 && inTrades()) malformed("Trade " + std::to_string(trades_ + 1) + " is not an object");
      builder_.begin();
    }
    builder_.add(std::move(v));
    if (!builder_.active()) finished();
    return true;
  }

  // A complete value of the top-level object (depth 1) or of a trade (depth 2 in the list).
  void finished() {
    if (depth_ == 2 && inTrades()) {
      ++trades_;
      reading_.trade(readTrade(builder_.root(), trades_));
      return;
    }
    topLevel(topKey_, builder_.root());
  }

  void topLevel(const std::string& key, const Json& value) {
    sawObject_ = true;
    if (key == "format") {
      if (!value.is_string() || value.get<std::string>() != kBackupFormat) throw Stop{notBackup()};
      sawFormat_ = true;
    } else if (key == "version") {
      if (!value.is_number_integer() || value.get<long long>() < 1) malformed("\"version\" is not a whole number");
      header_.version = value.get<long long>();
    } else if (key == "trades") {
      malformed("\"trades\" is not a list");
    } else {
      readHeaderValue(header_, key, value);
    }
  }

  void startTrades() {
    if (!sawFormat_) throw Stop{notBackup()};
    if (headerSent_) malformed("The backup has two lists of \"trades\"");
    checkVersion();
    headerSent_ = true;
    reading_.header(header_);
  }

  void checkVersion() {
    if (header_.version == 0) malformed("The backup has no \"version\"");
    if (header_.version > kBackupVersion)
      throw Stop{{BackupProblem::NewerVersion, "This backup is of version " + std::to_string(header_.version) +
                                                   ", made by a newer Keldran; this service reads version " +
                                                   std::to_string(kBackupVersion) + " and older"}};
  }

  void finishDocument() {
    if (!sawFormat_) throw Stop{notBackup()};
    if (!headerSent_ || !tradesEnded_) malformed("The backup has no list of \"trades\"");
    complete_ = true;
  }

  const BackupReading& reading_;
  Builder builder_;
  BackupHeader header_;
  std::string topKey_;
  int depth_ = 0;
  long long trades_ = 0;
  bool sawObject_ = false, sawFormat_ = false, headerSent_ = false, tradesEnded_ = false, complete_ = false;
};

}  // namespace

Result<long long, BackupError> readBackup(std::istream& in, const BackupReading& reading) {
  BackupSax sax(reading);
  try {
    Json::sax_parse(in, &sax, nlohmann::json::input_format_t::json, true);
  } catch (const Stop& stop) {
    return fail(stop.error);
  }
  if (!sax.complete()) return fail(BackupError{BackupProblem::Truncated, "The backup file is cut short; nothing was restored"});
  return sax.trades();
}

}  // namespace keldran
