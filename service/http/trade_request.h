#pragma once

#include <nlohmann/json.hpp>

#include "common/result.h"
#include "domain/input_error.h"
#include "domain/json_reader.h"
#include "domain/trade.h"
#include "domain/trade_rules.h"

namespace keldran::http {

// A text that must be one of a few words, in any letter case, lower-cased; a problem
// with `message` otherwise.
std::optional<std::string> readChoice(JsonReader& in, std::string_view key,
                                      std::initializer_list<std::string_view> choices, std::string_view message);

// The fields of a new trade from a create body, legs in execution order.
// Errors: WrongType for a value of the wrong JSON type, Invalid for broken rules.
common::Result<TradeFields, InputError> readNewTrade(const nlohmann::json& body, const VisibleCatalog& catalog);

// The trade after a patch: only the keys given change; legs are named by id (NotFound
// for an id that is not a leg of this trade), `removed_leg_ids` drops legs and `new_legs`
// adds legs as a new trade takes them. The result must pass every rule again.
common::Result<TradeFields, InputError> applyTradePatch(const TradeFields& current, const nlohmann::json& patch,
                                                        const VisibleCatalog& catalog);

// The trade after closing: an exit leg added, a reflection appended to the notes after
// a blank line, followed_plan and emotion_id set when given. The caller refuses a
// trade that is not open; this refuses a quantity above the open quantity.
common::Result<TradeFields, InputError> applyTradeClose(const TradeFields& current, const nlohmann::json& body,
                                                        const VisibleCatalog& catalog);

}  // namespace keldran::http
