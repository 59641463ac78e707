// SPDX-License-Identifier: GPL-3.0-or-later
// How far the interactive program's engine (Kepler ellipse with J2 drift,
// 32-bit numbers, on the 56-byte catalogue record) is from SGP4 (on the
// full element set) for one satellite over a span, seen from the station.
#pragma once
#include <cstdint>
#include <string>

#include "records/element_record.h"
#include "records/station.h"
#include "elements/element_set.h"
#include "engine/timebase.h"
#include "passes/pass_finder.h"

namespace cli {

struct AccuracyFigures {
  std::string name;
  double beaconMHz = 0;             // the frequency the Doppler figures are for
  int samples = 0;                  // instants with SGP4 above the horizon
  int passes = 0;                   // SGP4's passes in the span
  int unmatched = 0;                // passes of one engine with no overlapping pass of the other
  double maxPointingDeg = 0;        // angle between the two directions
  double maxAosS = 0, maxLosS = 0;  // |old - SGP4| of matched passes, seconds
  double maxDopplerHz = 0;
  std::string note;  // SGP4 refused the set or stopped in the span
};

struct AccuracySpan {
  std::int64_t startUnix = 0, endUnix = 0;
  int sampleStepS = 10;
  // The old engine's range rate is its prediction report's: the range now
  // less the range one report step (the default minute) before. A shorter
  // difference is no better: the engine's 32-bit revolution count moves a
  // much-flown low satellite along in steps of 1/256 revolution (over 20 s)
  // from orbit 32768, 1/128 from 65536, so its range is a staircase that a
  // few seconds cannot follow.
  int rangeRateStepS = 60;
};

// `record` is the catalogue record the old engine takes (with its beacon,
// 0 meaning 145.9 MHz here), `set` the full set SGP4 takes.
AccuracyFigures compareEngines(const elements::ElementSet& set, const records::ElementRecord& record,
                               const records::GroundStation& station, const engine::SiderealTable& table,
                               const AccuracySpan& span);

}  // namespace cli
