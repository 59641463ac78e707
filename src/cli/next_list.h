// The passes of `vellor next`: those from now (a pass in progress first,
// with its real AOS), and their one-line form with the countdown.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "cli/alerts.h"
#include "cli/look_source.h"
#include "cli/passes_report.h"

namespace cli {

// How far back a pass in progress is looked for, so that it keeps its real
// AOS (a negative seconds_to_aos): longer than any pass of a low or medium
// orbit. A pass up for longer is cut there and flagged up at the start.
constexpr std::int64_t kLookBackSeconds = 6 * 3600;

// The report of `vellor passes` for the span from `nowUnix` to `endUnix`,
// keeping only the passes that have not set at `nowUnix`; countdowns from it.
PassesReport nextPassesReport(const std::vector<SkySatellite>& sats, const records::GroundStation& station,
                              std::int64_t nowUnix, std::int64_t endUnix, float minElevationDeg, std::ostream& err);

// One line a pass: satellite, countdown, AOS and its compass point, maximum
// elevation, duration, sunlit and visible ("-": not known here).
void writeNextText(std::ostream& out, const PassesReport& r, std::int64_t nowUnix);

// The passes as the alerts take them, in time order.
std::vector<AlertPass> alertPassesOf(const PassesReport& r, const std::vector<SkySatellite>& sats);

}  // namespace cli
