// Fills one account with generated trades through the storage layer, for the trades
// benchmark: `keldran-trades-seed DATABASE_URL EMAIL COUNT`. The account must exist.
// Trades open over the two years before now; nine in ten are closed, a third carry
// an emotion; writes go in large transactions so that seeding 100,000 takes seconds.
#include <cstdio>
#include <random>
#include <string>

#include "domain/trade_derivation.h"
#include "domain/uuid.h"
#include "storage/catalog_repository.h"
#include "storage/database.h"
#include "storage/settings_repository.h"
#include "storage/trade_ledger.h"
#include "storage/users_repository.h"

namespace {

using namespace keldran;

constexpr int kBatch = 5000;
constexpr EpochMillis kDay = 24LL * 60 * 60 * 1000;

Decimal cents(long long value) { return Decimal(value) / Decimal(100); }

Trade generatedTrade(std::mt19937_64& random, const std::string& userId, const std::vector<std::string>& emotions,
                     EpochMillis now) {
  const EpochMillis opened = now - static_cast<EpochMillis>(random() % (730 * kDay));
  const long long entry = 1000000 + static_cast<long long>(random() % 5000000);  // 10,000.00 to 60,000.00
  const long long move = static_cast<long long>(random() % 400000) - 200000;
  TradeFields fields;
  fields.marketType = random() % 2 ? "futures" : "spot";
  fields.side = random() % 2 ? "long" : "short";
  fields.symbol = "BTC/USDT";
  fields.exchange = "Binance";
  if (random() % 3 == 0) fields.emotionId = emotions[random() % emotions.size()];
  fields.legs.push_back(TradeLeg{newUuidV7(), LegType::Entry, cents(entry), Decimal::parse("0.1").value(), cents(500),
                                 cents(entry - 50000), cents(entry + 100000), opened, std::nullopt});
  if (random() % 10 != 0) {
    fields.legs.push_back(TradeLeg{
        newUuidV7(), LegType::Exit, cents(entry + move), Decimal::parse("0.1").value(), cents(500), std::nullopt,
        std::nullopt, std::min(now, opened + static_cast<EpochMillis>(random() % (3 * kDay))), std::nullopt});
  }
  Trade trade{newUuidV7(), userId, std::move(fields), {}, now, now, std::nullopt, std::nullopt};
  trade.derived = deriveTrade(trade.fields);
  return trade;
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
    const auto [userId, calendar, emotions] = database->read([&](storage::Transaction& tx) {
      const auto user = storage::UsersRepository(tx).findByEmail(email);
      if (!user) throw std::runtime_error("no account with the email " + email);
      const auto zone = storage::SettingsRepository(tx).find(user->id).timezone;
      std::vector<std::string> emotionIds;
      for (const auto& entry : storage::CatalogRepository(tx).list(user->id, CatalogKind::Emotion))
        emotionIds.push_back(entry.id);
      return std::tuple(user->id, *LocalCalendar::forZone(zone), emotionIds);
    });
    std::mt19937_64 random(20261215);
    const EpochMillis now = nowEpochMillis();
    for (long done = 0; done < count;) {
      database->write([&](storage::Transaction& tx) {
        storage::TradeLedger ledger(tx, calendar);
        for (int i = 0; i < kBatch && done < count; ++i, ++done)
          ledger.create(generatedTrade(random, userId, emotions, now));
      });
    }
    std::printf("seeded %ld trades for %s\n", count, email.c_str());
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "keldran-trades-seed: %s\n", error.what());
    return 1;
  }
}
