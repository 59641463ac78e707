#include "passes/pass_finder.h"

#include <algorithm>
#include <cmath>

#include "basic/year.h"
#include "engine/timebase.h"
#include "platform/clock.h"

namespace passes {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kEarthGm = 398600.4418;       // km^3/s^2, WGS-84 GM
constexpr double kStationSpeedKmS = 0.47;      // the Earth's rotation at the equator, km/s, rounded up
constexpr double kPeakMarginDeg = 0.1;         // passes peaking this far above the minimum are never missed
constexpr double kHighestPlannedPeakDeg = 85;  // above this a pass is long even at its peak
constexpr int kLongestStepS = 120, kShortestStepS = 1;
// Sample maxima this far below the minimum elevation (plus the curvature
// allowance of the step) are looked at second by second: the engine's
// 32-bit revolution count moves a low satellite in steps of up to 1/256
// of a revolution, so its elevation is a staircase, not a smooth curve.
constexpr double kNearMissDeg = 2.0;
// Longest step while the satellite is far below the minimum, seconds.
constexpr double kLongestJumpS = 1800;

double degreesToRadians(double d) { return d * M_PI / 180.0; }

struct StepPlan {
  int stepS = kLongestStepS;
  double curvatureDegS2 = 0;   // bound of |d2 el / dt2| near a low peak, degrees/s^2
  double rateDegS = INFINITY;  // bound of |d el / dt| while below the minimum, degrees/s
};

StepPlan planSteps(const engine::EngineConstants& c, const records::ElementRecord& e, float minElevation) {
  const double R = c.earthRadiusKm;
  const double n = e.meanMotion;  // rev/day
  if (!(n > 0) || !(e.eccentricity >= 0 && e.eccentricity < 1)) return {kShortestStepS, 0};
  const double a = std::cbrt(static_cast<double>(c.orbitConstant) / (n * n));  // km
  const double perigeeRadius = a * (1.0 - e.eccentricity);
  const double vPerigee = std::sqrt(kEarthGm * (1.0 + e.eccentricity) / perigeeRadius);  // vis-viva, km/s
  double peakDeg = std::clamp(static_cast<double>(minElevation) + kPeakMarginDeg, -30.0, kHighestPlannedPeakDeg);
  double P = degreesToRadians(peakDeg);
  // Slant range to a point of radius r at elevation P (law of cosines in the
  // plane of station, Earth's centre and satellite).
  double underRoot = perigeeRadius * perigeeRadius - R * R * std::cos(P) * std::cos(P);
  double range = underRoot > 0 ? std::sqrt(underRoot) - R * std::sin(P) : perigeeRadius - R;
  range = std::max(range, 100.0);                                          // km; a station under the perigee itself
  double w = (vPerigee + kStationSpeedKmS) / range;                        // rad/s
  double K = (std::fabs(std::tan(P)) + 1.0) * w * w;                       // rad/s^2
  double D = 2.0 * std::sqrt(2.0 * degreesToRadians(kPeakMarginDeg) / K);  // s above P - 0.1 deg
  StepPlan plan;
  plan.stepS = static_cast<int>(std::clamp(std::floor(D / 2.0), double{kShortestStepS}, double{kLongestStepS}));
  plan.curvatureDegS2 = K * 180.0 / M_PI;
  // Below the minimum the satellite is at least `range` away (the slant
  // range grows as the elevation falls and as the height grows), so its
  // elevation changes by at most w radians a second there.
  if (minElevation + kPeakMarginDeg <= kHighestPlannedPeakDeg) plan.rateDegS = w * 180.0 / M_PI;
  return plan;
}

// Seconds for which a 32-bit quantity of size `x` growing at `ratePerDay`
// stands still: its last bit over the rate.
double plateauSeconds(double x, double ratePerDay) {
  if (!(ratePerDay > 0) || !std::isfinite(x)) return 0;
  float f = static_cast<float>(std::fabs(x));
  double ulp = static_cast<double>(std::nextafter(f, INFINITY) - f);
  return ulp / ratePerDay * kSecondsPerDay;
}

struct Finder {
  const engine::EngineConstants& c;
  const SatelliteOrbit& s;
  const engine::ObserverSite& o;
  const Span& span;
  float minElevation;
  std::int64_t stepS;
  std::int64_t tcaWindowS;  // seconds searched on either side of the best sample
  double nearMissDeg;
  std::int64_t mergeGapS;  // seconds below the minimum that do not end a pass
  double rateDegS;         // bound of the elevation's rate below the minimum
  std::vector<Pass> found;

  // The step from a sample at elevation `el` that is not up: the coarse step,
  // or longer while even the fastest climb could not bring the satellite
  // within the near-miss margin of the minimum (the engine's standing time
  // allowed for, as its position may jump by that much at once).
  std::int64_t stepFrom(float el) const {
    double farBelow = minElevation - nearMissDeg;
    if (!(el < farBelow) || !std::isfinite(rateDegS)) return stepS;
    double jump = (farBelow - el) / rateDegS - static_cast<double>(mergeGapS);
    return std::max<std::int64_t>(stepS, static_cast<std::int64_t>(std::min(jump, kLongestJumpS)));
  }

  engine::TrackPoint at(std::int64_t t) const { return lookAt(c, s, o, static_cast<double>(t)); }
  bool up(std::int64_t t) const { return at(t).elevation >= minElevation; }

  // First whole second at or above the minimum in (below, above]: el(below) < min <= el(above).
  std::int64_t firstUp(std::int64_t below, std::int64_t above) const {
    while (above - below > 1) {
      std::int64_t mid = below + (above - below) / 2;
      (up(mid) ? above : below) = mid;
    }
    return above;
  }
  // Last whole second at or above the minimum in [above, below): el(above) >= min > el(below).
  std::int64_t lastUp(std::int64_t above, std::int64_t below) const {
    while (below - above > 1) {
      std::int64_t mid = above + (below - above) / 2;
      (up(mid) ? above : below) = mid;
    }
    return above;
  }

  // The pass from aos to los: azimuths, and the highest second near the best sample.
  void addPass(std::int64_t aos, std::int64_t los, std::int64_t bestSample, bool fromStart, bool toEnd) {
    Pass p;
    p.aosUnix = aos;
    p.losUnix = los;
    p.inProgressAtStart = fromStart;
    p.inProgressAtEnd = toEnd;
    p.aosAzimuth = at(aos).azimuth;
    p.losAzimuth = at(los).azimuth;
    std::int64_t from = std::max(aos, bestSample - tcaWindowS);
    std::int64_t to = std::min(los, bestSample + tcaWindowS);
    p.maxElevation = -INFINITY;
    for (std::int64_t t = from; t <= to; ++t) {
      engine::TrackPoint tp = at(t);
      if (tp.elevation > p.maxElevation) {
        p.maxElevation = tp.elevation;
        p.tcaUnix = t;
        p.tcaAzimuth = tp.azimuth;
      }
    }
    found.push_back(p);
  }

  // Every run of seconds at or above the minimum inside (a, b), where the
  // samples a and b are below it: the passes that fall between samples.
  void scanBetween(std::int64_t a, std::int64_t b) {
    std::int64_t runStart = -1, best = -1;
    float bestEl = -INFINITY;
    for (std::int64_t t = a + 1; t < b; ++t) {
      float el = at(t).elevation;
      if (el >= minElevation) {
        if (runStart < 0) runStart = t, bestEl = -INFINITY;
        if (el > bestEl) bestEl = el, best = t;
      } else if (runStart >= 0) {
        addPass(runStart, t - 1, best, false, false);
        runStart = -1;
      }
    }
    if (runStart >= 0) addPass(runStart, b - 1, best, false, false);
  }

  bool nearMiss(float el) const { return el >= minElevation - nearMissDeg; }

  // Moves an AOS back over seconds that are up again within the merge gap
  // before it (the staircase of the engine's elevation near the horizon),
  // not before `earliest`.
  std::int64_t settleAos(std::int64_t aos, std::int64_t earliest) const {
    for (std::int64_t t = aos - 1; t >= earliest && t >= aos - mergeGapS; --t)
      if (up(t)) aos = t;
    return aos;
  }
  // The first second up again within the merge gap after a LOS (the
  // pass goes on), or -1.
  std::int64_t upAgainAfter(std::int64_t los) const {
    for (std::int64_t t = los + 1; t <= span.endUnix && t <= los + mergeGapS; ++t)
      if (up(t)) return t;
    return -1;
  }

  // Passes whose gap is within the merge gap are one pass.
  void mergeClose() {
    std::sort(found.begin(), found.end(), [](const Pass& x, const Pass& y) { return x.aosUnix < y.aosUnix; });
    std::vector<Pass> merged;
    for (const Pass& p : found) {
      if (!merged.empty() && p.aosUnix - merged.back().losUnix <= mergeGapS) {
        Pass& m = merged.back();
        if (p.maxElevation > m.maxElevation)
          m.maxElevation = p.maxElevation, m.tcaUnix = p.tcaUnix, m.tcaAzimuth = p.tcaAzimuth;
        if (p.losUnix > m.losUnix) {  // a pass found twice (a scan and a settled AOS) keeps its later end
          m.losUnix = p.losUnix;
          m.losAzimuth = p.losAzimuth;
          m.inProgressAtEnd = p.inProgressAtEnd;
        }
        continue;
      }
      merged.push_back(p);
    }
    found = std::move(merged);
  }

  void run() {
    const std::int64_t start = span.startUnix, end = span.endUnix;
    std::int64_t t1 = start;
    float e1 = at(t1).elevation;
    std::int64_t t0 = t1;  // the sample before t1 (none yet while equal)
    float e0 = e1;
    bool isUp = e1 >= minElevation;
    std::int64_t aos = start, best = start, earliest = start;
    float bestEl = e1;
    bool aosAtStart = isUp;
    while (t1 < end) {
      std::int64_t t2 = std::min(end, t1 + (isUp ? stepS : stepFrom(e1)));
      float e2 = at(t2).elevation;
      if (!isUp) {
        if (e2 >= minElevation) {
          aos = settleAos(firstUp(t1, t2), earliest);
          aosAtStart = aos == start;
          isUp = true;
          best = t2;
          bestEl = e2;
        } else if (e1 >= e2 && (t0 == t1 || e1 >= e0) && nearMiss(e1)) {
          scanBetween(t0, t2);  // a peak between the samples around t1 (from the start at the first)
          earliest = t2;        // an AOS found later is not moved back into what was scanned
        }
      } else if (e2 < minElevation) {
        std::int64_t los = lastUp(t1, t2);
        std::int64_t again = upAgainAfter(los);
        if (again >= 0) {
          // A dip of the staircase, not the end: sampling goes on from the
          // second that is up again.
          t0 = t1;
          e0 = e1;
          t1 = again;
          e1 = at(again).elevation;
          if (e1 > bestEl) best = again, bestEl = e1;
          continue;
        }
        addPass(aos, los, best, aosAtStart, false);
        isUp = false;
        // Sampling goes on from the last second looked at, which is below.
        std::int64_t checkedTo = std::min(end, los + mergeGapS);
        earliest = checkedTo + 1;
        if (checkedTo > t2) {
          t0 = t1 = checkedTo;
          e0 = e1 = at(t1).elevation;
          continue;
        }
      } else if (e2 > bestEl) {
        best = t2;
        bestEl = e2;
      }
      t0 = t1;
      e0 = e1;
      t1 = t2;
      e1 = e2;
    }
    if (isUp) {
      addPass(aos, end, best, aosAtStart, true);
    } else if (t0 != t1 && e1 >= e0 && nearMiss(e1)) {
      scanBetween(t0, end + 1);  // a peak between the last two samples, or the end itself
    }
    mergeClose();
  }
};

}  // namespace

std::int64_t unixOfYearStart(int y) {
  platform::CivilTime t;
  t.year = y;
  return platform::unixMsFromCivil(t) / 1000;
}

SatelliteOrbit orbitOf(const engine::EngineConstants& c, const records::ElementRecord& e, float siderealBase) {
  SatelliteOrbit s;
  s.elements = e;
  s.terms = engine::elementTermsOf(c, e);
  s.siderealBase = siderealBase;
  s.scaleOriginUnix = unixOfYearStart(basic::fullYear(e.epochYear)) - 86400;
  return s;
}

double dayNumberAt(const SatelliteOrbit& s, double unixSeconds) {
  return (unixSeconds - static_cast<double>(s.scaleOriginUnix)) / kSecondsPerDay;
}

engine::TrackPoint lookAt(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                          double unixSeconds) {
  double T = dayNumberAt(s, unixSeconds);
  engine::OrbitState st = engine::orbitAt(s.terms, s.elements, T);
  engine::TrackPoint p = engine::trackPointAt(c, s.elements, st, T, s.siderealBase, o);
  p.orbitNumber = st.orbitNumber;
  p.phase = st.phase;
  return p;
}

std::int64_t mergeGapSeconds(const engine::EngineConstants& c, const SatelliteOrbit& s, const Span& span) {
  double endDays = dayNumberAt(s, static_cast<double>(span.endUnix));
  double revolutions = s.elements.meanMotion * (endDays - s.elements.epochDay) + s.elements.epochOrbit;
  double plateau = std::max(plateauSeconds(revolutions, s.elements.meanMotion),
                            plateauSeconds(static_cast<double>(c.siderealRate) * endDays + s.siderealBase,
                                           static_cast<double>(c.siderealRate)));
  return static_cast<std::int64_t>(std::ceil(plateau)) + 2;
}

int coarseStepSeconds(const engine::EngineConstants& c, const records::ElementRecord& e, float minElevation) {
  return planSteps(c, e, minElevation).stepS;
}

SatellitePasses findPasses(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                           const Span& span, float minElevation) {
  StepPlan plan = planSteps(c, s.elements, minElevation);
  double step = plan.stepS;
  Finder f{c,
           s,
           o,
           span,
           minElevation,
           plan.stepS,
           plan.stepS + mergeGapSeconds(c, s, span),
           kNearMissDeg + plan.curvatureDegS2 * step * step,
           mergeGapSeconds(c, s, span),
           plan.rateDegS,
           {}};
  if (span.endUnix >= span.startUnix) f.run();
  SatellitePasses out;
  out.passes = std::move(f.found);
  if (out.passes.empty())
    out.visibility = Visibility::NeverRises;
  else if (out.passes.size() == 1 && out.passes[0].inProgressAtStart && out.passes[0].inProgressAtEnd)
    out.visibility = Visibility::NeverSets;
  else
    out.visibility = Visibility::Passes;
  return out;
}

}  // namespace passes
