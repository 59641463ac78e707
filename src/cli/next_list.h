// SPDX-License-Identifier: GPL-3.0-or-later
// The passes of `vellor next`: those from now (a pass in progress first,
// with its real AOS), and their one-line form with the countdown.
#pragma once
#include <cstdint>
#include <ostream>
#include <vector>

#include "cli/alerts.h"
#include "cli/next_satellites.h"
#include "cli/passes_report.h"
#include "passes/parallel.h"

namespace cli {

// How far back a pass in progress is looked for, so that it keeps its real
// AOS (a negative seconds_to_aos): longer than any pass of a low or medium
// orbit. A pass up for longer is cut there.
constexpr std::int64_t kLookBackSeconds = 6 * 3600;

struct NextPasses {
  PassesReport report;                               // the span from now; countdowns from its start
  std::vector<passes::ListedPass> passes;            // not set at the span's start, in time order
  std::vector<passes::SatelliteSummary> satellites;  // in the order of the satellites
};

// The passes of `vellor passes` for the span from `nowUnix` to `endUnix`,
// keeping those that have not set at `nowUnix`; one up then keeps its real
// AOS and is flagged in progress at the start. A satellite without a
// position from some instant on is said on `err`.
NextPasses nextPassesOf(const std::vector<NextSatellite>& sats, const records::GroundStation& station,
                        std::int64_t nowUnix, std::int64_t endUnix, float minElevationDeg, std::ostream& err);

// One line a pass: satellite, countdown, AOS and its compass point, maximum
// elevation, duration, sunlit ("sunlit", "partly", "shadow") and visible.
void writeNextText(std::ostream& out, const NextPasses& n);
// CSV or JSON: those of `vellor passes`, with seconds_to_aos and seconds_to_los.
void writeNextRecords(std::ostream& out, const NextPasses& n);

// A pass's sunlight in words: "sunlit", "partly" or "shadow"; visible "yes"
// or "no"; "-" for a pass without its sunlight.
std::string sunlitText(const passes::Pass& p);
std::string visibleText(const passes::Pass& p);

// The passes as the alerts take them, in time order.
std::vector<AlertPass> alertPassesOf(const NextPasses& n, const std::vector<NextSatellite>& sats);

}  // namespace cli
