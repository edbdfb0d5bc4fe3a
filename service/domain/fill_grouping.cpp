#include "domain/fill_grouping.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <tuple>

#include "common/text.h"
#include "domain/trade_derivation.h"
#include "domain/trade_rules.h"

namespace keldran {
namespace {

using MarketKey = std::tuple<std::string, std::string, std::string>;  // symbol, exchange, market

MarketKey keyOf(const TradeFields& fields) { return {fields.symbol, fields.exchange, fields.marketType}; }
MarketKey keyOf(const Fill& fill) { return {fill.symbol, fill.exchange, fill.marketType}; }

// `fee`, paid in the fill's fee asset, in the quote asset; nothing when that asset has no
// price here.
std::optional<Decimal> feeInQuote(const Fill& fill, const Decimal& fee) {
  const auto slash = fill.symbol.find('/');
  const std::string asset = common::asciiUpper(fill.feeAsset);
  if (fee.sign() == 0) return Decimal();
  if (asset == common::asciiUpper(fill.symbol.substr(slash + 1))) return fee;
  if (asset == common::asciiUpper(fill.symbol.substr(0, slash))) return fee * fill.price;
  return std::nullopt;
}

// One trade being built and the fees it pays in other assets, in order of appearance.
struct Building {
  GroupedTrade trade;
  std::vector<std::pair<std::string, Decimal>> otherFees;
  std::size_t fillsAdded = 0;

  void addOtherFee(const std::string& asset, const Decimal& amount) {
    const auto known = std::find_if(otherFees.begin(), otherFees.end(), [&](const auto& fee) {
      return common::asciiUpper(fee.first) == common::asciiUpper(asset);
    });
    if (known == otherFees.end()) {
      otherFees.emplace_back(asset, amount);
    } else {
      known->second += amount;
    }
  }
};

// The position of one market while its fills are walked.
class Position {
 public:
  Position(std::vector<Building>& built, Problems& problems) : built_(built), problems_(problems) {}

  void continueTrade(const OpenTrade& open) {
    built_.push_back({{open.id, open.fields}, {}});
    current_ = built_.size() - 1;
  }

  // Returns the reason when the fill is left out.
  std::optional<std::string> apply(const NumberedFill& numbered) {
    const Fill& fill = numbered.fill;
    const bool spot = fill.marketType == "spot";
    const int direction = fill.side == FillSide::Buy ? 1 : -1;
    if (!current_) {
      if (spot && direction < 0) return kNoOpenPosition;
      open(numbered, fill.quantity, fill.fee);
      return std::nullopt;
    }
    if (direction == directionOf(trade().side)) {
      addLeg(numbered, LegType::Entry, fill.quantity, fill.fee);
      return std::nullopt;
    }
    const Decimal held = openQuantity(trade());
    if (fill.quantity <= held) {
      addLeg(numbered, LegType::Exit, fill.quantity, fill.fee);
      if (fill.quantity == held) current_.reset();
      return std::nullopt;
    }
    if (spot) return kBeyondOpenPosition;
    // The fee is split in proportion to the quantities; the parts add up to it exactly.
    const Decimal closingFee = (fill.fee * held / fill.quantity).rounded();
    addLeg(numbered, LegType::Exit, held, closingFee);
    current_.reset();
    open(numbered, fill.quantity - held, fill.fee - closingFee);
    // The fill's source id stays with its first leg: an account holds each id once.
    trade().legs.back().sourceId.reset();
    return std::nullopt;
  }

 private:
  TradeFields& trade() { return built_[*current_].trade.fields; }

  void open(const NumberedFill& numbered, const Decimal& quantity, const Decimal& fee) {
    const Fill& fill = numbered.fill;
    TradeFields fields;
    fields.marketType = fill.marketType;
    fields.side = fill.marketType == "spot" ? "buy" : fill.side == FillSide::Buy ? "long" : "short";
    fields.symbol = fill.symbol;
    fields.exchange = fill.exchange;
    built_.push_back({{std::nullopt, std::move(fields)}, {}});
    current_ = built_.size() - 1;
    addLeg(numbered, LegType::Entry, quantity, fee);
  }

  // Adds a leg for `quantity` of the fill, paying `fee` in the fill's fee asset.
  void addLeg(const NumberedFill& numbered, LegType type, const Decimal& quantity, const Decimal& fee) {
    const Fill& fill = numbered.fill;
    if (trade().legs.size() >= kMaxLegs) {
      problems_.invalid(indexedField("fills", numbered.index),
                        "would give its trade more than " + std::to_string(kMaxLegs) + " legs");
    }
    TradeLeg leg;
    leg.type = type;
    leg.price = fill.price;
    leg.quantity = quantity;
    leg.executedAt = fill.executedAt;
    leg.sourceId = fill.sourceId;
    if (const auto quoted = feeInQuote(fill, fee)) {
      leg.fees = *quoted;
    } else {
      built_[*current_].addOtherFee(fill.feeAsset, fee);
    }
    trade().legs.push_back(std::move(leg));
    ++built_[*current_].fillsAdded;
  }

  std::vector<Building>& built_;
  Problems& problems_;
  std::optional<std::size_t> current_;
};

void appendFeeNotes(Building& building) {
  if (building.otherFees.empty()) return;
  std::string lines;
  for (const auto& [asset, amount] : building.otherFees) {
    if (!lines.empty()) lines += '\n';
    lines += "Fee paid in " + asset + ": " + amount.toString();
  }
  auto& journal = building.trade.fields.journal;
  journal = journal && !journal->empty() ? *journal + "\n" + lines : lines;
}

std::vector<NumberedFill> inExecutionOrder(std::vector<NumberedFill> fills) {
  std::stable_sort(fills.begin(), fills.end(),
                   [](const NumberedFill& a, const NumberedFill& b) { return a.fill.executedAt < b.fill.executedAt; });
  return fills;
}

}  // namespace

common::Result<FillGrouping, InputError> groupFills(const std::vector<NumberedFill>& fills,
                                                    const std::vector<OpenTrade>& open) {
  std::map<MarketKey, const OpenTrade*> openByMarket;
  for (const OpenTrade& trade : open) openByMarket[keyOf(trade.fields)] = &trade;
  std::vector<Building> built;
  std::map<MarketKey, Position> positions;
  Problems problems;
  FillGrouping grouping;
  for (const NumberedFill& numbered : inExecutionOrder(fills)) {
    const MarketKey key = keyOf(numbered.fill);
    auto position = positions.try_emplace(key, built, problems).first;
    // The journal's open trade takes over from the first fill at or after its opening.
    if (const auto found = openByMarket.find(key);
        found != openByMarket.end() && found->second && numbered.fill.executedAt >= found->second->openedAt) {
      position->second.continueTrade(*found->second);
      found->second = nullptr;
    }
    if (auto reason = position->second.apply(numbered)) grouping.unmatched.push_back({numbered.index, *reason});
  }
  if (problems.any()) return common::fail(problems.take());
  std::sort(grouping.unmatched.begin(), grouping.unmatched.end(),
            [](const UnmatchedFill& a, const UnmatchedFill& b) { return a.index < b.index; });
  for (Building& building : built) {
    // A continued trade whose only fill was left out stays as it was.
    if (building.fillsAdded == 0) continue;
    appendFeeNotes(building);
    grouping.trades.push_back(std::move(building.trade));
  }
  return grouping;
}

}  // namespace keldran
