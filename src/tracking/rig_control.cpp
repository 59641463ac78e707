// SPDX-License-Identifier: GPL-3.0-or-later
// One second of rotator and radio control for one satellite.
#include "tracking/rig_control.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tracking {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr std::int64_t kEndGraceMs = 300;  // the last commands' time to go out at the end

std::string positionCommand(double az, double el) {
  char text[64];
  std::snprintf(text, sizeof text, "P %.1f %.1f", az, el);
  return text;
}

std::string frequencyCommand(const char* verb, std::int64_t hz) { return std::string(verb) + " " + std::to_string(hz); }

// A new connection: the rotator's limits are asked for again, every
// position, frequency and the split are sent anew (the daemon may have restarted).
void noticeConnections(RigControl& r) {
  if (r.rotator.connections != r.rotatorConnection) {
    r.rotatorConnection = r.rotator.connections;
    r.sentAzimuth.reset();
    r.sentElevation.reset();
    r.parked = false;
    r.travelKnown = false;
    r.travelAwaited = false;
    rig::send(r.rotator, "\\dump_caps");
  }
  if (r.radio.connections != r.radioConnection) {
    r.radioConnection = r.radio.connections;
    r.dialAsked = false;
    r.dialHz.reset();
    if (r.radioPlan) radioReconnected(*r.radioPlan);
    if (r.radioPlan && r.radioPlan->transmitter.uplinkLowHz) rig::send(r.radio, kSplitCommand);
  }
}

void applyOverrides(RigControl& r) {
  const RigSettings& s = r.settings;
  if (s.minAzimuth) r.limits.minAzimuth = *s.minAzimuth;
  if (s.maxAzimuth) r.limits.maxAzimuth = *s.maxAzimuth;
  if (s.minElevation) r.limits.minElevation = *s.minElevation;
  if (s.maxElevation) r.limits.maxElevation = *s.maxElevation;
}

// The travel the rotator's daemon reports; values that are no travel are
// left out, in one line, said again only when the daemon says other ones.
void takeRotatorLimits(RigControl& r, const rig::Reply& reply) {
  std::vector<std::string> ignored;
  rig::readRotatorLimits(reply.body, r.limits, ignored);
  applyOverrides(r);
  std::string said;
  for (const std::string& i : ignored) said += (said.empty() ? "" : ", ") + i;
  if (said == r.travelSaid) return;
  r.travelSaid = said;
  if (!said.empty())
    r.rotator.messages.push_back(r.rotator.daemon + " " + rig::endpointText(r.rotator.endpoint) +
                                 ": travel of \\dump_caps not used (" + said + ")");
}

// "get_freq:\nFrequency: 145800000": the number after "Frequency:", Hz.
std::optional<double> dialOf(const std::string& body) {
  const std::size_t at = body.find("Frequency:");
  if (at == std::string::npos) return std::nullopt;
  char* end = nullptr;
  const char* from = body.c_str() + at + 10;
  const double hz = std::strtod(from, &end);
  if (end == from || !std::isfinite(hz) || hz <= 0) return std::nullopt;
  return hz;
}

void takeReplies(RigControl& r) {
  for (const rig::Reply& reply : r.rotator.replies) {
    if (reply.command != "\\dump_caps") continue;
    r.travelKnown = true;  // what it said, or the travel as it was when it refused
    if (reply.report == 0) takeRotatorLimits(r, reply);
  }
  for (const rig::Reply& reply : r.radio.replies) {
    if (reply.command != kDialCommand) continue;
    r.dialAsked = false;
    r.dialHz = reply.report == 0 ? dialOf(reply.body) : std::nullopt;
  }
  r.rotator.replies.clear();
  r.radio.replies.clear();
}

// Waits (at most kAnswerWaitMs) until `done` holds or the session drops.
template <typename Done>
void awaitAnswer(RigControl& r, rig::Session& s, Done done) {
  const std::int64_t until = rig::monotonicMs() + kAnswerWaitMs;
  while (!done() && rig::connected(s) && rig::monotonicMs() < until) {
    rig::waitAndPump({&s}, until);
    noticeConnections(r);
    takeReplies(r);
  }
}

RotatorTravel travelOf(const rig::RotatorLimits& l) {
  return {l.minAzimuth, l.maxAzimuth, l.minElevation, l.maxElevation};
}

bool sameTravel(const RotatorTravel& a, const RotatorTravel& b) {
  return a.minAzimuthDeg == b.minAzimuthDeg && a.maxAzimuthDeg == b.maxAzimuthDeg &&
         a.minElevationDeg == b.minElevationDeg && a.maxElevationDeg == b.maxElevationDeg;
}

// The passes from `now` on within kNextAosSearchS (one already up first).
std::vector<passes::Pass> passesFrom(const RigSettings& settings, const passes::LookSource& s, std::int64_t now) {
  return passes::findPasses(s, {now, now + kNextAosSearchS}, static_cast<float>(settings.minElevationDeg)).passes;
}

// The plan of pass `p` from `from` (its AOS, or later when a run starts in it) to its LOS.
PlannedPass planOf(const RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, const passes::Pass& p,
                   std::int64_t from) {
  PlannedPass planned;
  planned.firstUnix = std::max(from, p.aosUnix);
  planned.lastUnix = std::max(planned.firstUnix, p.losUnix);
  const std::int64_t span = planned.lastUnix - planned.firstUnix;
  planned.stepS = std::max<std::int64_t>(
      1, (span + static_cast<std::int64_t>(kPlanSamples) - 1) / static_cast<std::int64_t>(kPlanSamples));
  for (std::int64_t t = planned.firstUnix; t <= planned.lastUnix; t += planned.stepS) {
    const passes::LookAngles a = passes::lookAt(s, static_cast<double>(t), &memo);
    if (a.hasPosition) planned.points.push_back({a.azimuthDeg, a.elevationDeg});
  }
  planned.travel = travelOf(r.limits);
  planned.plan = planPass(planned.points, planned.travel);
  return planned;
}

// The plan covers instant t, made with the rotator's present travel.
bool planCovers(const RigControl& r, std::int64_t t) {
  constexpr std::int64_t kEdgeS = 2;  // the finder's whole seconds against the engine's elevation at the edge
  return r.pass && t >= r.pass->firstUnix - kEdgeS && t <= r.pass->lastUnix + kEdgeS;
}

void replanForTravel(RigControl& r) {
  if (!r.pass || sameTravel(r.pass->travel, travelOf(r.limits))) return;
  r.pass->travel = travelOf(r.limits);
  r.pass->plan = planPass(r.pass->points, r.pass->travel);
}

// The plan of the pass up at `t` (a run started in it, or the pass the park waited for).
void planPassAt(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, std::int64_t t) {
  replanForTravel(r);
  if (planCovers(r, t)) return;
  r.pass.reset();
  for (const passes::Pass& p : passesFrom(r.settings, s, t - 2)) {
    if (p.aosUnix <= t + 2 && p.losUnix >= t - 2) {
      r.pass = planOf(r, s, memo, p, t);
      return;
    }
  }
}

RotatorPosition plannedPosition(const RigControl& r, std::int64_t t, const PassPoint& p) {
  const PlannedPass& pp = *r.pass;
  const std::int64_t last = static_cast<std::int64_t>(pp.points.size()) - 1;
  const std::int64_t index =
      std::clamp<std::int64_t>((t - pp.firstUnix) / pp.stepS, 0, std::max<std::int64_t>(last, 0));
  return positionFor(pp.plan, static_cast<std::size_t>(index), p, pp.travel);
}

void sendPosition(RigControl& r, double az, double el, SecondOfTracking& second) {
  rig::send(r.rotator, positionCommand(az, el));
  r.sentAzimuth = az;
  r.sentElevation = el;
  second.positionAz = std::round(az * 10) / 10;
  second.positionEl = std::round(el * 10) / 10;
}

// Between passes: once per gap, to where the next pass rises as its plan turns it.
void parkRotator(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, SecondOfTracking& second) {
  if (r.parked) return;
  const std::int64_t now = second.unixSeconds;
  if (!r.nextPass || r.nextPass->aosUnix <= now) {
    r.nextPass.reset();
    for (const passes::Pass& p : passesFrom(r.settings, s, now))
      if (p.aosUnix > now && !p.inProgressAtStart) {
        r.nextPass = p;
        break;
      }
  }
  r.parked = true;  // once per gap, also when no pass comes within the search
  if (!r.nextPass) return;
  if (!planCovers(r, r.nextPass->aosUnix)) r.pass = planOf(r, s, memo, *r.nextPass, r.nextPass->aosUnix);
  replanForTravel(r);
  const RotatorPosition at = plannedPosition(r, r.nextPass->aosUnix, {r.nextPass->aosAzimuth, 0.0});
  second.park = true;
  sendPosition(r, at.azimuthDeg, at.elevationDeg, second);
}

void steerRotator(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, SecondOfTracking& second) {
  if (!r.settings.rotctld || !rig::connected(r.rotator)) return;
  // The travel decides the plan: on a new connection its answer is waited for, once.
  if (!r.travelAwaited) awaitAnswer(r, r.rotator, [&] { return r.travelKnown; });
  r.travelAwaited = true;
  // Where the satellite will be after the lead (where it is, without one).
  const std::int64_t t = second.unixSeconds + std::llround(r.settings.rotatorLeadS);
  PassPoint ahead{second.point.azimuth, second.point.elevation};
  if (t != second.unixSeconds) {
    const passes::LookAngles a = passes::lookAt(s, static_cast<double>(t), &memo);
    if (a.hasPosition) ahead = {a.azimuthDeg, a.elevationDeg};
  }
  if (ahead.elevationDeg < r.settings.minElevationDeg) {
    parkRotator(r, s, memo, second);
    return;
  }
  r.parked = false;
  r.nextPass.reset();
  planPassAt(r, s, memo, t);
  double az = 0, el = 0;
  if (r.pass) {
    const RotatorPosition p = plannedPosition(r, t, ahead);
    az = p.azimuthDeg;
    el = p.elevationDeg;
    if (!r.pass->said && r.pass->plan.turn != PassTurn::Within)
      second.messages.push_back(s.name + ": " + describePlan(r.pass->plan, r.pass->points));
    r.pass->said = true;
  } else {  // no pass found around the instant (the finder and the engine disagree at the edge)
    az = rotatorAzimuth(ahead.azimuthDeg, r.limits, r.sentAzimuth);
    el = rotatorElevation(ahead.elevationDeg, r.limits);
  }
  const double step = r.settings.rotatorStepDeg;
  if (r.sentAzimuth && std::abs(az - *r.sentAzimuth) < step && std::abs(el - *r.sentElevation) < step) return;
  sendPosition(r, az, el, second);
}

// The range rate's change over the last second, km/s (the dial's own Doppler drift).
double rangeRateChange(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, std::int64_t t,
                       double rateNow) {
  double before = 0;
  if (r.lastRangeRate && r.lastRangeRate->first == t - 1) {
    before = r.lastRangeRate->second;
  } else {
    const passes::LookSample b = passes::sampleAt(s, static_cast<double>(t - 1), &memo);
    before = b.hasPosition ? b.rangeRateKmPerS : rateNow;
  }
  return rateNow - before;
}

void tuneRadio(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, SecondOfTracking& second) {
  if (!r.radioPlan) return;
  RadioPlan& plan = *r.radioPlan;
  second.transmitter = plan.transmitter.description;
  if (r.settings.rigctld && rig::connected(r.radio)) {
    std::optional<double> dial;
    if (isLinear(plan.transmitter)) {
      // The operator's dial, read just before this second's update.
      if (!r.dialAsked) rig::send(r.radio, kDialCommand);
      r.dialAsked = true;
      r.dialHz.reset();
      awaitAnswer(r, r.radio, [&] { return !r.dialAsked; });
      dial = r.dialHz;
    }
    const double change = rangeRateChange(r, s, memo, second.unixSeconds, second.rangeRateKmS);
    const RadioSecond rs = planRadioSecond(plan, second.rangeRateKmS, change, s.speedOfLightKmS, dial);
    if (rs.note) second.messages.push_back(*rs.note);
    if (rs.downlinkDialHz) {
      rig::send(r.radio, frequencyCommand("F", *rs.downlinkDialHz));
      r.lastDownlinkHz = rs.downlinkDialHz;
      second.downlinkSent = true;
    }
    if (rs.uplinkDialHz) {
      rig::send(r.radio, frequencyCommand("I", *rs.uplinkDialHz));
      r.lastUplinkHz = rs.uplinkDialHz;
      second.uplinkSent = true;
    }
    second.satelliteDownlinkHz = rs.satelliteDownlinkHz;
    if (plan.transmitter.uplinkLowHz) second.satelliteUplinkHz = rs.satelliteUplinkHz;
  } else {
    second.satelliteDownlinkHz = plan.satelliteDownlinkHz;
    if (isLinear(plan.transmitter))
      second.satelliteUplinkHz = matchingUplinkHz(plan.transmitter, plan.satelliteDownlinkHz);
    else if (plan.transmitter.uplinkLowHz)
      second.satelliteUplinkHz = *plan.transmitter.uplinkLowHz;
  }
  if (plan.transmitter.downlinkLowHz <= 0) second.satelliteDownlinkHz.reset();
  r.lastRangeRate = std::make_pair(second.unixSeconds, second.rangeRateKmS);
  second.downlinkHz = r.lastDownlinkHz;
  second.uplinkHz = r.lastUplinkHz;
}

std::optional<double> numberOf(const std::string& text) {
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (end == text.c_str() || *end != '\0' || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string trimmedText(const std::string& s) {
  const auto first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(" \t\r") - first + 1);
}

void takeSetting(RigSettings& r, const std::string& key, const std::string& value) {
  std::string why;
  if (key == "rotctld") r.rotctld = rig::parseEndpoint(value, rig::kRotctldPort, why);
  if (key == "rigctld") r.rigctld = rig::parseEndpoint(value, rig::kRigctldPort, why);
  const std::optional<double> v = numberOf(value);
  if (!v) return;
  if (key == "downlink" && *v > 0) r.downlinkMHz = v;
  if (key == "uplink" && *v > 0) r.uplinkMHz = v;
  if (key == "min-elevation") r.minElevationDeg = *v;
  if (key == "rotator-step" && *v >= 0) r.rotatorStepDeg = *v;
  if (key == "rotator-min-az") r.minAzimuth = v;
  if (key == "rotator-max-az") r.maxAzimuth = v;
  if (key == "rotator-min-el") r.minElevation = v;
  if (key == "rotator-max-el") r.maxElevation = v;
  if (key == "rotator-lead" && *v >= 0 && *v <= 60) r.rotatorLeadS = *v;
  if (key == "doppler-step" && *v >= 0 && *v <= 1e6) r.radio.dopplerStepHz = *v;
  if (key == "downlink-lo" && std::abs(*v) <= 300000) r.radio.downlinkLoHz = *v * 1e6;
  if (key == "uplink-lo" && std::abs(*v) <= 300000) r.radio.uplinkLoHz = *v * 1e6;
}

// The keys that are words, not numbers.
void takeWordSetting(RigSettings& r, const std::string& key, const std::string& value) {
  if (key == "transmitter") r.transmitter = value;
  if (key == "engine" && (value == "kepler" || value == "sgp4")) r.keplerEngine = value == "kepler";
}

constexpr const char* kRigKeys[] = {"rotctld",        "rigctld",        "downlink",       "uplink",
                                    "transmitter",    "doppler-step",   "downlink-lo",    "uplink-lo",
                                    "min-elevation",  "rotator-step",   "rotator-lead",   "rotator-min-az",
                                    "rotator-max-az", "rotator-min-el", "rotator-max-el", "engine"};

}  // namespace

RigSettings rigSettingsOf(const std::string& fileText,
                          const std::vector<std::pair<std::string, std::string>>& environment) {
  RigSettings r;
  std::size_t start = 0;
  while (start < fileText.size()) {
    std::size_t end = fileText.find('\n', start);
    if (end == std::string::npos) end = fileText.size();
    std::string line = fileText.substr(start, end - start);
    start = end + 1;
    line = line.substr(0, line.find('#'));
    const auto equals = line.find('=');
    if (equals == std::string::npos) continue;
    const std::string key = trimmedText(line.substr(0, equals)), value = trimmedText(line.substr(equals + 1));
    takeSetting(r, key, value);
    takeWordSetting(r, key, value);
  }
  for (const auto& [name, value] : environment) {
    if (name.rfind("VELLOR_", 0) != 0) continue;
    std::string key = name.substr(7);
    for (char& ch : key) ch = ch == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    takeSetting(r, key, trimmedText(value));
    takeWordSetting(r, key, trimmedText(value));
  }
  return r;
}

std::vector<std::pair<std::string, std::string>> rigEnvironment() {
  std::vector<std::pair<std::string, std::string>> environment;
  for (const char* key : kRigKeys) {
    std::string name = "VELLOR_";
    for (const char* c = key; *c; ++c) name += *c == '-' ? '_' : static_cast<char>(std::toupper(*c));
    if (const char* value = std::getenv(name.c_str())) environment.emplace_back(name, value);
  }
  return environment;
}

RadioTransmitter radioTransmitterOf(const elements::Transmitter& t) {
  RadioTransmitter r;
  r.description = t.description;
  r.invert = t.invert;
  if (t.downlinkLowHz) {
    r.downlinkLowHz = *t.downlinkLowHz;
    r.downlinkHighHz = t.downlinkHighHz && *t.downlinkHighHz > *t.downlinkLowHz ? *t.downlinkHighHz : r.downlinkLowHz;
  }
  if (t.uplinkLowHz) {
    r.uplinkLowHz = t.uplinkLowHz;
    r.uplinkHighHz = t.uplinkHighHz && *t.uplinkHighHz > *t.uplinkLowHz ? *t.uplinkHighHz : *t.uplinkLowHz;
  }
  return r;
}

RadioTransmitter beaconTransmitter(double beaconMHz) {
  RadioTransmitter r;
  r.description = "the catalogue's beacon";
  r.downlinkLowHz = r.downlinkHighHz = beaconMHz * 1e6;
  return r;
}

std::optional<RadioTransmitter> tunedTransmitter(const RigSettings& s, const std::optional<RadioTransmitter>& chosen) {
  if (!s.downlinkMHz && !s.uplinkMHz) return chosen;
  // A fixed frequency in place of the transmitter's: the other direction
  // stays where the transmitter puts it (a passband's middle).
  RadioTransmitter fixed;
  fixed.description = chosen ? chosen->description : "--downlink/--uplink";
  if (s.downlinkMHz) {
    fixed.downlinkLowHz = fixed.downlinkHighHz = *s.downlinkMHz * 1e6;
  } else if (chosen) {
    fixed.downlinkLowHz = fixed.downlinkHighHz = (chosen->downlinkLowHz + chosen->downlinkHighHz) / 2;
  }
  if (s.uplinkMHz) {
    fixed.uplinkLowHz = fixed.uplinkHighHz = *s.uplinkMHz * 1e6;
  } else if (chosen && isLinear(*chosen)) {
    fixed.uplinkLowHz = fixed.uplinkHighHz =
        matchingUplinkHz(*chosen, (chosen->downlinkLowHz + chosen->downlinkHighHz) / 2);
  } else if (chosen && chosen->uplinkLowHz) {
    fixed.uplinkLowHz = fixed.uplinkHighHz = chosen->uplinkLowHz;
  }
  return fixed;
}

std::optional<RadioTransmitter> chosenTransmitter(const std::vector<elements::Transmitter>& ofSatellite,
                                                  const std::string& name, double beaconMHz, bool& named) {
  named = true;
  const elements::Transmitter* t = elements::chooseTransmitter(ofSatellite, name);
  if (!name.empty()) {
    named = t != nullptr;
    return t ? std::optional<RadioTransmitter>(radioTransmitterOf(*t)) : std::nullopt;
  }
  const bool twoWay = t && (t->type == "Transceiver" || t->type == "Transponder");
  if (!twoWay && beaconMHz > 0) return beaconTransmitter(beaconMHz);
  if (t) return radioTransmitterOf(*t);
  return std::nullopt;
}

void followTransmitter(RigControl& r, const std::optional<RadioTransmitter>& t) {
  if (!t) {
    r.radioPlan.reset();
    return;
  }
  const auto same = [](const RadioTransmitter& a, const RadioTransmitter& b) {
    return a.description == b.description && a.downlinkLowHz == b.downlinkLowHz &&
           a.downlinkHighHz == b.downlinkHighHz && a.uplinkLowHz == b.uplinkLowHz && a.uplinkHighHz == b.uplinkHighHz &&
           a.invert == b.invert;
  };
  if (r.radioPlan && same(r.radioPlan->transmitter, *t)) return;
  const bool splitBefore = r.radioPlan && r.radioPlan->transmitter.uplinkLowHz;
  r.radioPlan = makeRadioPlan(*t, r.settings.radio);
  r.lastDownlinkHz.reset();
  r.lastUplinkHz.reset();
  // The split is set once per connection; a transmitter with an uplink after one without asks for it now.
  if (!splitBefore && t->uplinkLowHz && r.settings.rigctld && r.radioConnection != 0) rig::send(r.radio, kSplitCommand);
}

RigControl makeRigControl(const RigSettings& settings) {
  RigControl r;
  r.settings = settings;
  if (settings.rotctld) r.rotator = rig::makeSession("rotctld", *settings.rotctld);
  if (settings.rigctld) r.radio = rig::makeSession("rigctld", *settings.rigctld);
  applyOverrides(r);
  return r;
}

bool configured(const RigSettings& s) { return s.rotctld.has_value() || s.rigctld.has_value(); }

// Mend: on DOS the range rate existed only as the report's step difference; here the radio's
// correction takes a rate fitted over 61 s (docs/fidelity.md, Range rate of the Doppler correction).
double fittedRangeRate(const engine::EngineConstants& c, const passes::SatelliteOrbit& s, const engine::ObserverSite& o,
                       std::int64_t unixSeconds) {
  return passes::keplerRangeRate({c, s, o}, static_cast<double>(unixSeconds));
}

double downlinkHz(double mhz, double rangeRateKmS, double lightKmS) {
  return mhz * 1e6 * (1 - rangeRateKmS / lightKmS);
}
double uplinkHz(double mhz, double rangeRateKmS, double lightKmS) { return mhz * 1e6 / (1 - rangeRateKmS / lightKmS); }

double rotatorAzimuth(double azimuth, const rig::RotatorLimits& l, std::optional<double> last) {
  const double wanted = last ? *last : azimuth;
  std::optional<double> best;
  for (int turns = -2; turns <= 2; ++turns) {
    const double candidate = azimuth + 360.0 * turns;
    if (candidate < l.minAzimuth || candidate > l.maxAzimuth) continue;
    if (!best || std::abs(candidate - wanted) < std::abs(*best - wanted)) best = candidate;
  }
  if (best) return *best;
  // Outside the travel: the limit the satellite is nearer to, either way round.
  const auto gap = [](double from, double to) {
    const double d = std::fmod(std::abs(from - to), 360.0);
    return std::min(d, 360.0 - d);
  };
  return gap(azimuth, l.minAzimuth) <= gap(azimuth, l.maxAzimuth) ? l.minAzimuth : l.maxAzimuth;
}

double rotatorElevation(double elevation, const rig::RotatorLimits& l) {
  return std::min(std::max(elevation, l.minElevation), l.maxElevation);
}

SecondOfTracking steerOn(RigControl& r, const passes::LookSource& s, passes::LookMemo& memo, std::int64_t unixSeconds) {
  pumpRig(r);
  SecondOfTracking second;
  second.unixSeconds = unixSeconds;
  const passes::LookSample sample = passes::sampleAt(s, static_cast<double>(unixSeconds), &memo);
  if (!sample.hasPosition) {
    second.hasPosition = false;
    second.error = sample.error;
    return second;
  }
  second.point = sample.point;
  second.rangeRateKmS = sample.rangeRateKmPerS;
  steerRotator(r, s, memo, second);
  tuneRadio(r, s, memo, second);
  pumpRig(r);
  for (std::string& m : takeRigMessages(r)) second.messages.push_back(std::move(m));
  return second;
}

SecondOfTracking steerAt(RigControl& r, const engine::EngineConstants& c, const passes::SatelliteOrbit& s,
                         const engine::ObserverSite& o, std::int64_t unixSeconds) {
  passes::LookMemo memo;
  return steerOn(r, passes::keplerSource(c, s, o, s.elements.name), memo, unixSeconds);
}

void pumpRig(RigControl& r) {
  const std::int64_t now = rig::monotonicMs();
  if (r.settings.rotctld) rig::pump(r.rotator, now);
  if (r.settings.rigctld) rig::pump(r.radio, now);
  noticeConnections(r);
  takeReplies(r);
}

bool waitForRig(RigControl& r, std::int64_t untilMs, int alsoFd) {
  std::vector<rig::Session*> sessions;
  if (r.settings.rotctld) sessions.push_back(&r.rotator);
  if (r.settings.rigctld) sessions.push_back(&r.radio);
  const bool ready = rig::waitAndPump(sessions, untilMs, alsoFd);
  noticeConnections(r);
  takeReplies(r);
  return ready;
}

void endRig(RigControl& r) {
  if (r.settings.rotctld) rig::finish(r.rotator, kEndGraceMs);
  if (r.settings.rigctld) rig::finish(r.radio, kEndGraceMs);
}

std::vector<std::string> takeRigMessages(RigControl& r) {
  std::vector<std::string> all;
  for (rig::Session* s : {&r.rotator, &r.radio}) {
    all.insert(all.end(), s->messages.begin(), s->messages.end());
    s->messages.clear();
  }
  return all;
}

std::optional<passes::Pass> nextPassAfter(const passes::LookSource& source, std::int64_t now, float minElevationDeg) {
  const passes::SatellitePasses found = passes::findPasses(source, {now, now + kNextAosSearchS}, minElevationDeg);
  for (const passes::Pass& p : found.passes)
    if (p.aosUnix > now && !p.inProgressAtStart) return p;
  return std::nullopt;
}

}  // namespace tracking
