// SPDX-License-Identifier: GPL-3.0-or-later
// What `vellor serve` serves from: the station, the satellites on the
// engine of the run, the pass lists and the rotator and radio, from the
// same functions as `vellor passes` and `vellor track`.
#pragma once
#include <CLI/CLI.hpp>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/serve_api.h"
#include "cli/sgp4_engine.h"
#include "platform/pc.h"

namespace cli {

// The options the other modes share: where the station and the satellites
// come from, the engine, the clock, and the daemons.
struct ServeSources {
  std::optional<std::string> station, elements, start, rotctld, rigctld;
  std::optional<Engine> engine;  // unset: SGP4 where there are full sets, else Kepler
};

void addServeSourceOptions(CLI::App& cmd, ServeSources& o);

struct ServedStation {
  records::GroundStation station;
  Engine engine = Engine::Kepler;
  std::vector<ServedSatellite> satellites;
};

// The station and satellites of a run whose clock starts at `startUnix`.
ServedStation servedStationFrom(platform::Pc& pc, const ServeSources& o, std::int64_t startUnix, std::ostream& err);

// The API's context: everything but the clock and the rig.
ServeContext contextOf(const ServedStation& s, const std::string& token);

// The rotator and radio of the run, following one satellite at a time.
struct FollowControl;
struct FollowHandle {
  std::shared_ptr<FollowControl> control;
};
FollowHandle makeFollowControl(const ServedStation& s, const ServeSources& o);
void chooseFollowed(FollowHandle& f, std::size_t satellite);
FollowState followStateOf(const FollowHandle& f);
// Waits up to `ms` for the daemons' answers (or a key on `wakeFd`).
void waitForFollow(FollowHandle& f, std::int64_t ms, int wakeFd);
// One second of control for the followed satellite.
void steerFollowed(FollowHandle& f, const ServedStation& s, std::int64_t unixSeconds, std::ostream& err);
// Lets the daemons go; the rotator stays where it is.
void endFollow(FollowHandle& f, std::ostream& err);

}  // namespace cli
