/*
 * Reads a backup document with a streaming JSON parser, parsing the same seekable stream twice.
 * BackupSax follows depth and the current top-level key to decide which subtrees to build: header
 * members in the first pass, each trade of the "trades" list in the second. Builder assembles each
 * such subtree into a JSON value. readHeaderValue and readTrade check it and turn it into stored
 * form. Every problem is thrown as a Stop and turned by readBackup into the error value, so
 * nothing reaches the callbacks after the first problem.
 */
#include "domain/backup_reader.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "domain/decimal.h"
#include "domain/execution_time.h"

namespace keldran {
namespace {

using Json = nlohmann::json;

// What a decimal cell must be, said for the way it failed.
std::string expectedDecimal(DecimalError error) {
  // A too-long decimal gets its own wording, naming the length limit, so the user learns why an
  // otherwise valid number was refused.
  if (error == DecimalError::TooLong)
    return "a decimal of at most " + std::to_string(Decimal::kMaxTextLength) + " characters";
  return "a decimal";
}

// A problem found while reading; caught at the top and turned into the error value.
struct Stop {
  BackupError error;
};

// Unwinds straight to readBackup's catch; no caller of malformed resumes.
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
  // A JSON null counts the same as a missing member.
  if (!value || value->is_null()) return std::nullopt;
  if (!value->is_string()) malformed(where + ": \"" + key + "\" is not text");
  return value->get<std::string>();
}

std::optional<std::string> decimalSetting(const Json& settings, const char* key) {
  const auto value = optionalText(settings, key, "The settings");
  if (!value) return std::nullopt;
  const auto parsed = Decimal::parse(*value);
  // A negative value fails like an unparsable one. The kept text is the parsed value's own
  // toString, its stored form, not the text as written.
  if (!parsed || parsed->sign() < 0)
    malformed(std::string("The setting \"") + key + "\" is not " +
              (parsed ? std::string("a decimal") : expectedDecimal(parsed.error())));
  return parsed->toString();
}

void readHeaderValue(BackupHeader& header, const std::string& key, const Json& value) {
  // Members with other names fall through every branch and are ignored.
  if (key == "exported_at") {
    const auto at = value.is_string() ? parseExecutionTime(value.get<std::string>()) : std::nullopt;
    if (!at) malformed("\"exported_at\" is not a time");
    header.exportedAt = *at;
  } else if (key == "account") {
    if (!value.is_object()) malformed("\"account\" is not an object");
    // A missing or null email or display name becomes empty text rather than an error.
    header.email = optionalText(value, "email", "The account").value_or("");
    header.displayName = optionalText(value, "display_name", "The account").value_or("");
  } else if (key == "settings") {
    if (!value.is_object()) malformed("\"settings\" is not an object");
    // A missing timezone defaults to "UTC".
    header.settings.timezone = optionalText(value, "timezone", "The settings").value_or("UTC");
    header.settings.startingCapital = decimalSetting(value, "starting_capital");
    header.settings.monthlyGoalPercent = decimalSetting(value, "monthly_goal_percent");
  } else if (key == "catalogs") {
    if (!value.is_object()) malformed("\"catalogs\" is not an object");
    // Index k is also the index into header.catalogs, so this order must match the order emotions,
    // strategies, tags.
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
        // Id and name must be present as text and also not empty; a color may be missing.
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
  // One entry per column, in the order of `columns`, so values can later be found by column
  // position.
  ColumnValues values;
  values.reserve(N);
  for (const Column& column : columns) {
    const std::string name(column.name);
    const auto found = object.find(name);
    // A null counts as absent; only a nullable column may be absent, and then it holds an empty
    // optional.
    const bool absent = found == object.end() || found->is_null();
    if (absent) {
      if (!column.nullable) malformed(std::string(where).append(" has no \"").append(name).append("\""));
      values.emplace_back();
      continue;
    }
    const Json& value = *found;
    const auto wrong = [&](std::string_view what) {
      malformed(std::string(where).append(": \"").append(name).append("\" is not ").append(what));
    };
    switch (column.kind) {
      case ColumnKind::Text:
        if (!value.is_string()) wrong("text");
        values.emplace_back(value.get<std::string>());
        break;
      case ColumnKind::Decimal: {
        if (!value.is_string()) wrong("a decimal");
        const auto parsed = Decimal::parse(value.get<std::string>());
        if (!parsed) wrong(expectedDecimal(parsed.error()));
        // Stored as the parsed decimal's toString, not the text as given.
        values.emplace_back(parsed->toString());
        break;
      }
      case ColumnKind::Instant: {
        const auto at = value.is_string() ? parseExecutionTime(value.get<std::string>()) : std::nullopt;
        if (!at) wrong("a time");
        // Stored as the epoch milliseconds written in decimal.
        values.emplace_back(std::to_string(*at));
        break;
      }
      case ColumnKind::Flag:
        if (!value.is_boolean()) wrong("true or false");
        // Flags are stored as "1" or "0".
        values.emplace_back(value.get<bool>() ? "1" : "0");
        break;
      case ColumnKind::Json:
        if (!value.is_array()) wrong("a list");
        // Every list item must be text; the list is then kept as its JSON dump.
        for (const Json& item : value)
          if (!item.is_string()) wrong("a list of texts");
        values.emplace_back(value.dump());
        break;
    }
  }
  return values;
}

const std::string& valueOf(const ColumnValues& values, std::string_view column) {
  // A static empty string lets callers compare a null column without checking for a value; a null
  // and an empty column read alike.
  static const std::string none;
  // Looks the name up in kTradeColumns, so this works only on values read with the trade columns.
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
  // The service closes a trade with its P&L and closing time; one without them could
  // not be counted in the day figures.
  if (valueOf(trade.values, "status") == "closed" &&
      (valueOf(trade.values, "pnl").empty() || valueOf(trade.values, "closed_at").empty()))
    malformed(where + " is closed but has no P&L or closing time");
  const Json* legs = member(object, "legs");
  // A trade needs at least one leg; a missing, non-list or empty "legs" all fail alike.
  if (!legs || !legs->is_array() || legs->empty()) malformed(where + " has no legs");
  for (std::size_t i = 0; i < legs->size(); ++i) {
    const std::string legWhere = where + ", leg " + std::to_string(i + 1);
    if (!(*legs)[i].is_object()) malformed(legWhere + " is not an object");
    ColumnValues leg = readColumns((*legs)[i], kLegColumns, legWhere);
    // The first leg column is checked as the id and the second as entry or exit.
    if (leg[0]->empty()) malformed(legWhere + " has an empty id");
    if (!oneOf(*leg[1], {"entry", "exit"})) malformed(legWhere + " is neither an entry nor an exit");
    trade.legs.push_back(std::move(leg));
  }
  // A missing or null "tag_ids" leaves the trade without tags; otherwise every item must be text.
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
      // Inside an object the value goes under the key last given by key().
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
    // Only the innermost container is added to while a child is open, so the pointers kept for
    // outer containers stay valid.
    Json* child = top.is_object() ? &(top[key_] = std::move(empty)) : &(top.emplace_back(std::move(empty)));
    stack_.push_back(child);
  }
  // Closes the innermost object or list; true when that completes the value being built.
  bool close() {
    // Called only while a container is open; emptying the stack means the outermost one just
    // closed.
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

BackupError notBackup() { return {BackupProblem::NotBackup, "This file is not a Keldran backup"}; }
BackupError truncated() { return {BackupProblem::Truncated, "The backup file is cut short; nothing was restored"}; }

// Reads the document in one of two passes: the header (every top-level member but the
// trades, whose values are only stepped over), or the trades one by one (everything
// else stepped over). Two passes let the members come in any order.
class BackupSax : public nlohmann::json_sax<Json> {
 public:
  enum class Pass { Header, Trades };

  BackupSax(Pass pass, const BackupReading& reading, std::uint64_t size)
      : pass_(pass), reading_(reading), size_(size) {}

  bool null() override { return value(Json()); }
  bool boolean(bool v) override { return value(Json(v)); }
  bool number_integer(number_integer_t v) override { return value(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return value(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return value(Json(v)); }
  bool string(string_t& v) override { return value(Json(std::move(v))); }
  bool binary(binary_t&) override { return value(Json()); }

  bool start_object(std::size_t) override { return open(Json::object()); }
  bool start_array(std::size_t) override {
    // A top-level list means the text is not a backup at all.
    if (depth_ == 0) throw Stop{notBackup()};
    return open(Json::array());
  }
  bool key(string_t& key) override {
    // Only keys of the root object are remembered as topKey_; deeper keys reach the builder only
    // while it is building.
    if (depth_ == 1) {
      topKey_ = key;
      // Checked in the header pass only, so a second "trades" member is reported once; exchange
      // returns whether one was seen before.
      if (topKey_ == "trades" && pass_ == Pass::Header && std::exchange(sawTrades_, true))
        malformed("The backup has two lists of \"trades\"");
    } else if (builder_.active()) {
      builder_.key(std::move(key));
    }
    return true;
  }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) override {
    // The error counts as a cut-short file when it sits at the last byte or the parser's message
    // mentions the end of input.
    const bool atEnd = position + 1 >= size_ || std::string(error.what()).find("end of input") != std::string::npos;
    // An error before the root object opened means the text is not a backup, whatever kind of
    // error it was.
    if (!sawObject_) throw Stop{notBackup()};
    if (atEnd) throw Stop{truncated()};
    throw Stop{{BackupProblem::Malformed, "The backup file is damaged (not valid JSON); nothing was restored"}};
  }

  const BackupHeader& header() const { return header_; }
  bool sawFormat() const { return sawFormat_; }
  bool sawTradesList() const { return sawTradesList_; }
  bool complete() const { return complete_; }
  long long trades() const { return trades_; }

 private:
  bool inTradesList() const { return depth_ >= 2 && topKey_ == "trades" && sawTradesList_; }

  // Whether a value starting at the current depth is built: a header member in the
  // first pass, a trade in the second.
  bool builds() const {
    // In the header pass every root member but "trades" is built; in the trades pass only direct
    // items of a "trades" list are built.
    if (pass_ == Pass::Header) return depth_ == 1 && topKey_ != "trades";
    return depth_ == 2 && topKey_ == "trades" && sawTradesList_;
  }

  bool open(Json empty) {
    // The root object itself is never built; it only marks that an object was seen.
    if (depth_ == 0) {
      ++depth_;
      sawObject_ = true;
      return true;
    }
    if (!builder_.active() && builds()) builder_.begin();
    // Marks the list in both passes; an object or scalar under "trades" leaves it unmarked, and
    // the header check then fails.
    if (depth_ == 1 && topKey_ == "trades" && empty.is_array()) sawTradesList_ = true;
    if (builder_.active()) builder_.open(std::move(empty));
    ++depth_;
    return true;
  }

  bool close() {
    --depth_;
    if (depth_ == 0) {
      complete_ = true;
      return true;
    }
    // A closing that completes a built value hands it on at once, so each trade is passed on
    // before the next one is parsed.
    if (builder_.active() && builder_.close()) finished();
    return true;
  }

  bool value(Json v) {
    // A scalar at depth 0 means the whole text is a bare value, not a backup.
    if (depth_ == 0) throw Stop{notBackup()};
    if (builder_.active()) {
      builder_.add(std::move(v));
      return true;
    }
    // Values of members that are not built are stepped over.
    if (!builds()) return true;
    // In the trades pass a bare value in the "trades" list stands where a trade object should be.
    if (pass_ == Pass::Trades) malformed("Trade " + std::to_string(trades_ + 1) + " is not an object");
    topLevel(topKey_, v);
    return true;
  }

  void finished() {
    if (pass_ == Pass::Trades) {
      ++trades_;
      reading_.trade(readTrade(builder_.root(), trades_));
      return;
    }
    topLevel(topKey_, builder_.root());
  }

  void topLevel(const std::string& key, const Json& value) {
    if (key == "format") {
      // A wrong or missing format value means another kind of document, not a damaged backup.
      if (!value.is_string() || value.get<std::string>() != kBackupFormat) throw Stop{notBackup()};
      sawFormat_ = true;
    } else if (key == "version") {
      // Versions start at 1, so 0 stays free to mean the member was never seen.
      if (!value.is_number_integer() || value.get<long long>() < 1) malformed("\"version\" is not a whole number");
      header_.version = value.get<long long>();
    } else if (key == "trades") {
      malformed("\"trades\" is not a list");
    } else {
      readHeaderValue(header_, key, value);
    }
  }

  Pass pass_;
  const BackupReading& reading_;
  std::uint64_t size_;
  Builder builder_;
  BackupHeader header_;
  std::string topKey_;
  int depth_ = 0;
  long long trades_ = 0;
  bool sawObject_ = false, sawFormat_ = false, sawTrades_ = false, sawTradesList_ = false, complete_ = false;
};

// The length of a stream that can be read again from its start.
std::uint64_t lengthOf(std::istream& in) {
  // Seeks to the end to learn the size, then goes back to the start.
  in.seekg(0, std::ios::end);
  const auto end = in.tellg();
  in.seekg(0, std::ios::beg);
  // A stream that cannot report its position gives a size of 0.
  return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

void parse(std::istream& in, BackupSax& sax) {
  // Clears the end-of-file state left by the previous pass, without which the seek back would
  // fail.
  in.clear();
  in.seekg(0, std::ios::beg);
  // Strict parsing makes text after the root value an error too.
  Json::sax_parse(in, &sax, nlohmann::json::input_format_t::json, true);
  // A parse that ends without closing the root object means the input was cut short.
  if (!sax.complete()) throw Stop{truncated()};
}

}  // namespace

common::Result<long long, BackupError> readBackup(std::istream& in, const BackupReading& reading) {
  // The size is only used to tell a cut-short file from a damaged one in parse errors.
  const std::uint64_t size = lengthOf(in);
  try {
    BackupSax header(BackupSax::Pass::Header, reading, size);
    parse(in, header);
    if (!header.sawFormat()) throw Stop{notBackup()};
    // A version of 0 can only mean the member was absent, since values below 1 are refused while
    // reading it.
    if (header.header().version == 0) malformed("The backup has no \"version\"");
    if (header.header().version > kBackupVersion)
      throw Stop{{BackupProblem::NewerVersion, "This backup is of version " + std::to_string(header.header().version) +
                                                   ", made by a newer Keldran; this service reads version " +
                                                   std::to_string(kBackupVersion) + " and older"}};
    if (!header.sawTradesList()) malformed("The backup has no list of \"trades\"");
    // The header pass has already parsed the whole text, so the header is delivered only for a
    // document found well formed.
    reading.header(header.header());
    BackupSax trades(BackupSax::Pass::Trades, reading, size);
    parse(in, trades);
    // The count is of trades delivered in the second pass.
    return trades.trades();
  } catch (const Stop& stop) {
    return common::fail(stop.error);
  }
}

}  // namespace keldran
