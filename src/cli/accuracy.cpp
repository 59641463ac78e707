// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/accuracy.h"

#include <algorithm>
#include <cmath>

#include "cli/options.h"
#include "passes/look_source.h"

namespace cli {

namespace {

constexpr double kDeg = M_PI / 180.0;
constexpr double kDefaultBeaconMHz = 145.9;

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
  const passes::LookSource old =
      passes::keplerSource(record, engine::siderealBaseFor(table, record.epochYear, 0), station, set.name);
  const passes::LookSource sgp4 = passes::sgp4Source(set, station);
  if (sgp4.refused != passes::PositionError::none) {
    f.note = sgp4.engineLabel + " refuses the element set: " + passes::describe(sgp4.refused);
    return f;
  }
  passes::LookMemo memo;

  std::int64_t end = span.endUnix;
  for (std::int64_t t = span.startUnix; t <= end; t += span.sampleStepS) {
    passes::LookSample s = passes::sampleAt(sgp4, static_cast<double>(t), &memo);
    if (!s.hasPosition) {
      // The first second without a position, as the pass search finds it.
      std::int64_t good = std::max(span.startUnix - 1, t - span.sampleStepS), bad = t;
      while (bad - good > 1) {
        std::int64_t mid = good + (bad - good) / 2;
        (passes::lookAt(sgp4, static_cast<double>(mid)).hasPosition ? good : bad) = mid;
      }
      f.note = "no position from " + formatInstant(bad, false) + ": " + passes::describe(s.error);
      end = bad - 1;
      break;
    }
    if (s.elevationDeg <= 0) continue;
    passes::LookAngles now = passes::lookAt(old, static_cast<double>(t));
    passes::LookAngles before = passes::lookAt(old, static_cast<double>(t - span.rangeRateStepS));
    ++f.samples;
    f.maxPointingDeg =
        std::max(f.maxPointingDeg, separationDeg(now.azimuthDeg, now.elevationDeg, s.azimuthDeg, s.elevationDeg));
    double oldRate = (now.rangeKm - before.rangeKm) / span.rangeRateStepS;  // km/s
    double dopplerOld = -f.beaconMHz * 1e6 * oldRate / old.speedOfLightKmS;
    double dopplerNew = -f.beaconMHz * 1e6 * s.rangeRateKmPerS / sgp4.speedOfLightKmS;
    f.maxDopplerHz = std::max(f.maxDopplerHz, std::fabs(dopplerOld - dopplerNew));
  }

  // Passes over the horizon: each SGP4 pass against the old pass that overlaps it most.
  const passes::Span within{span.startUnix, std::max(span.startUnix, end)};
  std::vector<passes::Pass> oldPasses = passes::findPasses(old, within, 0.0f).passes;
  std::vector<passes::Pass> newPasses = passes::findPasses(sgp4, within, 0.0f).passes;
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
