/*
 * Serves the analytics GET endpoints: summary, equity curve, emotions, P&L breakdown, planned
 * versus actual reward-to-risk, performance and grouped breakdown. Handlers that read query values
 * check them before opening a read transaction, so bad input fails without touching storage.
 * Inside the transaction each handler authenticates the caller and loads the account's settings or
 * catalog where needed. It then fetches totals from the storage repositories and hands them to the
 * domain functions that compute the figures. Replies are JSON, with amounts as decimal text in
 * some fields and as numbers in others.
 */
#include "domain/analytics.h"
#include "domain/breakdown.h"
#include "domain/performance.h"
#include "domain/service_clock.h"
#include "http/authentication.h"
#include "http/problem.h"
#include "http/query_values.h"
#include "http/routes.h"
#include "storage/catalog_repository.h"
#include "storage/day_analytics_repository.h"
#include "storage/settings_repository.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

namespace keldran::http {
namespace {

// Limits for the query values: days defaults to 30 and allows 1 to 3650, explicit breakdown ranges
// span at most 366 days, and limit allows 1 to 1000.
constexpr int kDefaultDays = 30;
constexpr int kMaxDays = 3650;
constexpr int kMaxBreakdownSpanDays = 366;
constexpr int kMaxRrRows = 1000;

// Gives exact decimal text, or JSON null when there is no value.
nlohmann::json decimalOrNull(const std::optional<Decimal>& value) {
  return value ? nlohmann::json(value->toString()) : nlohmann::json(nullptr);
}

nlohmann::json numberOrNull(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

// Stored text that does not parse counts as unset, the same as no setting.
std::optional<Decimal> storedAmount(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto parsed = Decimal::parse(*text);
  return parsed ? std::optional(*parsed) : std::nullopt;
}

// The account's calendar and today's local day in it.
struct AccountDay {
  LocalCalendar calendar;
  LocalDay today;
};

AccountDay accountDay(const AccountSettings& settings) {
  // An unknown timezone name falls back to UTC.
  auto calendar = LocalCalendar::forZone(settings.timezone);
  if (!calendar) calendar = LocalCalendar::forZone("UTC");
  return {*calendar, calendar->dayOf(serviceNow())};
}

std::vector<DayTotal> daysWithin(storage::Transaction& tx, const std::string& userId, DayRange range) {
  // Both days of the range go to the repository as labels.
  return storage::TradeTotalsRepository(tx).days(userId, dayLabel(range.from), dayLabel(range.to));
}

nlohmann::json summaryJson(const Summary& s) {
  return {{"total_trades", s.totalTrades},
          {"all_trades", s.allTrades},
          {"winning_trades", s.winningTrades},
          {"win_rate", s.winRate},
          {"total_pnl", decimalOrNull(s.totalPnl)},
          {"weekly_pnl", s.weeklyPnl.toString()},
          {"reporting_currency", "USDT"},
          {"starting_capital", decimalOrNull(s.startingCapital)},
          {"computed_balance", s.computedBalance.toString()},
          {"growth_percent", numberOrNull(s.growthPercent)},
          {"monthly_goal_percent", decimalOrNull(s.monthlyGoalPercent)},
          {"month_pnl", s.monthPnl.toString()},
          {"month_goal_target", decimalOrNull(s.monthGoalTarget)},
          {"month_goal_progress", numberOrNull(s.monthGoalProgress)}};
}

// Reads all inputs in one transaction: emotion totals, day totals of the current week and month,
// the live trade count, and the two stored settings. summarize then does the arithmetic.
Response summary(AppContext& context, const Request& request) {
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    const AccountSettings settings = storage::SettingsRepository(tx).find(caller.userId);
    const AccountDay now = accountDay(settings);
    SummaryInputs in;
    in.totals = storage::TradeTotalsRepository(tx).emotionTotals(caller.userId);
    const DayRange week = currentWeek(now.today);
    const DayRange month = currentMonth(now.today);
    in.daysOfWeekAndMonth =
        daysWithin(tx, caller.userId, {std::min(week.from, month.from), std::max(week.to, month.to)});
    in.allTrades = storage::TradeTotalsRepository(tx).liveTrades(caller.userId);
    in.startingCapital = storedAmount(settings.startingCapital);
    in.monthlyGoalPercent = storedAmount(settings.monthlyGoalPercent);
    in.today = now.today;
    return Response::json(200, summaryJson(summarize(in)));
  });
}

Response equityCurveReply(AppContext& context, const Request& request) {
  const int days = boundedIntegerQuery(request, "days", 1, kMaxDays, kDefaultDays);
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    const AccountDay now = accountDay(storage::SettingsRepository(tx).find(caller.userId));
    // Counted back from today in the account's timezone.
    const DayRange range = lastDays(now.today, days);
    nlohmann::json data = nlohmann::json::array();
    // Each point carries its date and the running P&L as a JSON number.
    for (const auto& point : equityCurve(daysWithin(tx, caller.userId, range), range))
      data.push_back({{"date", point.date}, {"cumulative_pnl", point.cumulativePnl.toNumber()}});
    return Response::json(200, {{"data", std::move(data)}});
  });
}

Response emotions(AppContext& context, const Request& request) {
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    std::map<std::string, EmotionTotal> totals;
    // Totals are keyed by emotion id. Emotions with no trades, and totals whose id is not in the
    // caller's catalog list, are left out.
    for (auto& total : storage::TradeTotalsRepository(tx).emotionTotals(caller.userId))
      totals.emplace(total.emotionId, std::move(total));
    std::vector<EmotionRow> rows;
    for (const auto& entry : storage::CatalogRepository(tx).list(caller.userId, CatalogKind::Emotion)) {
      const auto total = totals.find(entry.id);
      if (total == totals.end()) continue;
      // An emotion without a colour gets an empty string.
      rows.push_back({entry.name, entry.color.value_or(""), total->second.pnl, total->second.trades});
    }
    sortEmotionRows(rows);
    nlohmann::json data = nlohmann::json::array();
    // Here pnl is sent as a number, not as the decimal text the summary uses.
    for (const auto& row : rows)
      data.push_back(
          {{"emotion", row.emotion}, {"pnl", row.pnl.toNumber()}, {"color", row.color}, {"trades", row.trades}});
    return Response::json(200, {{"data", std::move(data)}});
  });
}

LocalDay dayQuery(const Request& request, const char* key) {
  const auto text = request.queryValue(key);
  // Only reached when from or to was given, so a missing one means the pair is incomplete.
  if (!text) throw validationFailed({{key, "is required with from and to"}});
  const auto day = parseDayLabel(*text);
  if (!day) throw validationFailed({{key, "must be a date written YYYY-MM-DD"}});
  return *day;
}

// Either the last `days` days or the inclusive local dates `from` to `to`.
std::optional<DayRange> explicitRange(const Request& request) {
  if (!request.queryValue("from") && !request.queryValue("to")) return std::nullopt;
  // days together with from or to is rejected rather than letting one of them win.
  if (request.queryValue("days")) throw validationFailed({{"days", "cannot be combined with from and to"}});
  const DayRange range{dayQuery(request, "from"), dayQuery(request, "to")};
  if (range.to < range.from) throw validationFailed({{"to", "must not be before from"}});
  // The span counts both ends: days 365 apart make 366 days and pass, while days 366 apart fail.
  if ((range.to - range.from).count() + 1 > kMaxBreakdownSpanDays)
    throw validationFailed({{"to", "must be at most 366 days after from"}});
  return range;
}

Response pnlBreakdownReply(AppContext& context, const Request& request) {
  // group defaults to day when absent.
  const auto group = periodGroupFromName(request.queryValue("group").value_or("day"));
  if (!group) throw validationFailed({{"group", "must be day, week or month"}});
  const auto explicitDays = explicitRange(request);
  // With an explicit range the days value is not read, and the 0 is never used.
  const int days = explicitDays ? 0 : boundedIntegerQuery(request, "days", 1, kMaxDays, kDefaultDays);
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    const AccountDay now = accountDay(storage::SettingsRepository(tx).find(caller.userId));
    // An explicit range is used as given; otherwise the days count ends at today in the account's
    // timezone.
    const DayRange range = explicitDays ? *explicitDays : lastDays(now.today, days);
    nlohmann::json data = nlohmann::json::array();
    for (const auto& row : pnlBreakdown(daysWithin(tx, caller.userId, range), range, *group))
      data.push_back({{"period", row.period}, {"pnl", row.pnl.toNumber()}, {"trades", row.trades}});
    return Response::json(200, {{"data", std::move(data)}});
  });
}

Response plannedVsActual(AppContext& context, const Request& request) {
  // Without `limit`, every row; the averages always cover every row.
  const std::optional<int> limit = request.queryValue("limit")
                                       ? std::optional(boundedIntegerQuery(request, "limit", 1, kMaxRrRows, kMaxRrRows))
                                       : std::nullopt;
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    const RrReport report = rrReport(storage::TradesRepository(tx).rewardToRiskRows(caller.userId, limit),
                                     storage::TradeTotalsRepository(tx).rewardToRisk(caller.userId));
    nlohmann::json data = nlohmann::json::array();
    // planned_rr and realized_rr are written as numbers rounded to kRewardToRiskDecimals places.
    for (const auto& row : report.rows)
      data.push_back({{"symbol", row.symbol},
                      {"planned_rr", row.plannedRr.toNumber(kRewardToRiskDecimals)},
                      {"realized_rr", row.realizedRr.toNumber(kRewardToRiskDecimals)}});
    nlohmann::json reply = {{"data", std::move(data)}};
    // Each average is left out of the reply when the report has none.
    if (report.avgPlanned) reply["avg_planned"] = report.avgPlanned->toNumber(kRewardToRiskDecimals);
    if (report.avgRealized) reply["avg_realized"] = report.avgRealized->toNumber(kRewardToRiskDecimals);
    return Response::json(200, reply);
  });
}

// Optional inclusive local dates `from` and `to`, each alone or both; without one the
// period is open on that side.
DayRange openRange(const Request& request) {
  DayRange range{*parseDayLabel("0000-01-01"), *parseDayLabel("9999-12-31")};
  if (request.queryValue("from")) range.from = dayQuery(request, "from");
  if (request.queryValue("to")) range.to = dayQuery(request, "to");
  if (range.to < range.from) throw validationFailed({{"to", "must not be before from"}});
  return range;
}

nlohmann::json performanceJson(const PerformanceReport& r) {
  // Hold times are whole seconds, or null when absent.
  const auto seconds = [](const std::optional<long long>& value) {
    return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
  };
  return {{"trades", r.trades},
          {"wins", r.wins},
          {"losses", r.losses},
          {"breakeven", r.breakeven},
          {"win_rate", r.winRate},
          {"net_pnl", r.netPnl.toString()},
          {"gross_profit", r.grossProfit.toString()},
          {"gross_loss", r.grossLoss.toString()},
          {"profit_factor", numberOrNull(r.profitFactor)},
          {"avg_win", decimalOrNull(r.avgWin)},
          {"avg_loss", decimalOrNull(r.avgLoss)},
          {"payoff_ratio", numberOrNull(r.payoffRatio)},
          {"expectancy", decimalOrNull(r.expectancy)},
          {"largest_win", decimalOrNull(r.largestWin)},
          {"largest_loss", decimalOrNull(r.largestLoss)},
          {"max_drawdown", r.maxDrawdown.toString()},
          {"max_drawdown_percent", numberOrNull(r.maxDrawdownPercent)},
          {"longest_win_streak", r.longestWinStreak},
          {"longest_loss_streak", r.longestLossStreak},
          {"current_streak", r.currentStreak},
          {"avg_hold_seconds", seconds(r.avgHoldSeconds)},
          {"avg_hold_seconds_win", seconds(r.avgHoldSecondsWin)},
          {"avg_hold_seconds_loss", seconds(r.avgHoldSecondsLoss)},
          {"r_trades", r.rTrades},
          {"avg_r", numberOrNull(r.avgR)},
          {"total_r", r.totalR}};
}

Response performance(AppContext& context, const Request& request) {
  // Bad dates fail before any read. Unlike explicitRange, this period has no span limit.
  const DayRange range = openRange(request);
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    PerformanceBlock period;
    // The period's day blocks are folded into one, starting from a default-built block, so a
    // period without blocks is reported from that block.
    for (const auto& block : storage::DayAnalyticsRepository(tx).periodBlocks(caller.userId, range))
      period = combine(period, block);
    // Starting capital is passed along, and is absent when unset or unparsable.
    const auto capital = storedAmount(storage::SettingsRepository(tx).find(caller.userId).startingCapital);
    return Response::json(200, performanceJson(performanceReport(period, capital)));
  });
}

// Strategies, tags and emotions are grouped by id and shown by name.
std::optional<CatalogKind> catalogKindOf(BreakdownKey key) {
  // Only the three catalog keys have names to look up. Other keys, such as symbol or weekday, are
  // shown as stored.
  switch (key) {
    case BreakdownKey::Strategy:
      return CatalogKind::Strategy;
    case BreakdownKey::Tag:
      return CatalogKind::Tag;
    case BreakdownKey::Emotion:
      return CatalogKind::Emotion;
    default:
      return std::nullopt;
  }
}

void nameCatalogGroups(storage::Transaction& tx, const std::string& userId, CatalogKind kind,
                       std::vector<BreakdownRow>& rows) {
  std::map<std::string, std::string> names;
  for (const auto& entry : storage::CatalogRepository(tx).list(userId, kind)) names.emplace(entry.id, entry.name);
  for (auto& row : rows) {
    if (!row.key) continue;
    const auto name = names.find(*row.key);
    // An id missing from the caller's catalog list becomes null, the same as a row without a key.
    row.key = name == names.end() ? std::nullopt : std::optional(name->second);
  }
}

nlohmann::json breakdownRowJson(const BreakdownRow& row) {
  // Win rate, average P&L, profit factor and average R are computed from the row's totals when the
  // row is written.
  const BreakdownFigures figures = breakdownFigures(row.totals);
  return {{"key", row.key ? nlohmann::json(*row.key) : nlohmann::json(nullptr)},
          {"trades", row.totals.trades},
          {"wins", row.totals.wins},
          {"win_rate", figures.winRate},
          {"pnl", row.totals.pnl.toString()},
          {"avg_pnl", figures.avgPnl.toString()},
          {"profit_factor", numberOrNull(figures.profitFactor)},
          {"avg_r", numberOrNull(figures.avgR)}};
}

Response breakdown(AppContext& context, const Request& request) {
  const auto by = request.queryValue("by");
  // by is required and is checked against the listed names before the dates are read.
  if (!by) throw validationFailed({{"by", "is required"}});
  const auto key = breakdownKeyFromName(*by);
  if (!key)
    throw validationFailed({{"by",
                             "must be symbol, strategy, tag, emotion, side, market_type, exchange, weekday, hour or "
                             "hold_time"}});
  const DayRange range = openRange(request);
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    // Rows are named before sorting, so for catalog keys the sort sees names rather than ids.
    auto rows = storage::DayAnalyticsRepository(tx).groups(caller.userId, *key, range);
    if (const auto kind = catalogKindOf(*key)) nameCatalogGroups(tx, caller.userId, *kind, rows);
    sortBreakdownRows(rows);
    nlohmann::json data = nlohmann::json::array();
    for (const auto& row : rows) data.push_back(breakdownRowJson(row));
    return Response::json(200, {{"data", std::move(data)}});
  });
}

}  // namespace

void registerAnalyticsRoutes(Router& router, AppContext& context) {
  // Every route is a GET under the analytics path below the API root.
  const std::string analytics = std::string(kApiRoot) + "/analytics";
  router.add("GET", analytics + "/summary", withContext(context, summary));
  router.add("GET", analytics + "/equity-curve", withContext(context, equityCurveReply));
  router.add("GET", analytics + "/emotions", withContext(context, emotions));
  router.add("GET", analytics + "/pnl-breakdown", withContext(context, pnlBreakdownReply));
  router.add("GET", analytics + "/planned-vs-actual-rr", withContext(context, plannedVsActual));
  router.add("GET", analytics + "/performance", withContext(context, performance));
  router.add("GET", analytics + "/breakdown", withContext(context, breakdown));
}

}  // namespace keldran::http
