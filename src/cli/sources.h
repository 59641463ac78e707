// SPDX-License-Identifier: GPL-3.0-or-later
// Where the command-line modes take their station from (SATBODN.DAT of the
// current folder, as the interactive program does, or --station), and the
// Kepler engine's tests of a span (the satellites of a run: sgp4_engine.h).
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

// The sidereal table for a span starting in `fourDigitYear`: UsageError
// when the year or the one before has no row (1990 to 2056 have).
engine::SiderealTable siderealTableFor(int fourDigitYear);

// Whether the element set's epoch lies on the day-number scale of a span
// starting in `fourDigitYear`: its year or the one before. When not, one
// line on `err`: "elements of NAME are from 2018: too old for 2026".
bool onSpanScale(const Satellite& s, int fourDigitYear, std::ostream& err);

}  // namespace cli
