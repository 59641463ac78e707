#include "cli/accuracy.h"

#include <algorithm>
#include <cmath>

#include "cli/sgp4_engine.h"
#include "engine/orbit.h"

namespace cli {

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kDefaultBeaconMHz = 145.9;
constexpr double kSpeedOfLightKmS = 299792.458;

double separationDeg(double az1, double el1, double az2, double el2) {
  double c = std::sin(el1 * kDeg) * std::sin(el2 * kDeg) +
             std::cos(el1 * kDeg) * std::cos(el2 * kDeg) * std::cos((az1 - az2) * kDeg);
  return std::acos(std::clamp(c, -1.0, 1.0)) / kDeg;
}

std::int64_t overlapS(const passes::Pass& a, const passes::Pass& b) {
  return std::min(a.losUnix, b.losUnix) - std::max(a.aosUnix, b.aosUnix);
}

// The pass of `others` that overlaps `p` most, or nullptr.
const passes::Pass* partnerOf(const passes::Pass& p, const std::vector<passes::Pass>& others) {
  const passes::Pass* best = nullptr;
  for (const passes::Pass& q : others)
    if (overlapS(p, q) >= 0 && (!best || overlapS(p, q) > overlapS(p, *best))) best = &q;
  return best;
}

}  // namespace

AccuracyFigures compareEngines(const elements::ElementSet& set, const records::ElementRecord& record,
                               const records::GroundStation& station, const engine::SiderealTable& table,
                               const AccuracySpan& span) {
  AccuracyFigures f;
  f.name = set.name;
  f.beaconMHz = record.beaconFreq != 0 ? record.beaconFreq : kDefaultBeaconMHz;
  const engine::EngineConstants c;
  const engine::ObserverSite site = engine::setUpObserver(c, station);
  const passes::SatelliteOrbit old = passes::orbitOf(c, record, engine::siderealBaseFor(table, record.epochYear, 0));
  const sgp4::Satellite sat = sgp4::initialise(set);
  if (sat.error != sgp4::Error::none) {
    f.note = "SGP4 refuses the element set: " + describe(sat.error);
    return f;
  }
  const sgp4::Observer observer = sgp4ObserverOf(station);
  sgp4::ResonanceMemo memo;

  std::int64_t end = span.endUnix;
  for (std::int64_t t = span.startUnix; t <= end; t += span.sampleStepS) {
    sgp4::Sighting s = sgp4::sightingAtUnix(sat, observer, static_cast<double>(t), &memo);
    if (s.state.error != sgp4::Error::none) {
      f.note = "SGP4 stops at " + std::to_string(t) + ": " + describe(s.state.error);
      end = t - 1;
      break;
    }
    if (s.look.elevationDeg <= 0) continue;
    engine::TrackPoint now = passes::lookAt(c, old, site, static_cast<double>(t));
    engine::TrackPoint before = passes::lookAt(c, old, site, static_cast<double>(t - span.rangeRateStepS));
    ++f.samples;
    f.maxPointingDeg =
        std::max(f.maxPointingDeg, separationDeg(now.azimuth, now.elevation, s.look.azimuthDeg, s.look.elevationDeg));
    double oldRate = (static_cast<double>(now.range) - before.range) / span.rangeRateStepS;  // km/s
    double dopplerOld = -f.beaconMHz * 1e6 * oldRate / static_cast<double>(c.speedOfLightKmS);
    double dopplerNew = -f.beaconMHz * 1e6 * s.look.rangeRateKmPerS / kSpeedOfLightKmS;
    f.maxDopplerHz = std::max(f.maxDopplerHz, std::fabs(dopplerOld - dopplerNew));
  }

  // Passes over the horizon: each SGP4 pass against the old pass that overlaps it most.
  const passes::Span within{span.startUnix, std::max(span.startUnix, end)};
  std::vector<passes::Pass> oldPasses = passes::findPasses(c, old, site, within, 0.0f).passes;
  sgp4::PassSearch found = sgp4::findPasses(sat, observer, within.startUnix, within.endUnix, 0.0);
  std::vector<passes::Pass> newPasses;
  for (const sgp4::Pass& p : found.passes) {
    passes::Pass q;
    q.aosUnix = p.aosUnix;
    q.losUnix = p.losUnix;
    q.inProgressAtStart = p.inProgressAtStart;
    q.inProgressAtEnd = p.inProgressAtEnd;
    newPasses.push_back(q);
  }
  f.passes = static_cast<int>(newPasses.size());
  for (const passes::Pass& p : newPasses) {
    const passes::Pass* q = partnerOf(p, oldPasses);
    if (!q) {
      ++f.unmatched;
      continue;
    }
    if (!p.inProgressAtStart && !q->inProgressAtStart)
      f.maxAosS = std::max(f.maxAosS, std::fabs(static_cast<double>(q->aosUnix - p.aosUnix)));
    if (!p.inProgressAtEnd && !q->inProgressAtEnd)
      f.maxLosS = std::max(f.maxLosS, std::fabs(static_cast<double>(q->losUnix - p.losUnix)));
  }
  for (const passes::Pass& q : oldPasses)
    if (!partnerOf(q, newPasses)) ++f.unmatched;
  return f;
}

}  // namespace cli
