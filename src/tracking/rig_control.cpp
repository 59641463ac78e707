// One second of rotator and radio control for one satellite.
#include "tracking/rig_control.h"

#include <cmath>
#include <cctype>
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
// position and the split are sent anew (the daemon may have restarted).
void noticeConnections(RigControl& r) {
  if (r.rotator.connections != r.rotatorConnection) {
    r.rotatorConnection = r.rotator.connections;
    r.sentAzimuth.reset();
    r.sentElevation.reset();
    r.parked = false;
    rig::send(r.rotator, "\\dump_caps");
  }
  if (r.radio.connections != r.radioConnection) {
    r.radioConnection = r.radio.connections;
    if (r.settings.uplinkMHz) rig::send(r.radio, kSplitCommand);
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

void takeReplies(RigControl& r) {
  for (const rig::Reply& reply : r.rotator.replies) {
    if (reply.command == "\\dump_caps" && reply.report == 0) takeRotatorLimits(r, reply);
  }
  r.rotator.replies.clear();
  r.radio.replies.clear();
}

// The next pass from now on the interactive program's engine.
std::optional<passes::Pass> nextKeplerPass(const RigSettings& settings, const engine::EngineConstants& c,
                                           const passes::SatelliteOrbit& s, const engine::ObserverSite& o,
                                           std::int64_t now) {
  const passes::SatellitePasses found =
      passes::findPasses(passes::keplerSource(c, s, o, s.elements.name), {now, now + kNextAosSearchS},
                         static_cast<float>(settings.minElevationDeg));
  for (const passes::Pass& p : found.passes)
    if (p.aosUnix > now && !p.inProgressAtStart) return p;
  return std::nullopt;
}

// The next pass from now, looked for once per gap between passes.
void findNextPass(RigControl& r, const NextPassFinder& nextPass, std::int64_t now) {
  if (r.nextPass && r.nextPass->aosUnix > now) return;
  r.nextPass = nextPass(now);
}

void steerRotator(RigControl& r, const NextPassFinder& nextPass, SecondOfTracking& second) {
  if (!r.settings.rotctld || !rig::connected(r.rotator)) return;
  const engine::TrackPoint& p = second.point;
  double az = 0, el = 0;
  if (p.elevation >= r.settings.minElevationDeg) {
    r.parked = false;
    r.nextPass.reset();
    az = rotatorAzimuth(p.azimuth, r.limits, r.sentAzimuth);
    el = rotatorElevation(p.elevation, r.limits);
    const double step = r.settings.rotatorStepDeg;
    if (r.sentAzimuth && std::abs(az - *r.sentAzimuth) < step && std::abs(el - *r.sentElevation) < step) return;
  } else {
    if (r.parked) return;
    findNextPass(r, nextPass, second.unixSeconds);
    r.parked = true;  // once per gap, also when no pass comes within the search
    if (!r.nextPass) return;
    az = rotatorAzimuth(r.nextPass->aosAzimuth, r.limits, r.sentAzimuth);
    el = rotatorElevation(0, r.limits);
    second.park = true;
  }
  rig::send(r.rotator, positionCommand(az, el));
  r.sentAzimuth = az;
  r.sentElevation = el;
  second.positionAz = std::round(az * 10) / 10;
  second.positionEl = std::round(el * 10) / 10;
}

void tuneRadio(RigControl& r, double light, SecondOfTracking& second) {
  if (!r.settings.rigctld || !rig::connected(r.radio)) return;
  if (r.settings.downlinkMHz) {
    second.downlinkHz = std::llround(downlinkHz(*r.settings.downlinkMHz, second.rangeRateKmS, light));
    rig::send(r.radio, frequencyCommand("F", *second.downlinkHz));
  }
  if (r.settings.uplinkMHz) {
    second.uplinkHz = std::llround(uplinkHz(*r.settings.uplinkMHz, second.rangeRateKmS, light));
    rig::send(r.radio, frequencyCommand("I", *second.uplinkHz));
  }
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
}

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
    takeSetting(r, trimmedText(line.substr(0, equals)), trimmedText(line.substr(equals + 1)));
  }
  for (const auto& [name, value] : environment) {
    if (name.rfind("VELLOR_", 0) != 0) continue;
    std::string key = name.substr(7);
    for (char& ch : key) ch = ch == '_' ? '-' : static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    takeSetting(r, key, trimmedText(value));
  }
  return r;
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

SecondOfTracking steerAt(RigControl& r, const engine::EngineConstants& c, const passes::SatelliteOrbit& s,
                         const engine::ObserverSite& o, std::int64_t unixSeconds) {
  const engine::TrackPoint point = passes::lookAt(c, s, o, static_cast<double>(unixSeconds));
  const double rangeRate = fittedRangeRate(c, s, o, unixSeconds);
  const RigSettings& settings = r.settings;
  return steerWith(r, unixSeconds, point, rangeRate, c.speedOfLightKmS,
                   [&](std::int64_t now) { return nextKeplerPass(settings, c, s, o, now); });
}

SecondOfTracking steerWith(RigControl& r, std::int64_t unixSeconds, const engine::TrackPoint& point,
                           double rangeRateKmS, double lightKmS, const NextPassFinder& nextPass) {
  pumpRig(r);
  SecondOfTracking second;
  second.unixSeconds = unixSeconds;
  second.point = point;
  second.rangeRateKmS = rangeRateKmS;
  steerRotator(r, nextPass, second);
  tuneRadio(r, lightKmS, second);
  pumpRig(r);
  second.messages = takeRigMessages(r);
  return second;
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

}  // namespace tracking
