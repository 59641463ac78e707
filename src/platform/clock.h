// SPDX-License-Identifier: GPL-3.0-or-later
// The PC clock: system UTC plus an offset held by the program. Setting the
// date or time changes only the offset, for this program run.
#pragma once
#include <cstdint>
#include <string>

namespace platform {

struct Clock {
  std::int64_t offsetMs = 0;  // PC clock minus host UTC, milliseconds
};

struct CivilTime {
  int year = 1980, month = 1, day = 1;  // four-digit year
  int hour = 0, minute = 0, second = 0;
  int millisecond = 0;
};

CivilTime civilFromUnixMs(std::int64_t unixMs);
std::int64_t unixMsFromCivil(const CivilTime& t);

// The machine's own clocks, in milliseconds: the monotonic one (for waits
// and intervals) and UTC since 1970 (Unix time). The model reads them only
// through its host (Host::monotonicMs, Host::utcNowMs), which tests replace.
std::int64_t monotonicMs();
std::int64_t systemUnixMs();

}  // namespace platform
