#include "domain/analytics.h"
#include "domain/service_clock.h"
#include "http/authentication.h"
#include "http/problem.h"
#include "http/query_values.h"
#include "http/routes.h"
#include "storage/catalog_repository.h"
#include "storage/settings_repository.h"
#include "storage/trade_totals_repository.h"
#include "storage/trades_repository.h"

namespace keldran::http {
namespace {

constexpr int kDefaultDays = 30;
constexpr int kMaxDays = 3650;
constexpr int kMaxBreakdownSpanDays = 366;
constexpr int kMaxRrRows = 1000;

nlohmann::json decimalOrNull(const std::optional<Decimal>& value) {
  return value ? nlohmann::json(value->toString()) : nlohmann::json(nullptr);
}

nlohmann::json numberOrNull(const std::optional<double>& value) {
  return value ? nlohmann::json(*value) : nlohmann::json(nullptr);
}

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
  auto calendar = LocalCalendar::forZone(settings.timezone);
  if (!calendar) calendar = LocalCalendar::forZone("UTC");
  return {*calendar, calendar->dayOf(serviceNow())};
}

std::vector<DayTotal> daysWithin(storage::Transaction& tx, const std::string& userId, DayRange range) {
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
    const DayRange range = lastDays(now.today, days);
    nlohmann::json data = nlohmann::json::array();
    for (const auto& point : equityCurve(daysWithin(tx, caller.userId, range), range))
      data.push_back({{"date", point.date}, {"cumulative_pnl", point.cumulativePnl.toNumber()}});
    return Response::json(200, {{"data", std::move(data)}});
  });
}

Response emotions(AppContext& context, const Request& request) {
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    std::map<std::string, EmotionTotal> totals;
    for (auto& total : storage::TradeTotalsRepository(tx).emotionTotals(caller.userId))
      totals.emplace(total.emotionId, std::move(total));
    std::vector<EmotionRow> rows;
    for (const auto& entry : storage::CatalogRepository(tx).list(caller.userId, CatalogKind::Emotion)) {
      const auto total = totals.find(entry.id);
      if (total == totals.end()) continue;
      rows.push_back({entry.name, entry.color.value_or(""), total->second.pnl, total->second.trades});
    }
    sortEmotionRows(rows);
    nlohmann::json data = nlohmann::json::array();
    for (const auto& row : rows)
      data.push_back(
          {{"emotion", row.emotion}, {"pnl", row.pnl.toNumber()}, {"color", row.color}, {"trades", row.trades}});
    return Response::json(200, {{"data", std::move(data)}});
  });
}

LocalDay dayQuery(const Request& request, const char* key) {
  const auto text = request.queryValue(key);
  if (!text) throw validationFailed({{key, "is required with from and to"}});
  const auto day = parseDayLabel(*text);
  if (!day) throw validationFailed({{key, "must be a date written YYYY-MM-DD"}});
  return *day;
}

// Either the last `days` days or the inclusive local dates `from` to `to`.
std::optional<DayRange> explicitRange(const Request& request) {
  if (!request.queryValue("from") && !request.queryValue("to")) return std::nullopt;
  if (request.queryValue("days")) throw validationFailed({{"days", "cannot be combined with from and to"}});
  const DayRange range{dayQuery(request, "from"), dayQuery(request, "to")};
  if (range.to < range.from) throw validationFailed({{"to", "must not be before from"}});
  if ((range.to - range.from).count() + 1 > kMaxBreakdownSpanDays)
    throw validationFailed({{"to", "must be at most 366 days after from"}});
  return range;
}

Response pnlBreakdownReply(AppContext& context, const Request& request) {
  const auto group = periodGroupFromName(request.queryValue("group").value_or("day"));
  if (!group) throw validationFailed({{"group", "must be day, week or month"}});
  const auto explicitDays = explicitRange(request);
  const int days = explicitDays ? 0 : boundedIntegerQuery(request, "days", 1, kMaxDays, kDefaultDays);
  return context.db.read([&](storage::Transaction& tx) {
    const Caller caller = authenticate(tx, request);
    const AccountDay now = accountDay(storage::SettingsRepository(tx).find(caller.userId));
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
    for (const auto& row : report.rows)
      data.push_back({{"symbol", row.symbol},
                      {"planned_rr", row.plannedRr.toNumber(kRewardToRiskDecimals)},
                      {"realized_rr", row.realizedRr.toNumber(kRewardToRiskDecimals)}});
    nlohmann::json reply = {{"data", std::move(data)}};
    if (report.avgPlanned) reply["avg_planned"] = report.avgPlanned->toNumber(kRewardToRiskDecimals);
    if (report.avgRealized) reply["avg_realized"] = report.avgRealized->toNumber(kRewardToRiskDecimals);
    return Response::json(200, reply);
  });
}

}  // namespace

void registerAnalyticsRoutes(Router& router, AppContext& context) {
  const std::string analytics = std::string(kApiRoot) + "/analytics";
  router.add("GET", analytics + "/summary", withContext(context, summary));
  router.add("GET", analytics + "/equity-curve", withContext(context, equityCurveReply));
  router.add("GET", analytics + "/emotions", withContext(context, emotions));
  router.add("GET", analytics + "/pnl-breakdown", withContext(context, pnlBreakdownReply));
  router.add("GET", analytics + "/planned-vs-actual-rr", withContext(context, plannedVsActual));
}

}  // namespace keldran::http
