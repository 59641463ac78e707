// SPDX-License-Identifier: GPL-3.0-or-later
// The antenna rotator and the radio following one satellite, once a second,
// through hamlib's rotctld and rigctld (src/rig): the position within the
// rotator's travel, the park at the next acquisition, the downlink and the
// uplink corrected for Doppler. Shared by `vellor track` and by the
// tracking loop when it follows one chosen satellite.
//
// The rotator turns each pass as planned at its AOS (rotator_plan.h: inside
// the travel, flipped past the zenith, or across the stop once); the radio
// follows one transmitter (radio_plan.h), on a linear transponder from where
// the operator turned the dial, read from the radio before each update.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include "elements/transmitters.h"
#include "engine/orbit.h"
#include "passes/look_source.h"
#include "passes/pass_finder.h"
#include "rig/rig.h"
#include "tracking/radio_plan.h"
#include "tracking/rotator_plan.h"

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
// The radio's receive frequency, asked in hamlib's extended answer form
// ("get_freq:", "Frequency: 145800000", "RPRT 0"), which ends in a report
// line as every other answer of this program does.
constexpr const char* kDialCommand = "+f";
// How long a second waits for the radio's dial and, on a new connection,
// for the rotator's travel, ms: a daemon on the LAN answers in a few.
constexpr std::int64_t kAnswerWaitMs = 300;
// The longest pass planned at one-second samples; a longer one (a high
// orbit in view for hours) is sampled more sparsely, to this many samples.
constexpr std::size_t kPlanSamples = 7200;

struct RigSettings {
  std::optional<rig::Endpoint> rotctld, rigctld;
  // Fixed frequencies (MHz) that override the transmitter's downlink or uplink.
  std::optional<double> downlinkMHz, uplinkMHz;
  std::string transmitter;  // which of the satellite's transmitters: part of its description, or its uuid
  RadioSettings radio;      // the Doppler step and the converters' oscillators
  double minElevationDeg = 0;
  double rotatorStepDeg = 1;
  double rotatorLeadS = 0;  // the rotator is commanded where the satellite will be this much later
  // Overrides of the rotator's own limits (degrees).
  std::optional<double> minAzimuth, maxAzimuth, minElevation, maxElevation;
  // The interactive program's rotator and radio follow its 1990 model
  // (RIG.CFG "engine = kepler") instead of SGP4 on the folder's full sets.
  bool keplerEngine = false;
};

// A pass as the rotator turns it: its samples from the second planned on to
// LOS, one every `stepS` seconds, and the plan over them.
struct PlannedPass {
  std::int64_t firstUnix = 0, lastUnix = 0, stepS = 1;
  std::vector<PassPoint> points;
  RotatorTravel travel;
  RotatorPlan plan;
  bool said = false;  // the plan was told at AOS
};

struct RigControl {
  RigSettings settings;
  rig::Session rotator, radio;
  rig::RotatorLimits limits;                                     // the daemon's, then the overrides
  std::string travelSaid;                                        // the daemon's unusable travel, as said last
  std::uint64_t rotatorConnection = 0, radioConnection = 0;      // the connection last seen
  std::optional<double> sentAzimuth, sentElevation;              // the last position sent on this connection
  bool parked = false;                                           // the park move of this gap between passes is sent
  std::optional<passes::Pass> nextPass;                          // the acquisition the rotator waits for
  bool travelKnown = false;                                      // \dump_caps answered on this connection
  bool travelAwaited = false;                                    // its answer was waited for on this connection
  std::optional<PlannedPass> pass;                               // the pass the rotator turns, or waits for
  std::optional<RadioPlan> radioPlan;                            // the transmitter followed; none: not tuned
  bool dialAsked = false;                                        // kDialCommand sent, not answered yet
  std::optional<double> dialHz;                                  // the radio's receive frequency as last read
  std::optional<std::int64_t> lastDownlinkHz, lastUplinkHz;      // F and I as last sent
  std::optional<std::pair<std::int64_t, double>> lastRangeRate;  // (second, km/s) of the second before
};

// What one second did: the engine's values and the commands sent.
struct SecondOfTracking {
  std::int64_t unixSeconds = 0;
  engine::TrackPoint point;                          // azimuth, elevation, range at the second
  double rangeRateKmS = 0;                           // fitted over the window, positive while the range grows
  std::optional<double> positionAz, positionEl;      // P sent (degrees, as the rotator takes them)
  bool park = false;                                 // that P was the park move
  std::optional<std::int64_t> downlinkHz, uplinkHz;  // F and I as sent this second or last sent
  bool downlinkSent = false, uplinkSent = false;     // whether they were sent this second
  // The satellite-frame frequencies of the transmitter followed, Hz.
  std::optional<double> satelliteDownlinkHz, satelliteUplinkHz;
  std::string transmitter;  // its description
  bool hasPosition = true;  // false: the engine has no position at the second (nothing was sent)
  passes::PositionError error = passes::PositionError::none;
  std::vector<std::string> messages;  // faults and recoveries of the daemons, said once; the rotator's plan at AOS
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

// The radio's transmitter from SatNOGS DB's entry (a fixed downlink when it
// has no passband), or from the catalogue's beacon (MHz).
RadioTransmitter radioTransmitterOf(const elements::Transmitter& t);
RadioTransmitter beaconTransmitter(double beaconMHz);
// The transmitter followed: `chosen` with the settings' fixed downlink and
// uplink put in its place (then a fixed one); nullopt when there is neither.
std::optional<RadioTransmitter> tunedTransmitter(const RigSettings& s, const std::optional<RadioTransmitter>& chosen);
// The transmitter of a satellite as a run chooses it: the one named (part of
// its description, or its uuid), else the first alive transceiver or
// transponder, else the catalogue's beacon (`beaconMHz` > 0: typed in
// catalogue maintenance, it wins for the satellite's beacon), else its
// first alive transmitter; nullopt when none. `named` is false when a name
// was given and none of the entries matches it.
std::optional<RadioTransmitter> chosenTransmitter(const std::vector<elements::Transmitter>& ofSatellite,
                                                  const std::string& name, double beaconMHz, bool& named);
// Follow this transmitter from now on (a new one starts in its passband's
// middle; the same one keeps its place); nullopt: the radio is not tuned.
void followTransmitter(RigControl& r, const std::optional<RadioTransmitter>& t);

// An azimuth (0-360) as the rotator takes it: of az, az - 360, az + 360, ...
// the one within [min, max] nearest to the last one sent (nearest to az when
// none was); the nearer limit when none is within.
double rotatorAzimuth(double azimuth, const rig::RotatorLimits& l, std::optional<double> last);
double rotatorElevation(double elevation, const rig::RotatorLimits& l);

// The settings of the interactive program: the file RIG.CFG of the data
// folder, lines "key = value" ('#' begins a comment), keys rotctld,
// rigctld, downlink, uplink, transmitter, doppler-step, downlink-lo,
// uplink-lo (MHz), min-elevation, rotator-step, rotator-lead,
// rotator-min-az, rotator-max-az, rotator-min-el, rotator-max-el, engine
// (kepler or sgp4); each also as an environment variable VELLOR_<KEY>
// (upper case, '-' as '_'), which wins.
// A value that cannot be used is left out (a bad address: that daemon is
// not driven).
constexpr const char* kRigSettingsFile = "RIG.CFG";
RigSettings rigSettingsOf(const std::string& fileText,
                          const std::vector<std::pair<std::string, std::string>>& environment);

// The environment variables of rigSettingsOf's keys, as the interactive program reads them.
std::vector<std::pair<std::string, std::string>> rigEnvironment();

// One second of control on the look-angle source: the satellite at
// `unixSeconds`, the rotator's plan of the pass (and the park at the next
// AOS between passes), the radio's dial read on a linear transponder, the
// commands due queued, the daemons' answers taken. It waits only for the
// dial and (on a new connection) the rotator's travel, at most
// kAnswerWaitMs each.
SecondOfTracking steerOn(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, std::int64_t unixSeconds);
// The same on the interactive program's engine.
SecondOfTracking steerAt(RigControl& r, const engine::EngineConstants& c, const passes::SatelliteOrbit& s,
                         const engine::ObserverSite& o, std::int64_t unixSeconds);
// The next acquisition of a source after `now` (a pass rising later than
// now) within kNextAosSearchS, at `minElevationDeg`.
std::optional<passes::Pass> nextPassAfter(const passes::LookSource& source, std::int64_t now, float minElevationDeg);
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
