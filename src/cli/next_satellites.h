// SPDX-License-Identifier: GPL-3.0-or-later
// The satellites of `vellor next` on the run's engine: each one look-angle
// source (src/passes) and the memory its samples carry from one to the next.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/sgp4_engine.h"
#include "passes/look_source.h"
#include "platform/pc.h"
#include "records/station.h"
#include "tracking/rig_control.h"

namespace cli {

struct NextSatellite {
  passes::LookSource source;
  std::shared_ptr<passes::LookMemo> memo = std::make_shared<passes::LookMemo>();
};

struct NextSources {
  std::optional<Engine> engine;  // none: SGP4 where there are full sets
  std::optional<std::string> elements, station;
  std::vector<std::string> sats;  // all when empty
};

// The satellites chosen, for a run that starts at `startUnix`; a set the
// engine refuses (or, on the Kepler engine, of another year) is said on
// `err` and left out. CommandFailure when none is left.
std::vector<NextSatellite> nextSatellitesOf(platform::Pc& pc, const NextSources& s,
                                            const records::GroundStation& station, std::int64_t startUnix,
                                            std::ostream& err);

// Everything at an instant; nothing where the engine has no position.
std::optional<passes::LookSample> sampleOf(const NextSatellite& s, double unixSeconds);

// One second of rotator and radio control, as `vellor track` steers; a
// second without a position sends nothing and says why.
tracking::SecondOfTracking steerOn(tracking::RigControl& rig, const NextSatellite& s, std::int64_t unixSeconds);

}  // namespace cli
