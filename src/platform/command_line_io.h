// SPDX-License-Identifier: GPL-3.0-or-later
// What the command-line modes ask of the system besides files: the time
// now, the machine's time zone (TZ), and whether standard error is a
// terminal (for a progress bar).
#pragma once
#include <cstdint>

namespace platform {

std::int64_t unixSecondsNow();
// Offset of local time from UTC at that instant, seconds east of Greenwich.
int localUtcOffsetSeconds(std::int64_t unixSeconds);
// Unix seconds of a local civil time (mktime; the zone decides daylight saving).
std::int64_t unixFromLocal(int year, int month, int day, int hour, int minute, int second);

bool standardErrorIsTerminal();

}  // namespace platform
