// Where the command-line modes take their station and satellites from:
// SATBODN.DAT and SATKEPN.DAT of the current folder, as the interactive
// program does, or --station and --elements.
#pragma once
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "records/station.h"
#include "engine/timebase.h"
#include "platform/pc.h"

namespace cli {

struct Satellite {
  std::string name;                 // as the catalogue lists it, or whole from an element file
  records::ElementRecord elements;  // the catalogue record the engine takes
  long catalogueNumber = 0;         // NORAD number of an element file's set; 0 from SATKEPN.DAT (not held there)
};

// The station of --station, else SATBODN.DAT (CommandFailure when missing).
records::GroundStation stationFrom(platform::Pc& pc, const std::optional<std::string>& option);

// The catalogue of SATKEPN.DAT (at most 20, as the interactive program
// reloads it), or every set of an element file in any form getbul reads.
// A bad entry of an element file is reported on `err` and skipped.
std::vector<Satellite> satellitesFrom(platform::Pc& pc, const std::optional<std::string>& elementsFile,
                                      std::ostream& err);

// The satellites named (case-insensitive), in the order of the list; all
// when `names` is empty. UsageError for a name that is not there.
std::vector<Satellite> selectByName(const std::vector<Satellite>& all, const std::vector<std::string>& names);

// The sidereal table for a span starting in `fourDigitYear`: UsageError
// when the year or the one before has no row (1990 to 2056 have).
engine::SiderealTable siderealTableFor(int fourDigitYear);

// Whether the element set's epoch lies on the day-number scale of a span
// starting in `fourDigitYear`: its year or the one before. When not, one
// line on `err`: "elements of NAME are from 2018: too old for 2026".
bool onSpanScale(const Satellite& s, int fourDigitYear, std::ostream& err);

}  // namespace cli
