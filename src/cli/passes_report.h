// The pass list of `vellor passes` in its three forms: an aligned table
// for people, CSV with a header row, and one JSON document.
#pragma once
#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/station.h"
#include "passes/pass_finder.h"

namespace cli {

enum class OutputFormat { Text, Csv, Json };

struct PassesReport {
  records::GroundStation station;
  std::int64_t startUnix = 0, endUnix = 0;
  float minElevation = 0;                        // degrees
  bool local = false;                            // times in the machine's zone instead of UTC
  std::vector<std::string> names;                // one per satellite
  std::vector<passes::SatellitePasses> results;  // in the same order
  // `vellor next`: each pass also with seconds_to_aos (negative while it is
  // up) and seconds_to_los, counted from this instant.
  std::optional<std::int64_t> countdownFrom;
};

// Every pass of every satellite in time order (AOS, then satellite order).
struct ListedPass {
  std::size_t satellite;
  const passes::Pass* pass;
};
std::vector<ListedPass> passesInTimeOrder(const PassesReport& r);

// "Station DL1ABC at 48.150 N, 11.580 E, 520 m"; a duration "10:46" or "1:02:33".
std::string stationLine(const records::GroundStation& st);
std::string durationText(std::int64_t seconds);

void writePassesText(std::ostream& out, const PassesReport& r);
void writePassesCsv(std::ostream& out, const PassesReport& r);
void writePassesJson(std::ostream& out, const PassesReport& r);
void writePasses(std::ostream& out, const PassesReport& r, OutputFormat format);

}  // namespace cli
