// The pass list of `vellor passes` in its three forms: an aligned table
// for people, CSV with a header row, and one JSON document.
#pragma once
#include <cstdint>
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
};

// Every pass of every satellite in time order (AOS, then satellite order).
struct ListedPass {
  std::size_t satellite;
  const passes::Pass* pass;
};
std::vector<ListedPass> passesInTimeOrder(const PassesReport& r);

void writePassesText(std::ostream& out, const PassesReport& r);
void writePassesCsv(std::ostream& out, const PassesReport& r);
void writePassesJson(std::ostream& out, const PassesReport& r);
void writePasses(std::ostream& out, const PassesReport& r, OutputFormat format);

}  // namespace cli
