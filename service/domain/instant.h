#pragma once

#include <chrono>
#include <string>

namespace keldran {

// A UTC instant as milliseconds since the Unix epoch: how every time is stored.
// `long long` because that is the 64-bit integer type the SQL layer exchanges.
using EpochMillis = long long;

EpochMillis toEpochMillis(std::chrono::system_clock::time_point time);
EpochMillis nowEpochMillis();

// ISO 8601 UTC with milliseconds and Z: 2026-06-28T10:00:00.000Z.
std::string formatInstant(EpochMillis instant);
// The same text appended to `out`.
void appendInstant(std::string& out, EpochMillis instant);

}  // namespace keldran
