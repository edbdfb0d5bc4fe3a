#pragma once

#include <string>
#include <vector>

#include "domain/analytics.h"
#include "storage/database.h"

namespace keldran::storage {

// What one closed, not deleted trade adds to its account's running totals.
struct TotalsChange {
  std::string day;         // local day "YYYY-MM-DD" in the account's time zone
  std::string emotionKey;  // the emotion id, empty for none
  Decimal pnl;
  long long trades = 0;  // +1 to add the trade, −1 to take it away
  long long wins = 0;
};

// Per account: closed trades, wins and P&L by local day and by emotion, and the sums of
// their reward-to-risk ratios, kept in step with the trades in the same transaction so
// analytics never scans trades.
class TradeTotalsRepository {
 public:
  explicit TradeTotalsRepository(Transaction& tx) : tx_(tx) {}

  void apply(const std::string& userId, const TotalsChange& change);
  // The day part of apply (change.emotionKey unused), and the emotion part (change.day unused).
  void addDay(const std::string& userId, const TotalsChange& change);
  void addEmotion(const std::string& userId, const TotalsChange& change);
  // Adds `delta` to the account's number of not deleted trades.
  void addLiveTrades(const std::string& userId, long long delta);
  long long liveTrades(const std::string& userId);
  // Adds `change` to the account's reward-to-risk totals: a trade's ratios with a count
  // of +1, or their negations with −1 to take the trade away.
  void addRewardToRisk(const std::string& userId, const RrTotals& change);
  // Over the account's closed, not deleted trades with both ratios.
  RrTotals rewardToRisk(const std::string& userId);
  std::vector<EmotionTotal> emotionTotals(const std::string& userId);
  // Days from `from` to `to` (inclusive "YYYY-MM-DD") with at least one closed trade.
  std::vector<DayTotal> days(const std::string& userId, const std::string& from, const std::string& to);
  // The time zone the account's day totals are cut in, read for a change of them. On
  // PostgreSQL the settings row stays locked against a zone change until commit, so a
  // zone change and the recount it makes come wholly before or after this write
  // (SQLite has one writer at a time anyway).
  std::string zoneForWrite(const std::string& userId);
  // Replaces every day total of the account, after its time zone changed.
  void replaceDays(const std::string& userId, const std::vector<DayTotal>& days);

 private:
  void addTo(const char* upsert, const std::string& userId, const std::string& key, const TotalsChange& change);

  Transaction& tx_;
};

}  // namespace keldran::storage
