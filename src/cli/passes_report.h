// SPDX-License-Identifier: GPL-3.0-or-later
// The pass list of `vellor passes` in its three forms: an aligned table
// for people, CSV with a header row, and one JSON document. The list is
// written as it comes, one pass at a time in time order, between a head
// and a tail, so that a long run holds no more than the passes not yet
// written.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/station.h"
#include "passes/parallel.h"

namespace cli {

enum class OutputFormat { Text, Csv, Json };

struct PassesReport {
  OutputFormat format = OutputFormat::Text;
  records::GroundStation station;
  std::int64_t startUnix = 0, endUnix = 0;
  float minElevation = 0;          // degrees
  bool local = false;              // times in the machine's zone instead of UTC
  std::vector<std::string> names;  // one per satellite, in the runner's order: the full name where known
  std::vector<long> numbers;       // their catalogue numbers, 0 where unknown (SATKEPN.DAT alone)
  // `vellor next`: each pass also with seconds_to_aos (negative while it is
  // up) and seconds_to_los, counted from this instant.
  std::optional<std::int64_t> countdownFrom;
};

// "Station DL1ABC at 48.150 N, 11.580 E, 520 m"; a duration "10:46" or "1:02:33".
std::string stationLine(const records::GroundStation& st);
std::string durationText(std::int64_t seconds);
// "sunlit" (never in the umbra), "shadow" (in it from AOS to LOS) or "partly".
std::string sunlightWord(const sun::PassSunlight& light);

// What the writer keeps between passes.
struct PassesWriter {
  std::size_t written = 0;    // passes so far
  std::size_t nameWidth = 9;  // of the text table's first column
  bool anyVisible = false;    // a visible pass was written (the text's legend)
};

// The station, the span and the column heads.
PassesWriter beginPasses(std::ostream& out, const PassesReport& r);
// One pass.
void writePass(std::ostream& out, const PassesReport& r, PassesWriter& w, const passes::ListedPass& lp);
// The satellites that never rise or never set (text), or their list (JSON).
void endPasses(std::ostream& out, const PassesReport& r, PassesWriter& w,
               const std::vector<passes::SatelliteSummary>& satellites);

}  // namespace cli
