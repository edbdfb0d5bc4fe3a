/*
 * Tests a journal's backup end to end. A downloaded backup is restored into a fresh account,
 * either on a second server or on the same one. The restored account must give back the same
 * trades, catalogs, settings and figures, and a repeat restore must add nothing. Bodies that are
 * malformed, truncated, oversized or cannot be stored must be refused with a detail and leave the
 * account untouched. Helpers build a varied journal, fetch and post backups, and collect the
 * dashboard views that two accounts are compared on. Further tests cover the temporary files that
 * hold restore bodies, the request size limits, the export list and the automatic backups a server
 * writes into a folder at start.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include <soci/soci.h>

#include "support/demo_trade.h"
#include "support/raw_connection.h"
#include "support/service_test.h"

namespace keldran::testing {
namespace {

using nlohmann::json;

// A second server on a database of its own: "another machine" for a restore.
struct OtherServer {
  TestDatabase database;
  std::unique_ptr<ServerProcess> process;
  std::unique_ptr<ApiClient> client;

  // Port 1 is the fallback when the process never listens; the failed EXPECT in the constructor
  // already reports why, and the client is still built so later calls fail rather than dereference
  // nothing.
  unsigned short port = 1;

  explicit OtherServer(std::map<std::string, std::string> environment = {}) {
    // Port 0 lets the system pick a free port, which waitUntilListening reports back; the
    // environment map reaches the process, as the spool tests do with TMPDIR.
    process = std::make_unique<ServerProcess>(
        std::vector<std::string>{"--listen", "127.0.0.1:0", "--database", database.url(), "--threads", "2"},
        std::move(environment));
    const auto listening = process->waitUntilListening();
    EXPECT_TRUE(listening) << process->log();
    port = listening.value_or(1);
    client = std::make_unique<ApiClient>(port);
  }

  // Registers on this server only and returns the access token that every later call against it
  // uses.
  std::string signUp(const std::string& email) {
    const Reply reply = client->post(
        "/auth/register", {{"email", email}, {"password", "correct horse"}, {"display_name", "Zweite Händlerin"}});
    EXPECT_EQ(reply.status, 201) << reply.body;
    return reply.json()["tokens"]["access_token"];
  }
};

// Posts a trade and returns the id the server gave it; the status check records a failure without
// stopping the test.
std::string created(ApiClient& api, const json& body, const std::string& token) {
  const Reply reply = api.post("/trades", body, token);
  EXPECT_EQ(reply.status, 201) << reply.body;
  return reply.json()["id"];
}

// kind is the collection path, such as emotions, strategies or tags, so one helper creates an
// entry in any of the catalogs.
std::string catalogEntry(ApiClient& api, const std::string& kind, const std::string& name, const std::string& token) {
  const Reply reply = api.post("/" + kind, {{"name", name}}, token);
  EXPECT_EQ(reply.status, 201) << reply.body;
  return reply.json()["id"];
}

// Every leg built here carries fees of 0.25; price and quantity stay strings so they reach the
// server as decimal text, not as floating-point numbers.
json leg(const char* type, const char* price, const char* quantity, const char* at) {
  return {{"leg_type", type}, {"price", price}, {"quantity", quantity}, {"fees", "0.25"}, {"executed_at", at}};
}

// A journal with what a backup must carry exactly: own catalog entries with non-ASCII
// names, a system emotion, tags, multi-line notes, futures with a partial close, a
// trade in the trash and settings away from their defaults.
std::vector<std::string> fillJournal(ApiClient& api, const std::string& token) {
  // calm is a fixed id used as the futures trade's emotion and is not created here, so only the
  // four catalogEntry calls below count toward a restore's catalog_added of 4.
  const std::string calm = "0193a000-0000-7000-8000-000000000101";
  const std::string fear = catalogEntry(api, "emotions", "Gelassenheit ğüşıöç", token);
  const std::string range = catalogEntry(api, "strategies", "Aralık ticareti", token);
  const std::string scalp = catalogEntry(api, "tags", "Ölçek", token);
  const std::string news = catalogEntry(api, "tags", "日本語", token);
  // The Istanbul zone set here is what the zone test later expects a restore to carry over.
  EXPECT_EQ(api.patch("/settings", {{"timezone", "Europe/Istanbul"}, {"starting_capital", "1000.5"}}, token).status,
            200);

  std::vector<std::string> ids;
  // Millisecond and whole-second timestamps, escaped quotes, tabs and backslashes, non-ASCII text
  // and two links all have to survive the round trip unchanged.
  json spot = {
      {"market_type", "spot"},
      {"side", "buy"},
      {"symbol", "ETH/BTC"},
      {"exchange", "Kraken"},
      {"title", "Çarşamba — ETH/BTC"},
      {"journal", "First line\nsecond line with \"quotes\"\n\n\ttabbed, and a \\ backslash"},
      {"emotion_id", fear},
      {"strategy_id", range},
      {"tag_ids", {scalp, news}},
      {"followed_plan", false},
      {"chart_links", {"https://example.com/a?b=c", "tradingview.com/x"}},
      {"legs",
       {leg("entry", "0.05123", "2", "2026-03-01T09:15:00.123Z"), leg("exit", "0.0531", "2", "2026-03-02T23:30:00Z")}}};
  ids.push_back(created(api, spot, token));
  json futures = demoTradeBody();
  // Dropping the demo body's second leg leaves a trade that the close call below closes only in
  // part.
  futures["legs"].erase(1);
  futures["emotion_id"] = calm;
  futures["tag_ids"] = {scalp};
  futures["futures"] = {{"leverage", 12.5}, {"margin_type", "isolated"}, {"funding_fees", "-1.5"}};
  const std::string partly = created(api, futures, token);
  const Reply closed = api.post("/trades/" + partly + "/close",
                                {{"price", "66000"},
                                 {"quantity", "0.04"},
                                 {"executed_at", "2026-06-28T10:00:00Z"},
                                 {"journal", "Took some off.\nKept the rest."}},
                                token);
  EXPECT_EQ(closed.status, 200) << closed.body;
  ids.push_back(partly);
  json trashed = demoTradeBody();
  trashed["symbol"] = "SOL/USDT";
  // The trashed trade is still returned in ids: a backup carries it, and the restores below count
  // it among the four trades added.
  const std::string gone = created(api, trashed, token);
  EXPECT_EQ(api.del("/trades/" + gone, token).status, 204);
  ids.push_back(gone);
  // A plain demo trade makes the fourth id; callers compare the backup's trade count against
  // ids.size().
  ids.push_back(created(api, demoTradeBody(), token));
  return ids;
}

// Parses the body with json::parse, which throws on a body that is not JSON and so fails the test
// at that point.
json backupOf(ApiClient& api, const std::string& token) {
  const Reply reply = api.get("/backup", token);
  EXPECT_EQ(reply.status, 200) << reply.body;
  return json::parse(reply.body);
}

// Sent through send with the full /api/v1 path and a raw string, so tests can post truncated or
// non-JSON bodies that the JSON helpers could not build.
Reply restore(ApiClient& api, const std::string& document, const std::string& token) {
  return api.send("POST", "/api/v1/backup/restore", document,
                  {{"Authorization", "Bearer " + token}, {"Content-Type", "application/json"}});
}

// For example restored(4, 0, 4) is four trades added, none skipped and four catalog entries added.
json restored(long long added, long long skipped, long long catalog) {
  return {{"catalog_added", catalog}, {"trades_added", added}, {"trades_skipped", skipped}};
}

// The figures of a journal's dashboard and analytics, which name no trade.
json figuresOf(ApiClient& api, const std::string& token) {
  // Keys are the request paths, so a mismatch between two views points at the call that differs;
  // days=3650 asks for a window of ten years.
  json view;
  for (const char* path : {"/analytics/summary", "/analytics/emotions", "/analytics/planned-vs-actual-rr",
                           "/analytics/pnl-breakdown?days=3650&group=day", "/analytics/performance"})
    view[path] = api.get(path, token).json();
  // Every breakdown, from the per-day group totals a restore works out again.
  for (const char* by :
       {"symbol", "strategy", "tag", "emotion", "side", "market_type", "exchange", "weekday", "hour", "hold_time"}) {
    const std::string path = std::string("/analytics/breakdown?days=3650&by=") + by;
    view[path] = api.get(path, token).json();
  }
  return view;
}

// What a journal shows: its figures and its lists.
json dashboardOf(ApiClient& api, const std::string& token) {
  // Adds the trade list and the trash to the figures; a limit of 100 covers the few trades these
  // comparisons hold.
  json view = figuresOf(api, token);
  for (const char* path : {"/trades?limit=100", "/trades/trash"}) view[path] = api.get(path, token).json();
  // Each tag's own list, read from the tag's rows in the list's order.
  for (const json& tag : api.get("/tags", token).json()) {
    // limit=1 keeps only the first trade of each tag's list, so that first trade must match
    // between the two journals.
    const std::string path = "/trades?limit=1&tag_id=" + tag["id"].get<std::string>();
    view[path] = api.get(path, token).json();
  }
  return view;
}

using BackupTest = ServiceTest;

// The second server starts empty, so every id in the backup is free there; only trades, catalogs
// and settings are compared, since the account part names the user who downloaded it.
TEST_F(BackupTest, RestoreOnAnotherServerGivesBackTheSameJournalAndASecondRestoreAddsNothing) {
  const TestUser ann = registerUser("ann@example.com");
  const auto ids = fillJournal(api(), ann.accessToken);
  const Reply download = api().get("/backup", ann.accessToken);
  ASSERT_EQ(download.status, 200) << download.body;
  EXPECT_EQ(download.header("Content-Type"), "application/json; charset=utf-8");
  // Checks only the start of the suggested file name in the Content-Disposition header.
  EXPECT_TRUE(download.header("Content-Disposition").value_or("").find("filename=\"keldran-backup-20") !=
              std::string::npos);
  const json original = json::parse(download.body);
  EXPECT_EQ(original["format"], "keldran-backup");
  EXPECT_EQ(original["version"], 1);
  EXPECT_EQ(original["account"], json({{"display_name", "Trader"}, {"email", "ann@example.com"}}));
  EXPECT_EQ(original["trades"].size(), ids.size());

  OtherServer other;
  const std::string bea = other.signUp("bea@example.com");
  const Reply first = restore(*other.client, download.body, bea);
  ASSERT_EQ(first.status, 200) << first.body;
  // Four trades, the trashed one included, and the four catalog entries fillJournal created.
  EXPECT_EQ(first.json(), restored(4, 0, 4));
  const json copy = backupOf(*other.client, bea);
  for (const char* part : {"trades", "catalogs", "settings"}) EXPECT_EQ(copy[part], original[part]) << part;
  EXPECT_EQ(dashboardOf(*other.client, bea), dashboardOf(api(), ann.accessToken));

  // Every trade id is now present, so all four are skipped and no catalog entry is added.
  const Reply second = restore(*other.client, download.body, bea);
  ASSERT_EQ(second.status, 200) << second.body;
  EXPECT_EQ(second.json(), restored(0, 4, 0));
  EXPECT_EQ(backupOf(*other.client, bea)["trades"], original["trades"]);
}

// older holds the four fillJournal trades and newer also holds the XRP trade, so restoring older
// and then newer may add only that one trade.
TEST_F(BackupTest, RestoreAddsOnlyTheTradesTheAccountLacks) {
  const TestUser ann = registerUser("ann@example.com");
  fillJournal(api(), ann.accessToken);
  const std::string older = api().get("/backup", ann.accessToken).body;
  json extra = demoTradeBody();
  extra["symbol"] = "XRP/USDT";
  const std::string later = created(api(), extra, ann.accessToken);
  const std::string newer = api().get("/backup", ann.accessToken).body;

  OtherServer other;
  const std::string bea = other.signUp("bea@example.com");
  ASSERT_EQ(restore(*other.client, older, bea).json(), restored(4, 0, 4));
  const Reply top = restore(*other.client, newer, bea);
  ASSERT_EQ(top.status, 200) << top.body;
  EXPECT_EQ(top.json(), restored(1, 4, 0));
  // The extra trade keeps its id on the second server, so it can be fetched there under the same
  // path.
  EXPECT_EQ(other.client->get("/trades/" + later, bea).json(), api().get("/trades/" + later, ann.accessToken).json());
  EXPECT_EQ(dashboardOf(*other.client, bea), dashboardOf(api(), ann.accessToken));
}

// bea owns the late trade before the restore; once the restore brings Istanbul in from the backup,
// bea's figures must equal ann's over the same five trades, so bea's own trade is grouped by the
// Istanbul day too.
TEST_F(BackupTest, AnAccountsOwnTradesAreCutByTheZoneItTakesFromTheBackup) {
  const TestUser ann = registerUser("ann@example.com");
  fillJournal(api(), ann.accessToken);
  const std::string document = api().get("/backup", ann.accessToken).body;
  // Closed at 22:30 UTC: the next day in Istanbul, the zone of the backup.
  json late = demoTradeBody();
  // At Istanbul's three hours ahead of UTC, 22:30 becomes 01:30 on the following day.
  late["legs"][1]["executed_at"] = "2026-06-27T22:30:00.000Z";
  created(api(), late, ann.accessToken);

  OtherServer other;
  const std::string bea = other.signUp("bea@example.com");
  // bea's copy gets an id of its own, so the restore below still adds all four backup trades.
  created(*other.client, late, bea);
  ASSERT_EQ(restore(*other.client, document, bea).json(), restored(4, 0, 4));
  EXPECT_EQ(other.client->get("/settings", bea).json()["timezone"], "Europe/Istanbul");
  EXPECT_EQ(figuresOf(*other.client, bea), figuresOf(api(), ann.accessToken));
}

// cem restores ann's backup on the same server and database, where ann already holds every trade
// and leg id in it.
TEST_F(BackupTest, TradesWhoseIdsAnotherAccountHoldsComeInUnderNewIdsLeavingThatAccountAlone) {
  const TestUser ann = registerUser("ann@example.com");
  const auto ids = fillJournal(api(), ann.accessToken);
  const std::string document = api().get("/backup", ann.accessToken).body;
  const json annBefore = dashboardOf(api(), ann.accessToken);
  const TestUser cem = registerUser("cem@example.com");

  const Reply reply = restore(api(), document, cem.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), restored(4, 0, 4));
  EXPECT_EQ(dashboardOf(api(), ann.accessToken), annBefore);
  const json cemBackup = backupOf(api(), cem.accessToken);
  ASSERT_EQ(cemBackup["trades"].size(), 4u);
  for (const json& trade : cemBackup["trades"]) {
    // No restored trade may keep one of ann's ids.
    EXPECT_EQ(std::count(ids.begin(), ids.end(), trade["id"].get<std::string>()), 0);
    // Each leg id appears in exactly one row, so the moved trades' legs got new ids as well
    // instead of sharing ann's.
    for (const json& leg : trade["legs"])
      EXPECT_EQ(database().scalar("SELECT COUNT(*) FROM trade_legs WHERE id = '" + leg["id"].get<std::string>() + "'"),
                1);
  }
  // The same trades under new ids must give cem the same summary ann had.
  EXPECT_EQ(dashboardOf(api(), cem.accessToken)["/analytics/summary"], annBefore["/analytics/summary"]);

  // The moved ids are found again: a second restore adds nothing.
  const Reply again = restore(api(), document, cem.accessToken);
  ASSERT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.json(), restored(0, 4, 0));
  // The skipped second restore leaves cem's trades exactly as the first one stored them.
  EXPECT_EQ(backupOf(api(), cem.accessToken)["trades"], cemBackup["trades"]);
}

// Every case is posted into cem's account, which already holds one trade; after each refusal its
// catalogs, trades and settings must equal the state read before.
TEST_F(BackupTest, FilesThatAreNoBackupsOrCutShortChangeNothing) {
  const TestUser ann = registerUser("ann@example.com");
  fillJournal(api(), ann.accessToken);
  const std::string document = api().get("/backup", ann.accessToken).body;
  const TestUser cem = registerUser("cem@example.com");
  created(api(), demoTradeBody(), cem.accessToken);
  const json before = backupOf(api(), cem.accessToken);

  json badDecimal = json::parse(document);
  // A comma as decimal mark; the detail counts trades from 1, so index 1 is reported as Trade 2.
  badDecimal["trades"][1]["pnl"] = "12,5";
  json unknownTag = json::parse(document);
  // A tag id that none of the entries created for this journal has.
  unknownTag["trades"][0]["tag_ids"] = {"0193a000-0000-7000-8000-0000000009ff"};
  // A number this long took the reader minutes; it is refused as soon as it is seen.
  json hugeDecimal = json::parse(document);
  // 100,000 digits, far past the 200-character limit the expected detail names.
  hugeDecimal["trades"][0]["legs"][0]["price"] = std::string(100000, '7');
  json hugeSetting = json::parse(document);
  hugeSetting["settings"]["starting_capital"] = std::string(100000, '7');
  json noLegs = json::parse(document);
  // Index 2 is reported as Trade 3.
  noLegs["trades"][2]["legs"] = json::array();
  json closedWithoutPnl = json::parse(document);
  // Only the first closed trade loses its P&L.
  for (json& trade : closedWithoutPnl["trades"])
    if (trade["status"] == "closed") {
      trade["pnl"] = nullptr;
      break;
    }
  json newer = json::parse(document);
  // A version above 1 is expected to get 422 rather than 400.
  newer["version"] = 2;
  // Each case is a name, a body, the expected status and a text the detail must contain; cutting
  // before the last ']' keeps most data but leaves the JSON unterminated.
  const std::vector<std::tuple<std::string, std::string, int, std::string>> cases = {
      {"cut in half", document.substr(0, document.size() / 2), 400, "cut short"},
      {"cut before its end", document.substr(0, document.rfind(']')), 400, "cut short"},
      {"a CSV export", "symbol,side\nBTC/USDT,long\n", 400, "not a Keldran backup"},
      {"another JSON document", R"({"data":[1,2,3]})", 400, "not a Keldran backup"},
      {"a JSON list", "[1,2]", 400, "not a Keldran backup"},
      {"another format", R"({"format":"other","version":1,"trades":[]})", 400, "not a Keldran backup"},
      {"a backup without trades", R"({"format":"keldran-backup","version":1})", 400, "trades"},
      {"a trade with a broken decimal", badDecimal.dump(), 400, "Trade 2: \"pnl\" is not a decimal"},
      {"a leg with a price of 100,000 digits", hugeDecimal.dump(), 400,
       "\"price\" is not a decimal of at most 200 characters"},
      {"a setting of 100,000 digits", hugeSetting.dump(), 400,
       "\"starting_capital\" is not a decimal of at most 200 characters"},
      {"a trade naming an unknown tag", unknownTag.dump(), 400, "tags"},
      {"a trade without legs", noLegs.dump(), 400, "Trade 3 has no legs"},
      {"a closed trade without its P&L", closedWithoutPnl.dump(), 400, "is closed but has no P&L"},
      {"a newer version", newer.dump(), 422, "version 2"},
  };
  for (const auto& [name, body, status, detail] : cases) {
    const Reply reply = restore(api(), body, cem.accessToken);
    EXPECT_EQ(reply.status, status) << name << ": " << reply.body;
    // value gives an empty detail when the reply has none, and the find then fails the check.
    EXPECT_NE(reply.json().value("detail", "").find(detail), std::string::npos) << name << ": " << reply.body;
    EXPECT_EQ(backupOf(api(), cem.accessToken)["catalogs"], before["catalogs"]) << name;
    EXPECT_EQ(backupOf(api(), cem.accessToken)["trades"], before["trades"]) << name;
    EXPECT_EQ(backupOf(api(), cem.accessToken)["settings"], before["settings"]) << name;
  }
}

// Builds a UUID-shaped id from a kind digit and a number padded to twelve digits, for example kind
// 1 and number 42 give 00000000-0000-7000-8001-000000000042. Trades use kind 0 and leg l uses kind
// l + 1, so trade and leg ids never collide, and the padding makes string order match numeric
// order.
std::string numberedId(int kind, int number) {
  char id[64];
  std::snprintf(id, sizeof id, "00000000-0000-7000-800%d-%012d", kind, number);
  return id;
}

// 1500 copies with a 700-character journal each give at least 1500 × 700 = 1,050,000 bytes of
// journal text, already above the 1,048,576 bytes of 1 MiB that the ASSERT checks.
TEST_F(BackupTest, ARestoreFarBeyondTheBodyLimitOfOtherCallsComesInWhole) {
  const TestUser ann = registerUser("ann@example.com");
  created(api(), demoTradeBody(), ann.accessToken);
  json document = backupOf(api(), ann.accessToken);
  const json trade = document["trades"][0];
  document["trades"] = json::array();
  for (int i = 0; i < 1500; ++i) {
    json copy = trade;
    copy["id"] = numberedId(0, i);
    copy["journal"] = std::string(700, 'x');
    for (std::size_t l = 0; l < copy["legs"].size(); ++l) copy["legs"][l]["id"] = numberedId(int(l) + 1, i);
    document["trades"].push_back(copy);
  }
  const std::string body = document.dump();
  ASSERT_GT(body.size(), 1024u * 1024u);

  const TestUser bea = registerUser("bea@example.com");
  const Reply reply = restore(api(), body, bea.accessToken);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.json(), restored(1500, 0, 0));
  // Opened at the same moment, the trades follow one another by id, highest first, across
  // the pages the export reads: each once.
  std::vector<std::string> exportedIds, backedUpIds;
  // The export is a single JSON array of every live trade.
  for (const json& item : json::parse(api().get("/trades/export", bea.accessToken).body))
    exportedIds.push_back(item["id"]);
  for (int i = 0; i < 1500; ++i) backedUpIds.push_back(numberedId(0, i));
  // Descending string order equals descending number order thanks to the zero padding, matching
  // the expected export order.
  std::ranges::sort(backedUpIds, std::greater<>());
  EXPECT_EQ(exportedIds, backedUpIds);
  EXPECT_EQ(api().get("/analytics/summary", bea.accessToken).json()["total_trades"], 1500);
  // Every other call still stops at 1 MiB.
  EXPECT_EQ(api().send("POST", "/api/v1/trades", body, {{"Authorization", "Bearer " + bea.accessToken}}).status, 413);
}

// Ids and texts with every character that quoting or a bulk load could bend: a large
// restore takes another path into the database than a few trades do.
TEST_F(BackupTest, ManyTradesWithAnyTextAndIdsComeBackExactly) {
  const TestUser ann = registerUser("ann@example.com");
  created(api(), demoTradeBody(), ann.accessToken);
  json document = backupOf(api(), ann.accessToken);
  const json trade = document["trades"][0];
  document["trades"] = json::array();
  // A quote, a backslash, a comma, braces, a backslash followed by N and a tab, all characters
  // that quoting or a text bulk load treats as special.
  const std::string odd = "\"q\" \\ ,{x} \\N\t";
  for (int i = 0; i < 260; ++i) {
    json copy = trade;
    copy["id"] = odd + std::to_string(i);
    copy["title"] = "tab\there \\N";
    copy["journal"] = "Satır bir\nline\r\n\t\\ two \\\\N ✓ " + std::to_string(i);
    for (std::size_t l = 0; l < copy["legs"].size(); ++l)
      copy["legs"][l]["id"] = odd + "leg " + std::to_string(l) + std::to_string(i);
    document["trades"].push_back(copy);
  }
  // A backup may list trades in another order than the document, so both sides are sorted by id
  // before comparing.
  const auto byId = [](json trades) {
    std::sort(trades.begin(), trades.end(), [](const json& a, const json& b) { return a["id"] < b["id"]; });
    return trades;
  };

  const TestUser bea = registerUser("bea@example.com");
  const Reply first = restore(api(), document.dump(), bea.accessToken);
  ASSERT_EQ(first.status, 200) << first.body;
  EXPECT_EQ(first.json(), restored(260, 0, 0));
  EXPECT_EQ(byId(backupOf(api(), bea.accessToken)["trades"]), byId(document["trades"]));
  // A repeat restore into bea finds all 260 ids and skips them.
  EXPECT_EQ(restore(api(), document.dump(), bea.accessToken).json(), restored(0, 260, 0));

  // Another account holds every id now: all come in under new ones, legs too.
  const TestUser cem = registerUser("cem@example.com");
  EXPECT_EQ(restore(api(), document.dump(), cem.accessToken).json(), restored(260, 0, 0));
  const json moved = backupOf(api(), cem.accessToken)["trades"];
  ASSERT_EQ(moved.size(), 260u);
  for (const json& trade : moved) {
    // No moved id still contains the odd text, so fresh ids were made rather than the old ones
    // reused or extended.
    EXPECT_EQ(trade["id"].get<std::string>().find(odd), std::string::npos);
    for (const json& leg : trade["legs"]) EXPECT_EQ(leg["id"].get<std::string>().find(odd), std::string::npos);
  }
  // Same trades under other ids, so cem's summary must equal bea's.
  EXPECT_EQ(api().get("/analytics/summary", cem.accessToken).json(),
            api().get("/analytics/summary", bea.accessToken).json());
}

// A long backup is read ahead of its storing: a fault far into it, found by the reader
// or by the restore once many batches were stored, still leaves the account as it was.
TEST_F(BackupTest, AFaultFarIntoALongBackupChangesNothing) {
  // 3000 numbered copies with the fault at index 2800, so many batches before it would already be
  // stored if a failed restore kept them.
  const TestUser ann = registerUser("ann@example.com");
  created(api(), demoTradeBody(), ann.accessToken);
  json document = backupOf(api(), ann.accessToken);
  const json trade = document["trades"][0];
  document["trades"] = json::array();
  for (int i = 0; i < 3000; ++i) {
    json copy = trade;
    copy["id"] = numberedId(0, i);
    for (std::size_t l = 0; l < copy["legs"].size(); ++l) copy["legs"][l]["id"] = numberedId(int(l) + 1, i);
    document["trades"].push_back(copy);
  }
  json badDecimal = document;
  // 1e5 is not accepted as a decimal; the detail counts from 1, so index 2800 and leg 0 read Trade
  // 2801, leg 1.
  badDecimal["trades"][2800]["legs"][0]["fees"] = "1e5";
  json unknownTag = document;
  // A well-formed tag id that the account lacks passes the reader and is caught only while
  // storing.
  unknownTag["trades"][2800]["tag_ids"] = {"0193a000-0000-7000-8000-0000000009ff"};
  const TestUser bea = registerUser("bea@example.com");
  created(api(), demoTradeBody(), bea.accessToken);
  const json before = backupOf(api(), bea.accessToken);
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"found by the reader", badDecimal.dump(), "Trade 2801, leg 1: \"fees\" is not a decimal"},
      {"found by the restore", unknownTag.dump(), "tags"},
  };
  for (const auto& [name, body, detail] : cases) {
    const Reply reply = restore(api(), body, bea.accessToken);
    EXPECT_EQ(reply.status, 400) << name << ": " << reply.body;
    EXPECT_NE(reply.json().value("detail", "").find(detail), std::string::npos) << name << ": " << reply.body;
    const json after = backupOf(api(), bea.accessToken);
    for (const char* part : {"catalogs", "settings", "trades"}) EXPECT_EQ(after[part], before[part]) << name;
    // Still one trade, bea's own, and none of the 2800 copies before the fault.
    EXPECT_EQ(api().get("/analytics/summary", bea.accessToken).json()["total_trades"], 1) << name;
  }
  // The unaltered document then adds all 3000, so neither failed attempt left an id behind to be
  // skipped.
  EXPECT_EQ(restore(api(), document.dump(), bea.accessToken).json(), restored(3000, 0, 0));
}

// The files of restore bodies under the folder a server was given for temporary files.
std::size_t bodyFiles(const std::filesystem::path& temp) {
  // Counts files named body-something at any depth under temp.
  std::size_t count = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
    if (entry.path().filename().string().starts_with("body-")) ++count;
  return count;
}

// Waits for a state that the server reaches on its own time (a closed connection noticed).
template <class Condition>
bool eventually(Condition condition) {
  // Ten seconds at most, polling every 20 ms; the condition is tested before the deadline, so one
  // that already holds returns true at once.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Builds only the request head; the declared Content-Length lets a test send as little of the body
// as it likes and keep the request open.
std::string restoreHead(std::uint64_t length, const std::string& token) {
  return "POST /api/v1/backup/restore HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\n"
         "Authorization: Bearer " +
         token + "\r\nContent-Length: " + std::to_string(length) + "\r\n\r\n";
}

TEST_F(BackupTest, ARestoresBodyFileGoesWithItsRequestOrItsConnectionAndOnlyAFewAreWrittenAtOnce) {
  // mkdtemp replaces the six X characters with a unique name and creates the folder.
  char folder[] = "/tmp/keldran-spool-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path temp = folder;
  {
    // The server lives inside this block, so it has stopped before the folder is removed at the
    // end.
    OtherServer other({{"TMPDIR", temp.string()}});
    const std::string token = other.signUp("ann@example.com");
    const std::string document = other.client->get("/backup", token).body;

    // A restore that fails, and one nobody signed in for: their files go before the reply.
    const struct {
      const char* what;
      std::string body;
      std::string token;
      int status;
    } refused[] = {{"not a backup", R"({"format": "another journal"})", token, 400},
                   {"cut short", document.substr(0, document.size() / 2), token, 400},
                   {"not signed in", document, "not-a-token", 401}};
    for (const auto& c : refused) {
      EXPECT_EQ(restore(*other.client, c.body, c.token).status, c.status) << c.what;
      // No body file may remain once the reply has arrived, whether the restore failed or was
      // never signed in.
      EXPECT_EQ(bodyFiles(temp), 0u) << c.what;
    }

    // Bodies still arriving each have a file; past the few allowed at once the next is
    // turned away for now, and a connection that ends mid-body takes its file with it.
    std::vector<RawConnection> arriving;
    for (std::size_t i = 0; i < 4; ++i) {
      arriving.emplace_back(other.port);
      // Each request announces 10,000,000 bytes but sends 64 KiB of spaces, so its body stays
      // incomplete and its file stays open.
      ASSERT_TRUE(arriving.back().send(restoreHead(10'000'000, token) + std::string(std::size_t{64} * 1024, ' ')));
    }
    // Files appear as the server reads the bytes, so the count is polled rather than read once.
    ASSERT_TRUE(eventually([&] { return bodyFiles(temp) == 4; })) << bodyFiles(temp);
    RawConnection fifth(other.port);
    ASSERT_TRUE(fifth.send(restoreHead(10'000'000, token) + "{"));
    // With four bodies in progress, a fifth restore is refused with 503.
    EXPECT_EQ(statusOf(fifth.readReply()), 503);
    // Destroying the connections closes them mid-body; the server must then delete all four files.
    arriving.clear();
    EXPECT_TRUE(eventually([&] { return bodyFiles(temp) == 0; })) << bodyFiles(temp);

    // With the others gone, a full restore succeeds and leaves no file behind.
    const Reply again = restore(*other.client, document, token);
    EXPECT_EQ(again.status, 200) << again.body;
    EXPECT_EQ(bodyFiles(temp), 0u);
  }
  std::filesystem::remove_all(temp);
}

// Two ways to lack a temporary folder: TMPDIR names a path that never existed, or everything under
// TMPDIR is removed after the server started.
TEST_F(BackupTest, ARestoreWithNoFileToKeepItsBodyInIsRefusedSayingSoAndChangesNothing) {
  const TestUser ann = registerUser("ann@example.com");
  fillJournal(api(), ann.accessToken);
  const std::string document = api().get("/backup", ann.accessToken).body;
  char folder[] = "/tmp/keldran-spool-test-XXXXXX";
  ASSERT_NE(::mkdtemp(folder), nullptr);
  const std::filesystem::path temp = folder;
  const struct {
    const char* what;
    std::filesystem::path tmpdir;
    bool removeFolderAfterStart;
  } cases[] = {{"no temporary folder at start", temp / "missing", false}, {"its folder gone after start", temp, true}};
  for (const auto& c : cases) {
    // In the first case temp/missing is never created.
    OtherServer other({{"TMPDIR", c.tmpdir.string()}});
    if (c.removeFolderAfterStart)
      for (const auto& entry : std::filesystem::directory_iterator(temp)) std::filesystem::remove_all(entry.path());
    const std::string token = other.signUp("bea@example.com");
    const Reply refused = restore(*other.client, document, token);
    // Expects 507 with a detail naming the temporary folder, and bea's journal must still hold no
    // trades.
    EXPECT_EQ(refused.status, 507) << c.what << ": " << refused.body;
    EXPECT_NE(refused.json().value("detail", "").find("temporary folder"), std::string::npos)
        << c.what << ": " << refused.body;
    EXPECT_EQ(other.client->get("/backup", token).json()["trades"], json::array()) << c.what;
  }
  std::filesystem::remove_all(temp);
}

// 300 << 20 is 300 MiB, above the restore's 256 MiB, and 2,000,000 bytes is above the 1 MiB of
// other calls; only the head is sent, so the refusal must come from the Content-Length alone.
TEST_F(BackupTest, ABodyOverItsLimitIsRefusedNamingThatLimit) {
  const TestUser ann = registerUser("ann@example.com");
  const struct {
    std::string head;
    const char* limit;
  } cases[] = {
      {restoreHead(300ull << 20, ann.accessToken), "256 MiB"},
      {"POST /api/v1/trades HTTP/1.1\r\nHost: localhost\r\nContent-Type: application/json\r\nAuthorization: "
       "Bearer " +
           ann.accessToken + "\r\nContent-Length: 2000000\r\n\r\n",
       "1 MiB"},
  };
  for (const auto& c : cases) {
    RawConnection connection(port());
    ASSERT_TRUE(connection.send(c.head));
    const std::string reply = connection.readReply();
    EXPECT_EQ(statusOf(reply), 413) << reply;
    // The JSON body starts after the blank line that ends the headers.
    const auto body = json::parse(reply.substr(reply.find("\r\n\r\n") + 4));
    EXPECT_EQ(body["detail"], std::string("The request body is larger than ") + c.limit);
  }
}

// The download must contain neither the user id, the password hash, either token nor the password
// itself.
TEST_F(BackupTest, BackupHoldsNothingThatSignsIn) {
  const TestUser ann = registerUser("ann@example.com");
  fillJournal(api(), ann.accessToken);
  const std::string document = api().get("/backup", ann.accessToken).body;
  auto session = database().connect();
  std::string userId, hash;
  *session << "SELECT id, password_hash FROM users WHERE email = 'ann@example.com'", soci::into(userId),
      soci::into(hash);
  for (const std::string& secret : {userId, hash, ann.accessToken, ann.refreshToken, std::string("correct horse")})
    EXPECT_EQ(document.find(secret), std::string::npos);
  // A backup without a token is refused.
  EXPECT_EQ(api().get("/backup").status, 401);
}

// 120 trades with entry times a second apart, plus fillJournal's three live trades (the trashed
// one is left out), make 123; walking the paged list gives the order the single export reply must
// match.
TEST_F(BackupTest, ExportListsEveryLiveTradeNewestFirstInOneReply) {
  const TestUser ann = registerUser("ann@example.com");
  fillJournal(api(), ann.accessToken);
  for (int i = 0; i < 120; ++i) {
    json body = demoTradeBody();
    // i / 60 picks minute 10 or 11 and i % 60 the second, zero padded below 10; for example i = 65
    // gives 10:11:05.
    body["legs"][0]["executed_at"] =
        "2026-05-01T10:" + std::to_string(10 + i / 60) + ":" + (i % 60 < 10 ? "0" : "") + std::to_string(i % 60) + "Z";
    created(api(), body, ann.accessToken);
  }
  json pages = json::array();
  std::string cursor;
  do {
    const json page =
        api().get("/trades?limit=100" + (cursor.empty() ? "" : "&cursor=" + cursor), ann.accessToken).json();
    for (const json& item : page["data"]) pages.push_back(item);
    // A next_cursor that is not a string ends the paging loop.
    cursor = page["pagination"]["next_cursor"].is_string() ? page["pagination"]["next_cursor"].get<std::string>() : "";
  } while (!cursor.empty());

  const Reply exported = api().get("/trades/export", ann.accessToken);
  ASSERT_EQ(exported.status, 200) << exported.body;
  EXPECT_EQ(json::parse(exported.body), pages);
  EXPECT_EQ(pages.size(), 123u);
  // An account with no trades exports an empty array.
  EXPECT_EQ(json::parse(api().get("/trades/export", registerUser("new@example.com").accessToken).body), json::array());
}

// Automatic backups into a folder of the test's own.
class AutoBackupTest : public ServiceTest {
 protected:
  // Backups go into a subfolder of the test's own temporary directory, one folder per account id.
  std::string folder() const { return dir_.path() + "/backups"; }

  // Reads the account id straight from the database, since the backup folder is named after it.
  std::string accountOf(const std::string& email) {
    auto session = database().connect();
    std::string id;
    *session << "SELECT id FROM users WHERE email = :email", soci::use(email), soci::into(id);
    return id;
  }

  // The backups of the account's folder once `count` of them are there (and, when
  // `written`, the server said it wrote one), or the wait ends.
  std::vector<std::filesystem::path> backupsOnceThere(const std::string& account, std::size_t count,
                                                      bool written = true) {
    // Polls up to 200 times at 50 ms, about ten seconds; each pass lists only .json files and
    // sorts them by path, so timestamped names come oldest first. If the count is never reached,
    // the last listing is returned for the caller's checks.
    std::vector<std::filesystem::path> found;
    for (int i = 0; i < 200; ++i) {
      found.clear();
      std::error_code error;
      for (const auto& entry : std::filesystem::directory_iterator(folder() + "/" + account, error))
        if (entry.path().extension() == ".json") found.push_back(entry.path());
      std::sort(found.begin(), found.end());
      // The log line shows the server finished writing, not just that a file exists.
      const bool said = server().log().find("automatic backup of account " + account + " written") != std::string::npos;
      if (found.size() == count && (said || !written)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return found;
  }

  TempDir dir_;
};

// Masks st_mode with 0777 so only the permission bits remain, such as 0600 for owner read and
// write.
int modeOf(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return static_cast<int>(info.st_mode & 0777);
}

// Three old backups plus the one written at start make four; keep 2 leaves the newest old one and
// the new one, and the sorted listing puts the old one first, while notes.txt is not .json and
// stays.
TEST_F(AutoBackupTest, StartWritesADueBackupForOwnerOnlyAndKeepsTheNewest) {
  const TestUser ann = registerUser("ann@example.com");
  created(api(), demoTradeBody(), ann.accessToken);
  const std::string account = accountOf("ann@example.com");
  std::filesystem::create_directories(folder() + "/" + account);
  for (const char* old : {"2020-01-01T00-00-00Z", "2020-01-02T00-00-00Z", "2020-01-03T00-00-00Z"})
    std::ofstream(folder() + "/" + account + "/keldran-backup-" + old + ".json") << "{}";
  std::ofstream(folder() + "/" + account + "/notes.txt") << "kept";

  startServer({"--auto-backup", folder(), "--auto-backup-keep", "2"});
  const auto backups = backupsOnceThere(account, 2);
  ASSERT_EQ(backups.size(), 2u) << server().log();
  EXPECT_EQ(backups[0].filename(), "keldran-backup-2020-01-03T00-00-00Z.json");
  EXPECT_TRUE(std::filesystem::exists(folder() + "/" + account + "/notes.txt"));
  EXPECT_EQ(modeOf(backups[1]), 0600);
  EXPECT_EQ(modeOf(folder() + "/" + account), 0700);
  EXPECT_EQ(modeOf(folder()), 0700);
  // backups[1] is the file written at this start.
  std::ifstream written(backups[1]);
  const json document = json::parse(written);
  EXPECT_EQ(document["trades"], backupOf(api(), ann.accessToken)["trades"]);

  // A backup younger than a day is not made again at the next start.
  startServer({"--auto-backup", folder(), "--auto-backup-keep", "2"});
  EXPECT_EQ(api().get("/health").status, 200);
  // Waits for the message that automatic backups started, then 300 ms more, so a backup that would
  // be written has time to appear.
  for (int i = 0; i < 100 && server().log().find("automatic backups into") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(backupsOnceThere(account, 2, false), backups);
  // No backup may be logged at this second start.
  EXPECT_EQ(server().log().find("automatic backup of account"), std::string::npos) << server().log();
}

// A regular file where the backup folder should be makes the folder impossible to create; the
// server must log the failure and keep serving health checks and sign-ups.
TEST_F(AutoBackupTest, AFolderThatCannotBeWrittenIsLoggedAndTheServiceGoesOn) {
  registerUser("ann@example.com");
  std::ofstream(folder()) << "a file where the folder should be";
  startServer({"--auto-backup", folder()});
  for (int i = 0; i < 200 && server().log().find("automatic backup failed") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_NE(server().log().find("automatic backup failed"), std::string::npos) << server().log();
  EXPECT_EQ(api().get("/health").status, 200);
  EXPECT_EQ(registerUser("bea@example.com").accessToken.empty(), false);
}

}  // namespace
}  // namespace keldran::testing
