#pragma once

#include <string>

#include "domain/local_calendar.h"
#include "domain/trade.h"
#include "domain/trade_rules.h"
#include "storage/database.h"

namespace keldran::http {

// The catalog entries the account may name on a trade.
VisibleCatalog visibleCatalog(storage::Transaction& tx, const std::string& userId);

// The account's calendar for a change of its totals; a zone the database no longer knows counts as UTC.
LocalCalendar accountCalendar(storage::Transaction& tx, const std::string& userId);

// Assigns ids to new legs and recomputes what follows from the legs.
void settle(Trade& trade);

}  // namespace keldran::http
