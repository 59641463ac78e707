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

}  // namespace platform
