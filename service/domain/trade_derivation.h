#pragma once

#include <string_view>

#include "domain/trade.h"

namespace keldran {

// +1 for long and buy, -1 for short and sell.
int directionOf(std::string_view side);

// True for symbols such as USDT/TRY whose quote is not a dollar currency while the
// base is one: their P&L comes out in the quote currency and is taken back to dollars
// by dividing by the price.
bool quotesInForeignCurrency(std::string_view symbol);

Decimal entryQuantity(const TradeFields& fields);
Decimal exitQuantity(const TradeFields& fields);
Decimal openQuantity(const TradeFields& fields);

// Σ(price × quantity) ÷ Σ quantity over the entry legs, exact (not rounded).
// Precondition: at least one entry leg.
Decimal exactAverageEntry(const TradeFields& fields);

// Status, P&L, average entry and the open and close times from the legs.
// Precondition: the fields passed validation (at least one entry leg).
TradeDerived deriveTrade(const TradeFields& fields);

}  // namespace keldran
