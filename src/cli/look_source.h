// The satellites of `vellor next` on the engine of the run, each behind the
// same few functions: its look angles at an instant, its passes in a span,
// and one second of rotator and radio control. One place knows the two
// engines; the list, the alerts and the live view use only these.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/sgp4_engine.h"
#include "passes/pass_finder.h"
#include "platform/pc.h"
#include "records/station.h"
#include "tracking/rig_control.h"

namespace cli {

struct Look {
  double azimuthDeg = 0, elevationDeg = 0;  // degrees from north; above the horizon
  double rangeKm = 0;
  double rangeRateKmS = 0;  // positive while the range grows
};

struct SkySatellite {
  std::string name;
  long catalogueNumber = 0;  // 0: not known (SATKEPN.DAT does not hold it)
  double beaconMHz = 0;      // 0: none in the catalogue
  records::ElementRecord catalogue;
  double lightKmS = 0;  // the speed of light of the engine's Doppler correction
  // Nothing where the engine has no position (SGP4: the satellite has decayed).
  std::function<std::optional<Look>(double unixSeconds)> lookAt;
  std::function<passes::SatellitePasses(const passes::Span&, float minElevationDeg, std::ostream& err)> passesIn;
  std::function<tracking::SecondOfTracking(tracking::RigControl&, std::int64_t unixSeconds)> steer;
};

struct SkySources {
  Engine engine = Engine::Kepler;
  std::optional<std::string> elements, station;
  std::vector<std::string> sats;
};

// The satellites chosen, ready on the engine for a run that starts at
// `startUnix`; sets the old engine cannot place at that date are said on
// `err` and left out (CommandFailure when none is left).
std::vector<SkySatellite> skySatellitesOf(platform::Pc& pc, const SkySources& s, const records::GroundStation& station,
                                          std::int64_t startUnix, std::ostream& err);

}  // namespace cli
