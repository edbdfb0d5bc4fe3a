// Fills one account with generated trades through the storage layer, for the trades
// benchmark: `keldran-trades-seed DATABASE_URL EMAIL COUNT`. The account must exist.
// Trades open over the two years before now; nine in ten are closed, a third carry
// an emotion, half a strategy and a third one or two tags; six symbols on three
// exchanges; writes go in large transactions so that seeding 100,000 takes seconds.
#include <cstdio>
#include <random>
#include <string>

#include "domain/trade_derivation.h"
#include "platform/random_ids.h"
#include "storage/catalog_repository.h"
#include "storage/database.h"
#include "storage/settings_repository.h"
#include "storage/trade_ledger.h"
#include "storage/users_repository.h"

namespace {

using namespace keldran;

constexpr std::size_t kBatch = 5000;
constexpr EpochMillis kDay = 24LL * 60 * 60 * 1000;

Decimal cents(long long value) { return Decimal(value) / Decimal(100); }

// The catalog entries trades are drawn from.
struct Catalogs {
  std::vector<std::string> emotions, strategies, tags;
};

const char* const kSymbols[] = {"BTC/USDT", "ETH/USDT", "SOL/USDT", "XRP/USDT", "BNB/USDT", "DOGE/USDT"};
const char* const kExchanges[] = {"Binance", "Bybit", "OKX"};

template <class T>
const T& pick(std::mt19937_64& random, const std::vector<T>& from) {
  return from[random() % from.size()];
}

Trade generatedTrade(std::mt19937_64& random, const std::string& userId, const Catalogs& catalogs, EpochMillis now) {
  const EpochMillis opened = now - static_cast<EpochMillis>(random() % (730 * kDay));
  const long long entry = 1000000 + static_cast<long long>(random() % 5000000);  // 10,000.00 to 60,000.00
  const long long move = static_cast<long long>(random() % 400000) - 200000;
  TradeFields fields;
  fields.marketType = random() % 2 ? "futures" : "spot";
  fields.side = random() % 2 ? "long" : "short";
  fields.symbol = kSymbols[random() % std::size(kSymbols)];
  fields.exchange = kExchanges[random() % std::size(kExchanges)];
  if (random() % 3 == 0) fields.emotionId = pick(random, catalogs.emotions);
  if (random() % 2 == 0) fields.strategyId = pick(random, catalogs.strategies);
  if (random() % 3 == 0) fields.tagIds.push_back(catalogs.tags[0]);
  if (random() % 4 == 0) fields.tagIds.push_back(catalogs.tags[1 + random() % (catalogs.tags.size() - 1)]);
  // Three in four with a planned stop, so that most closed trades have an R-multiple.
  const std::optional<Decimal> stop =
      random() % 4 ? std::optional(cents(fields.side == "long" ? entry - 50000 : entry + 50000)) : std::nullopt;
  fields.legs.push_back(TradeLeg{platform::newUuidV7(), LegType::Entry, cents(entry), Decimal::parse("0.1").value(),
                                 cents(500), stop, cents(entry + 100000), opened, std::nullopt});
  if (random() % 10 != 0) {
    fields.legs.push_back(TradeLeg{platform::newUuidV7(), LegType::Exit, cents(entry + move),
                                   Decimal::parse("0.1").value(), cents(500), std::nullopt, std::nullopt,
                                   std::min(now, opened + static_cast<EpochMillis>(random() % (3 * kDay))),
                                   std::nullopt});
  }
  Trade trade{platform::newUuidV7(), userId, std::move(fields), {}, now, now, std::nullopt, std::nullopt};
  trade.derived = deriveTrade(trade.fields);
  return trade;
}

std::vector<std::string> idsOf(const std::vector<storage::CatalogEntry>& entries) {
  std::vector<std::string> ids;
  for (const auto& entry : entries) ids.push_back(entry.id);
  return ids;
}

// The account's catalogs, with three tags of its own added when it has none yet.
Catalogs catalogsOf(storage::Database& database, const std::string& userId) {
  return database.write([&](storage::Transaction& tx) {
    storage::CatalogRepository catalog(tx);
    if (catalog.list(userId, CatalogKind::Tag).size() < 3)
      for (const char* name : {"A+ setup", "Late entry", "News"})
        catalog.addOwn(userId, CatalogKind::Tag, name, nowEpochMillis());
    return Catalogs{idsOf(catalog.list(userId, CatalogKind::Emotion)),
                    idsOf(catalog.list(userId, CatalogKind::Strategy)), idsOf(catalog.list(userId, CatalogKind::Tag))};
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: keldran-trades-seed DATABASE_URL EMAIL COUNT\n");
    return 2;
  }
  const std::string url = argv[1], email = argv[2];
  const long count = std::strtol(argv[3], nullptr, 10);
  try {
    auto database = storage::Database::open(url, 1);
    const auto [userId, calendar] = database->read([&](storage::Transaction& tx) {
      const auto user = storage::UsersRepository(tx).findByEmail(email);
      if (!user) throw std::runtime_error("no account with the email " + email);
      const auto zone = storage::SettingsRepository(tx).find(user->id).timezone;
      return std::pair(user->id, *LocalCalendar::forZone(zone));
    });
    const Catalogs catalogs = catalogsOf(*database, userId);
    std::mt19937_64 random(20261215);
    const EpochMillis now = nowEpochMillis();
    for (long done = 0; done < count;) {
      std::vector<Trade> batch;
      for (; batch.size() < kBatch && done < count; ++done)
        batch.push_back(generatedTrade(random, userId, catalogs, now));
      database->write([&](storage::Transaction& tx) { storage::TradeLedger(tx, calendar).createAll(batch); });
    }
    std::printf("seeded %ld trades for %s\n", count, email.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keldran-trades-seed: %s\n", error.what());
    return 1;
  }
}
