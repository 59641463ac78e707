// The antenna rotator and the radio following one satellite, once a second,
// through hamlib's rotctld and rigctld (src/rig): the position within the
// rotator's travel, the park at the next acquisition, the downlink and the
// uplink corrected for Doppler. Shared by `vellor track` and by the
// tracking loop when it follows one chosen satellite.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "engine/orbit.h"
#include "passes/pass_finder.h"
#include "rig/rig.h"

namespace tracking {

// The half-width of the window over which the range rate of the Doppler
// correction is fitted, seconds: a Hann-weighted local cubic over 61 one-second
// ranges of the engine, so that the frequency sent each second follows a
// smooth curve although the engine's 32-bit numbers move in small steps.
constexpr int kDopplerHalfWindowS = 30;
// How far ahead the next acquisition is looked for, seconds.
constexpr std::int64_t kNextAosSearchS = 2 * 86400;
// The uplink's VFO: set once per connection with "S 1 VFOB" (split on, the
// transmitter on VFO B), then tuned with "I hz" (set_split_freq), which
// leaves the receiving VFO as it is.
constexpr const char* kSplitCommand = "S 1 VFOB";

struct RigSettings {
  std::optional<rig::Endpoint> rotctld, rigctld;
  std::optional<double> downlinkMHz, uplinkMHz;
  double minElevationDeg = 0;
  double rotatorStepDeg = 1;
  // Overrides of the rotator's own limits (degrees).
  std::optional<double> minAzimuth, maxAzimuth, minElevation, maxElevation;
};

struct RigControl {
  RigSettings settings;
  rig::Session rotator, radio;
  rig::RotatorLimits limits;                                 // the daemon's, then the overrides
  std::string travelSaid;                                    // the daemon's unusable travel, as said last
  std::uint64_t rotatorConnection = 0, radioConnection = 0;  // the connection last seen
  std::optional<double> sentAzimuth, sentElevation;          // the last position sent on this connection
  bool parked = false;                                       // the park move of this gap between passes is sent
  std::optional<passes::Pass> nextPass;                      // the acquisition the rotator waits for
};

// What one second did: the engine's values and the commands sent.
struct SecondOfTracking {
  std::int64_t unixSeconds = 0;
  engine::TrackPoint point;                          // azimuth, elevation, range at the second
  double rangeRateKmS = 0;                           // fitted over the window, positive while the range grows
  std::optional<double> positionAz, positionEl;      // P sent (degrees, as the rotator takes them)
  bool park = false;                                 // that P was the park move
  std::optional<std::int64_t> downlinkHz, uplinkHz;  // F and I sent
  std::vector<std::string> messages;                 // faults and recoveries of the daemons, said once
};

RigControl makeRigControl(const RigSettings& settings);
bool configured(const RigSettings& s);

// The range rate at a second, km/s: the slope at the centre of a weighted
// least-squares cubic through the engine's ranges from t - W to t + W
// (weights cos^2(pi k / (2 (W + 1))), a Hann window, k the offset in seconds).
double fittedRangeRate(const engine::EngineConstants& c, const passes::SatelliteOrbit& s, const engine::ObserverSite& o,
                       std::int64_t unixSeconds);
// A frequency as received on the ground (downlink) or to be sent so that the
// satellite receives it (uplink), Hz: f (1 - rr / c) and f / (1 - rr / c),
// the first-order Doppler effect for a range rate rr (km/s, positive receding).
double downlinkHz(double mhz, double rangeRateKmS, double lightKmS);
double uplinkHz(double mhz, double rangeRateKmS, double lightKmS);

// An azimuth (0-360) as the rotator takes it: of az, az - 360, az + 360, ...
// the one within [min, max] nearest to the last one sent (nearest to az when
// none was); the nearer limit when none is within.
double rotatorAzimuth(double azimuth, const rig::RotatorLimits& l, std::optional<double> last);
double rotatorElevation(double elevation, const rig::RotatorLimits& l);

// The settings of the interactive program: the file RIG.CFG of the data
// folder, lines "key = value" ('#' begins a comment), keys rotctld,
// rigctld, downlink, uplink, min-elevation, rotator-step, rotator-min-az,
// rotator-max-az, rotator-min-el, rotator-max-el; each also as an
// environment variable VELLOR_<KEY> (upper case, '-' as '_'), which wins.
// A value that cannot be used is left out (a bad address: that daemon is
// not driven).
constexpr const char* kRigSettingsFile = "RIG.CFG";
RigSettings rigSettingsOf(const std::string& fileText,
                          const std::vector<std::pair<std::string, std::string>>& environment);

// One second of control: computes the satellite at `unixSeconds`, queues the
// commands due and takes the daemons' answers (none of it waits).
SecondOfTracking steerAt(RigControl& r, const engine::EngineConstants& c, const passes::SatelliteOrbit& s,
                         const engine::ObserverSite& o, std::int64_t unixSeconds);
// The next acquisition after `now` (AOS later than now, not a pass already
// up) within kNextAosSearchS, on the engine of the run; nullopt when none.
using NextPassFinder = std::function<std::optional<passes::Pass>(std::int64_t now)>;
// One second of control on another engine's values (SGP4 in `vellor track`):
// the satellite's point (azimuth, elevation, range) and range rate (km/s,
// positive receding) at the second, the speed of light for the Doppler
// correction (km/s), and where the next pass rises for the park.
SecondOfTracking steerWith(RigControl& r, std::int64_t unixSeconds, const engine::TrackPoint& point,
                           double rangeRateKmS, double lightKmS, const NextPassFinder& nextPass);
// Progress on the sockets without waiting.
void pumpRig(RigControl& r);
// Waits for the daemons until `untilMs` of the monotonic clock (or `alsoFd`
// readable); answers whether alsoFd became readable.
bool waitForRig(RigControl& r, std::int64_t untilMs, int alsoFd = -1);
// Sends what is queued (bounded), then closes both sockets.
void endRig(RigControl& r);
// Messages of the daemons since the last call.
std::vector<std::string> takeRigMessages(RigControl& r);

}  // namespace tracking
