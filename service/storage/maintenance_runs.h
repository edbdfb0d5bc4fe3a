#pragma once

#include <functional>
#include <string>

#include "domain/instant.h"
#include "storage/database.h"

namespace keldran::storage {

// Runs `work` in a write transaction, once across every instance of the service
// on this database: not while another instance runs the same task, and not when
// one ran it less than `gap` before `now` (a run recorded after `now`, from a
// clock that was ahead, does not count). Records the run with its writes, so
// an instance that stops halfway leaves the task due. Gives whether it ran.
bool runOnceAcrossInstances(Database& db, const std::string& task, EpochMillis now, EpochMillis gap,
                            const std::function<void(Transaction&)>& work);

}  // namespace keldran::storage
