// SPDX-License-Identifier: GPL-3.0-or-later
#include "passes/pass_finder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace passes {

namespace {

constexpr double kStationSpeedKmS = 0.47;      // the Earth's rotation at the equator, km/s, rounded up
constexpr double kStationRadiusMarginKm = 10;  // a station up to 10 km above the equatorial radius
constexpr double kHighestPlannedPeakDeg = 85;  // above this a pass is long even at its peak
constexpr int kLongestStepS = 120, kShortestStepS = 1;
// Sample maxima this far below the minimum elevation (plus the curvature
// allowance of the step) are looked at more closely; the long step ends
// this far below the minimum. On a smooth engine it covers the difference
// between the geodetic elevation and the geocentric one the rate bound is
// made for (under 0.2 degree); on an engine that stands still for seconds
// (mergeGapSeconds) also the jumps of its staircase.
constexpr double kNearMissSmoothDeg = 0.5;
constexpr double kNearMissStaircaseDeg = 2.0;
// The most height above the minimum that lengthens the step inside a pass
// on a smooth engine, degrees.
constexpr double kInPassMarginDeg = 2.0;
// What the Kepler engine's 32-bit elevation may wobble by from one
// sample to the next beside its true course, degrees (generous).
constexpr double kWobbleDeg = 0.02;
// Longest step while the satellite is far below the minimum, seconds.
constexpr double kLongestJumpS = 1800;
// Pieces of the integral of secondsToRise.
constexpr int kRisePieces = 8;
// Margins of planApproach: the share and the kilometres by which the
// radius may leave the mean elements' perigee and apogee (short-period
// terms and a week of drag); the share by which the rates may exceed the
// unperturbed orbit's; the radial speed, km/s, that the perturbations may
// add to the ellipse's (short-period terms of about 10 km at twice the
// orbital rate).
constexpr double kRadiusMarginShare = 0.005;
constexpr double kRadiusMarginKm = 20;
constexpr double kRateMargin = 0.02;
constexpr double kRadialSpeedAllowanceKmS = 0.05;
constexpr double kEarthRotationRadPerS = 7.2921159e-5;

double degreesToRadians(double d) { return d * M_PI / 180.0; }

// vis-viva at the perigee, km/s.
double perigeeSpeed(const OrbitFacts& f) {
  return std::sqrt(f.gmKm3PerS2 * (1.0 + f.eccentricity) / f.perigeeRadiusKm);
}

// Slant range to a point of radius r seen at elevation P from a station at
// radius R (law of cosines in the plane of station, Earth's centre and
// satellite), km; at least 100 km (a station under the perigee itself).
double slantRange(double r, double R, double P) {
  double underRoot = r * r - R * R * std::cos(P) * std::cos(P);
  double range = underRoot > 0 ? std::sqrt(underRoot) - R * std::sin(P) : r - R;
  return std::max(range, 100.0);
}

bool usable(const OrbitFacts& f) {
  return f.meanMotionRevPerDay > 0 && f.eccentricity >= 0 && f.eccentricity < 1 && f.perigeeRadiusKm > 0 &&
         f.gmKm3PerS2 > 0;
}

// A bound of |d2 sin(el) / dt2| while the satellite is below the elevation
// `belowDeg`, 1/s^2. With u the unit vector from station to satellite and
// z the station's zenith: sin(el) = u . z, so (sin el)'' = u'' . z + 2 u' . z'
// + u . z''; |u'| <= v / rho, |u''| <= 2 a / rho + 3 v^2 / rho^2 (from
// u = rho_vec / rho, |rho'| <= v, |rho''| <= a + v^2 / rho), |z'| <= W,
// |z''| <= W^2 (the Earth's rotation W). v: perigee speed plus the station's
// 0.47 km/s; a: gravity at the perigee (1% for the oblateness) plus the
// station's own centripetal acceleration; rho: the shortest range while
// below `belowDeg`, the slant range at it for the perigee radius.
double sineCurvatureBound(const OrbitFacts& f, double belowDeg) {
  if (!usable(f)) return 0;
  const double R = f.earthRadiusKm + kStationRadiusMarginKm;
  const double v = perigeeSpeed(f) + kStationSpeedKmS;
  const double a =
      1.01 * f.gmKm3PerS2 / (f.perigeeRadiusKm * f.perigeeRadiusKm) + kEarthRotationRadPerS * kEarthRotationRadPerS * R;
  const double rho = slantRange(f.perigeeRadiusKm, R, degreesToRadians(belowDeg));
  const double W = kEarthRotationRadPerS;
  return 2.0 * a / rho + 3.0 * v * v / (rho * rho) + 2.0 * v * W / rho + W * W;
}

struct StepPlan {
  int stepS = kLongestStepS;
  double curvatureDegS2 = 0;  // bound of |d2 el / dt2| near a low peak, degrees/s^2
  bool canJump = false;       // the long step below the minimum holds
};

StepPlan planSteps(const OrbitFacts& f, float minElevation) {
  if (!usable(f)) return {kShortestStepS, 0, false};
  const double R = f.earthRadiusKm;
  double peakDeg = std::clamp(static_cast<double>(minElevation) + kPeakMarginDeg, -30.0, kHighestPlannedPeakDeg);
  double P = degreesToRadians(peakDeg);
  double w = (perigeeSpeed(f) + kStationSpeedKmS) / slantRange(f.perigeeRadiusKm, R, P);  // rad/s
  double K = (std::fabs(std::tan(P)) + 1.0) * w * w;                                      // rad/s^2
  double D = 2.0 * std::sqrt(2.0 * degreesToRadians(kPeakMarginDeg) / K);                 // s above P - 0.1 deg
  StepPlan plan;
  plan.stepS = static_cast<int>(std::clamp(std::floor(D / 2.0), double{kShortestStepS}, double{kLongestStepS}));
  plan.curvatureDegS2 = K * 180.0 / M_PI;
  plan.canJump = minElevation + kPeakMarginDeg <= kHighestPlannedPeakDeg;
  return plan;
}

struct Finder {
  const LookSource& s;
  OrbitFacts orbit;        // s's at the piece's start (orbitFactsAt)
  Span span;               // its end moves back to the last second with a position
  std::int64_t from;       // where this piece of the search begins (a second not up, unless the span's start)
  std::int64_t stopAfter;  // the piece ends at the first sample past this that is not up
  std::int64_t stoppedAt = 0;
  float minElevation;
  std::int64_t stepS;
  double nearMissDeg;
  std::int64_t mergeGapS;  // seconds below the minimum that do not end a pass
  bool canJump;
  bool smooth;  // the engine's elevation is a smooth curve (no standing still)
  double curvatureDegS2;
  double sampleSlackDeg;     // how far a sample may lie below the top it stands next to
  double turnBoundPerS2;     // bound of the second derivative of the elevation's sine far below, 1/s^2
  bool stayedBelow = false;  // the last step was one the satellite could not climb out of
  LookMemo memo;
  std::size_t lookups = 0;
  PositionError error = PositionError::none;
  std::vector<Pass> found;
  std::vector<Culmination> profile;  // the samples of the pass in progress
  ApproachPlan approach;             // the bounds of the central angle, to the end of the long step

  // The last few seconds looked at: a crossing's search and a culmination's
  // often ask for a second again.
  static constexpr std::size_t kRecent = 8;
  std::array<std::pair<std::int64_t, LookAngles>, kRecent> recent{};
  std::size_t recentCount = 0;

  LookAngles look(std::int64_t t) {
    for (std::size_t i = 0; i < std::min(recentCount, kRecent); ++i)
      if (recent[i].first == t) return recent[i].second;
    ++lookups;
    LookAngles a = lookAt(s, static_cast<double>(t), &memo);
    recent[recentCount++ % kRecent] = {t, a};
    return a;
  }
  double el(std::int64_t t) { return look(t).elevationDeg; }
  bool up(std::int64_t t) { return el(t) >= minElevation; }
  Culmination point(std::int64_t t) {
    LookAngles a = look(t);
    return {t, static_cast<float>(a.elevationDeg), static_cast<float>(a.azimuthDeg)};
  }

  // The step from a sample at elevation `e` that is not up: the coarse step,
  // or longer while even the fastest climb could not bring the satellite
  // within the near-miss margin of the minimum (the engine's standing time
  // allowed for, as its position may jump by that much at once).
  // On a smooth engine, when the satellite stayed below that margin from
  // the sample before (t0) to this one, also no sooner than its elevation's
  // sine, falling or rising at most as fast as the two samples allow, can
  // turn and climb there under the bound of its second derivative.
  std::int64_t stepFrom(std::int64_t t0, double e0, std::int64_t t1, double e1) {
    const double farBelow = minElevation - nearMissDeg;
    const bool staidBelow = stayedBelow;
    stayedBelow = false;
    if (!(e1 < farBelow) || !canJump) return stepS;
    double bound = approach.usable ? approachSeconds(t0, t1) : 0;
    // The rise bound, where it could say more (it is at most the climb at
    // the range of its lowest elevation, the longest).
    if (!(bound >= riseAtMost(e1, farBelow))) bound = std::max(bound, secondsToRise(orbit, e1, farBelow));
    if (smooth && staidBelow && t1 > t0 && turnBoundPerS2 > 0) {
      const double h = static_cast<double>(t1 - t0), S = turnBoundPerS2;
      const double s0 = std::sin(degreesToRadians(e0)), s1 = std::sin(degreesToRadians(e1));
      const double rate = (s1 - s0) / h + S * h / 2.0;  // the sine's rate at t1 is at most this, 1/s
      const double climb = std::sin(degreesToRadians(farBelow)) - s1;
      bound = std::max(bound, (-rate + std::sqrt(rate * rate + 2.0 * S * climb)) / S);
    }
    double jump = std::min(bound - static_cast<double>(mergeGapS), kLongestJumpS);
    std::int64_t step = std::max<std::int64_t>(stepS, static_cast<std::int64_t>(jump));
    stayedBelow = static_cast<double>(step) <= bound;
    return step;
  }

  // A bound of secondsToRise from `fromDeg`: the whole climb at the speed
  // bound over the range at `fromDeg`, the longest of the climb.
  double riseAtMost(double fromDeg, double toDeg) const {
    const OrbitFacts& f = orbit;
    const double R = f.earthRadiusKm + kStationRadiusMarginKm;
    return degreesToRadians(toDeg - fromDeg) * slantRange(f.perigeeRadiusKm, R, degreesToRadians(fromDeg)) /
           (perigeeSpeed(f) + kStationSpeedKmS);
  }

  // secondsToApproach from the samples at t0 and t1.
  double approachSeconds(std::int64_t t0, std::int64_t t1) {
    const CentralView now = centralViewOf(orbit, look(t1));
    if (t0 == t1) return secondsToApproach(approach, now);
    const CentralView before = centralViewOf(orbit, look(t0));
    return secondsToApproach(approach, now, &before, static_cast<double>(t1 - t0));
  }

  // The first second without a position in (good, bad]: the span ends before it.
  void endPositionsAt(std::int64_t good, std::int64_t bad) {
    PositionError why = look(bad).error;
    while (bad - good > 1) {
      std::int64_t mid = good + (bad - good) / 2;
      LookAngles a = look(mid);
      if (a.hasPosition) {
        good = mid;
      } else {
        bad = mid;
        why = a.error;
      }
    }
    error = why;
    span.endUnix = good;
  }

  // The step from a sample at elevation `e` that is up. On a smooth curve
  // it grows with the height above the minimum: a dip of the elevation from
  // e to below the minimum and back takes at least 2 sqrt(2 (e - min) / K)
  // (K the curvature bound of the coarse step), so a step of
  // sqrt(2 m / K) with m half the height (at most kInPassMarginDeg, so that
  // the culminations of a long pass stay resolved; at most the longest jump)
  // skips none; a staircase keeps the coarse step.
  std::int64_t stepUp(double e) const {
    if (!smooth || !(curvatureDegS2 > 0)) return stepS;
    double margin = std::clamp((e - minElevation) / 2.0, kPeakMarginDeg, kInPassMarginDeg);
    double step = std::sqrt(2.0 * margin / curvatureDegS2);
    return std::clamp(static_cast<std::int64_t>(std::floor(step)), stepS, static_cast<std::int64_t>(kLongestJumpS));
  }

  // The first whole second in (a, b] on the side of the minimum that b is
  // on, a being on the other (at or above it counts as up). A smooth curve
  // is nearly straight over a step: the secant's second and the one after
  // are looked at first, which mostly brackets the crossing at once; then
  // halving, which is all a staircase gets.
  std::int64_t crossing(std::int64_t a, std::int64_t b) {
    const bool upAtB = up(b);
    bool guess = smooth;
    while (b - a > 1) {
      std::int64_t mid = a + (b - a) / 2;
      if (guess) {
        double ea = el(a), eb = el(b);
        double at = static_cast<double>(a) + (minElevation - ea) / (eb - ea) * static_cast<double>(b - a);
        if (std::isfinite(at)) mid = std::clamp(static_cast<std::int64_t>(std::floor(at)), a + 1, b - 1);
        // Next the second after the guess, then halving.
        if (up(mid) == upAtB) {
          b = mid;
          guess = false;
          continue;
        }
        a = mid;
        if (b - a > 1) {
          mid = a + 1;
          (up(mid) == upAtB ? b : a) = mid;
        }
        guess = false;
        continue;
      }
      (up(mid) == upAtB ? b : a) = mid;
    }
    return b;
  }
  // First whole second at or above the minimum in (below, above]: el(below) < min <= el(above).
  std::int64_t firstUp(std::int64_t below, std::int64_t above) { return crossing(below, above); }
  // Last whole second at or above the minimum in [above, below): el(above) >= min > el(below).
  std::int64_t lastUp(std::int64_t above, std::int64_t below) { return crossing(above, below) - 1; }

  // The whole second of the highest (sign +1) or lowest (sign -1)
  // elevation in [a, b], the first of equals. A smooth curve is searched by
  // golden section down to a few seconds, a staircase second by second.
  Culmination extreme(std::int64_t a, std::int64_t b, double sign) {
    if (smooth && b - a > 4) return climb(a, b, sign);
    Culmination best = point(a);
    for (std::int64_t t = a + 1; t <= b; ++t) {
      Culmination c = point(t);
      if (sign * c.elevation > sign * best.elevation) best = c;
    }
    return best;
  }

  // On a smooth curve: the vertex of the parabola through its ends and
  // middle, then whole seconds uphill from there to the top (the first of
  // equals).
  Culmination climb(std::int64_t a, std::int64_t b, double sign) {
    const std::int64_t m = a + (b - a) / 2;
    const double x0 = static_cast<double>(a - m), x2 = static_cast<double>(b - m);
    const double f0 = sign * el(a), f1 = sign * el(m), f2 = sign * el(b);
    // Vertex of f = f1 + p x + q x^2 through (x0, f0), (0, f1), (x2, f2).
    const double q = ((f0 - f1) / x0 - (f2 - f1) / x2) / (x0 - x2);
    const double p = (f0 - f1) / x0 - q * x0;
    std::int64_t t = m;
    if (q < 0) t = std::clamp(m + static_cast<std::int64_t>(std::llround(-p / (2 * q))), a, b);
    // Uphill in the engine's own precision (a flat top's seconds may round
    // to the same 32-bit value).
    double best = sign * el(t);
    for (std::int64_t dir : {1, -1}) {
      while (t + dir >= a && t + dir <= b) {
        double next = sign * el(t + dir);
        if (!(next > best)) break;
        t += dir;
        best = next;
      }
    }
    while (t > a && sign * el(t - 1) == best) --t;  // the first of equals
    return point(t);
  }

  // The pass from aos to los with the samples taken inside it: its
  // culminations from the samples' local extremes, each found to the second.
  void addPass(std::int64_t aos, std::int64_t los, bool fromStart, bool toEnd) {
    std::vector<Culmination> samples;
    samples.push_back(point(aos));
    for (const Culmination& c : profile)
      if (c.unix > aos && c.unix < los) samples.push_back(c);
    if (los > aos) samples.push_back(point(los));
    profile.clear();
    // The samples' maxima that may stand out once found to the second (the
    // samples may lie below a top by the curvature allowance of the step,
    // and the engine's 32-bit numbers wobble) are looked at closely over the
    // steps on either side (and the standing time of the engine beyond
    // them), and so is the lowest sample between two of them.
    std::vector<Culmination> refined = samples;
    const std::size_t n = samples.size();
    std::vector<std::size_t> tops;
    for (const Culmination& c : prominentMaxima(samples, kPeakMarginDeg - sampleSlackDeg))
      for (std::size_t i = 0; i < n; ++i)
        if (samples[i].unix == c.unix) tops.push_back(i);
    auto around = [&](std::size_t i, double sign) {
      std::int64_t a = std::max(aos, (i > 0 ? samples[i - 1].unix : aos) - mergeGapS);
      std::int64_t b = std::min(los, (i + 1 < n ? samples[i + 1].unix : los) + mergeGapS);
      refined.push_back(extreme(a, b, sign));
    };
    for (std::size_t k = 0; k < tops.size(); ++k) {
      around(tops[k], 1.0);
      if (k + 1 < tops.size()) {
        std::size_t low = tops[k] + 1;
        for (std::size_t i = low; i < tops[k + 1]; ++i)
          if (samples[i].elevation < samples[low].elevation) low = i;
        if (low < tops[k + 1]) around(low, -1.0);
      }
    }
    bool anyMaximum = !tops.empty();
    if (!anyMaximum) refined.push_back(extreme(aos, los, 1.0));
    std::sort(refined.begin(), refined.end(),
              [](const Culmination& x, const Culmination& y) { return x.unix < y.unix; });
    refined.erase(std::unique(refined.begin(), refined.end(),
                              [](const Culmination& x, const Culmination& y) { return x.unix == y.unix; }),
                  refined.end());
    Pass p;
    p.aosUnix = aos;
    p.losUnix = los;
    p.inProgressAtStart = fromStart;
    p.inProgressAtEnd = toEnd;
    p.aosAzimuth = samples.front().azimuth;
    p.losAzimuth = samples.back().azimuth;
    p.culminations = prominentMaxima(refined);
    const Culmination* top = &p.culminations.front();
    for (const Culmination& c : p.culminations)
      if (c.elevation > top->elevation) top = &c;
    p.tcaUnix = top->unix;
    p.maxElevation = top->elevation;
    p.tcaAzimuth = top->azimuth;
    found.push_back(std::move(p));
  }

  // Every run of seconds at or above the minimum inside (a, b), where the
  // samples a and b are below it: the passes that fall between samples.
  void scanBetween(std::int64_t a, std::int64_t b) {
    if (smooth) {
      // One peak at most between two samples of a smooth curve.
      Culmination top = extreme(a, b, 1.0);
      if (top.elevation >= minElevation) {
        profile.push_back(top);
        addPass(firstUp(a, top.unix), lastUp(top.unix, b), false, false);
      }
      return;
    }
    std::int64_t runStart = -1;
    for (std::int64_t t = a + 1; t < b; ++t) {
      Culmination c = point(t);
      if (c.elevation >= minElevation) {
        if (runStart < 0) runStart = t, profile.clear();
        profile.push_back(c);
      } else if (runStart >= 0) {
        addPass(runStart, t - 1, false, false);
        runStart = -1;
      }
    }
    if (runStart >= 0) addPass(runStart, b - 1, false, false);
  }

  bool nearMiss(double e) const { return e >= minElevation - nearMissDeg; }

  // Moves an AOS back over seconds that are up again within the merge gap
  // before it (the staircase of the engine's elevation near the horizon),
  // not before `earliest`.
  std::int64_t settleAos(std::int64_t aos, std::int64_t earliest) {
    for (std::int64_t t = aos - 1; t >= earliest && t >= aos - mergeGapS; --t)
      if (up(t)) aos = t;
    return aos;
  }
  // The first second up again within the merge gap after a LOS (the
  // pass goes on), or -1.
  std::int64_t upAgainAfter(std::int64_t los) {
    for (std::int64_t t = los + 1; t <= span.endUnix && t <= los + mergeGapS; ++t)
      if (up(t)) return t;
    return -1;
  }

  // Passes whose gap is within the merge gap are one pass.
  void mergeClose() {
    std::sort(found.begin(), found.end(), [](const Pass& x, const Pass& y) { return x.aosUnix < y.aosUnix; });
    std::vector<Pass> merged;
    for (Pass& p : found) {
      if (!merged.empty() && p.aosUnix - merged.back().losUnix <= mergeGapS) {
        Pass& m = merged.back();
        std::vector<Culmination> both = m.culminations;
        both.insert(both.end(), p.culminations.begin(), p.culminations.end());
        std::sort(both.begin(), both.end(), [](const Culmination& x, const Culmination& y) { return x.unix < y.unix; });
        both.erase(std::unique(both.begin(), both.end(),
                               [](const Culmination& x, const Culmination& y) { return x.unix == y.unix; }),
                   both.end());
        m.culminations = prominentMaxima(both);
        if (p.maxElevation > m.maxElevation)
          m.maxElevation = p.maxElevation, m.tcaUnix = p.tcaUnix, m.tcaAzimuth = p.tcaAzimuth;
        if (p.losUnix > m.losUnix) {  // a pass found twice (a scan and a settled AOS) keeps its later end
          m.losUnix = p.losUnix;
          m.losAzimuth = p.losAzimuth;
          m.inProgressAtEnd = p.inProgressAtEnd;
        }
        continue;
      }
      merged.push_back(std::move(p));
    }
    found = std::move(merged);
  }

  void run() {
    const std::int64_t start = from;
    std::int64_t t1 = start;
    LookAngles first = look(t1);
    if (!first.hasPosition) {
      error = first.error;
      span.endUnix = start - 1;
      stoppedAt = start;
      return;
    }
    double e1 = first.elevationDeg;
    std::int64_t t0 = t1;  // the sample before t1 (none yet while equal)
    double e0 = e1;
    bool isUp = e1 >= minElevation;
    std::int64_t aos = start, earliest = start;
    bool aosAtStart = isUp && start == span.startUnix;
    if (isUp) profile.push_back(point(t1));
    while (t1 < span.endUnix) {
      // The end of this piece: past the point asked for, not up and no
      // peak pending around the last sample, so that the next piece can
      // begin there as a search of its own.
      if (!isUp && t1 > start && t1 >= stopAfter && (!nearMiss(e1) || e1 < e0)) {
        stoppedAt = t1;
        mergeClose();
        return;
      }
      if (isUp) stayedBelow = false;
      std::int64_t t2 = std::min(span.endUnix, t1 + (isUp ? stepUp(e1) : stepFrom(t0, e0, t1, e1)));
      LookAngles a2 = look(t2);
      if (!a2.hasPosition) {
        endPositionsAt(t1, t2);
        continue;
      }
      double e2 = a2.elevationDeg;
      if (!isUp) {
        if (e2 >= minElevation) {
          aos = settleAos(firstUp(t1, t2), earliest);
          aosAtStart = aos == span.startUnix;
          isUp = true;
          profile.clear();
          profile.push_back({t2, static_cast<float>(e2), static_cast<float>(a2.azimuthDeg)});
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
          Culmination c = point(again);
          e1 = c.elevation;
          profile.push_back(c);
          continue;
        }
        addPass(aos, los, aosAtStart, false);
        isUp = false;
        // Sampling goes on from the last second looked at, which is below.
        std::int64_t checkedTo = std::min(span.endUnix, los + mergeGapS);
        earliest = checkedTo + 1;
        if (checkedTo > t2) {
          t0 = t1 = checkedTo;
          e0 = e1 = el(t1);
          stayedBelow = false;
          continue;
        }
      } else {
        profile.push_back({t2, static_cast<float>(e2), static_cast<float>(a2.azimuthDeg)});
      }
      t0 = t1;
      e0 = e1;
      t1 = t2;
      e1 = e2;
    }
    stoppedAt = span.endUnix + 1;
    if (isUp) {
      addPass(aos, span.endUnix, aosAtStart, error == PositionError::none);
    } else if (t0 != t1 && e1 >= e0 && nearMiss(e1)) {
      scanBetween(t0, span.endUnix + 1);  // a peak between the last two samples, or the end itself
    }
    mergeClose();
  }
};

}  // namespace

int coarseStepSeconds(const OrbitFacts& orbit, float minElevation) { return planSteps(orbit, minElevation).stepS; }

double secondsToRise(const OrbitFacts& f, double fromDeg, double toDeg) {
  if (!usable(f) || !(toDeg > fromDeg)) return 0;
  const double R = f.earthRadiusKm + kStationRadiusMarginKm;
  const double speed = perigeeSpeed(f) + kStationSpeedKmS;
  // The range falls as the elevation rises, so each piece is taken at the
  // range of its upper end: the shortest, the fastest change.
  const double piece = (toDeg - fromDeg) / kRisePieces;
  double seconds = 0;
  for (int k = 1; k <= kRisePieces; ++k) {
    double upper = degreesToRadians(fromDeg + piece * k);
    seconds += degreesToRadians(piece) * slantRange(f.perigeeRadiusKm, R, upper) / speed;
  }
  return seconds;
}

CentralView centralViewOf(const OrbitFacts& f, const LookAngles& a) {
  const double R = f.stationRadiusKm, rho = a.rangeKm;
  const double el = degreesToRadians(a.elevationDeg), az = degreesToRadians(a.azimuthDeg);
  const double tilt = f.stationZenithTiltRad;
  // The geocentric zenith leans from the geodetic one by the tilt, toward
  // the equator in the meridian: u . z_c = cos(tilt) sin(el) - sin(tilt) cos(el) cos(az).
  const double sinElc = std::cos(tilt) * std::sin(el) - std::sin(tilt) * std::cos(el) * std::cos(az);
  CentralView v;
  v.radiusKm = std::sqrt(std::max(0.0, R * R + rho * rho + 2.0 * R * rho * sinElc));
  v.cosPsi = v.radiusKm > 0 ? std::clamp((R + rho * sinElc) / v.radiusKm, -1.0, 1.0) : 1.0;
  return v;
}

ApproachPlan planApproach(const OrbitFacts& f, double toDeg) {
  ApproachPlan p;
  const double R = f.stationRadiusKm;
  if (!usable(f) || !(R > 0)) return p;
  p.lowKm = f.perigeeRadiusKm * (1.0 - kRadiusMarginShare) - kRadiusMarginKm;
  p.highKm = f.apogeeRadiusKm * (1.0 + kRadiusMarginShare) + kRadiusMarginKm;
  // An orbit that may reach the Earth's surface is left to the shorter
  // steps, which meet the moment SGP4 stops giving positions.
  if (!(p.lowKm > f.earthRadiusKm)) return p;
  // The geocentric elevation is within the tilt of the geodetic one (and a
  // hundredth of a degree for the engines' rounding).
  const double E = degreesToRadians(toDeg) - std::fabs(f.stationZenithTiltRad) - degreesToRadians(0.01);
  const double cosine = R * std::cos(E) / p.highKm;
  if (!(cosine < 1.0)) return p;
  p.widestRad = std::acos(cosine) - E;
  if (!(p.widestRad < M_PI)) return p;
  p.cosWidest = std::cos(p.widestRad);
  const double semiLatusRectum = f.perigeeRadiusKm * (1.0 + f.eccentricity);
  const double h = std::sqrt(f.gmKm3PerS2 * semiLatusRectum) * (1.0 + kRateMargin);  // km^2/s
  const double w = h / (p.lowKm * p.lowKm);                                          // rad/s
  const double radialSpeed = f.eccentricity * std::sqrt(f.gmKm3PerS2 / semiLatusRectum) + kRadialSpeedAllowanceKmS;
  const double angularAcceleration = 2.0 * h * radialSpeed / (p.lowKm * p.lowKm * p.lowKm);
  p.rateRadPerS = w + kEarthRotationRadPerS;
  p.curvaturePerS2 = (1.0 + kRateMargin) * (p.rateRadPerS * p.rateRadPerS + angularAcceleration);
  p.usable = true;
  return p;
}

double secondsToApproach(const ApproachPlan& p, const CentralView& now, const CentralView* before,
                         double beforeSeconds) {
  if (!p.usable || now.radiusKm < p.lowKm || now.radiusKm > p.highKm) return 0;
  if (now.cosPsi >= p.cosWidest) return 0;
  double seconds = (std::acos(now.cosPsi) - p.widestRad) / p.rateRadPerS;
  if (before && beforeSeconds > 0 && before->radiusKm >= p.lowKm && before->radiusKm <= p.highKm) {
    const double C = p.curvaturePerS2;
    const double rate = (now.cosPsi - before->cosPsi) / beforeSeconds + C * beforeSeconds / 2.0;  // 1/s, at most
    const double climb = p.cosWidest - now.cosPsi;
    seconds = std::max(seconds, (-rate + std::sqrt(rate * rate + 2.0 * C * climb)) / C);
  }
  return seconds;
}

std::int64_t mergeGapSeconds(const LookSource& s, const Span& span) {
  // Below a second the search, whose resolution is a second, sees a smooth curve.
  double plateau = standStillSeconds(s, span.endUnix);
  return plateau >= 1.0 ? static_cast<std::int64_t>(std::ceil(plateau)) + 2 : 0;
}

std::vector<Culmination> prominentMaxima(const std::vector<Culmination>& profile, double marginDeg) {
  const std::size_t n = profile.size();
  // x outranks y: higher, or as high and earlier (the first of equals).
  auto outranks = [&](std::size_t x, std::size_t y) {
    return profile[x].elevation > profile[y].elevation ||
           (profile[x].elevation == profile[y].elevation && profile[x].unix < profile[y].unix);
  };
  std::size_t highest = 0;
  for (std::size_t i = 1; i < n; ++i)
    if (outranks(i, highest)) highest = i;
  std::vector<Culmination> out;
  for (std::size_t i = 0; i < n; ++i) {
    const float here = profile[i].elevation;
    if (i > 0 && profile[i - 1].elevation >= here) continue;  // not a maximum, or not the first of equals
    if (i + 1 < n && profile[i + 1].elevation > here) continue;
    if (i == highest) {
      out.push_back(profile[i]);
      continue;
    }
    // The lowest point on each side up to the nearest point that outranks it.
    float leftLow = here, rightLow = here;
    for (std::size_t j = i; j-- > 0;) {
      if (outranks(j, i)) break;
      leftLow = std::min(leftLow, profile[j].elevation);
    }
    for (std::size_t j = i + 1; j < n; ++j) {
      if (outranks(j, i)) break;
      rightLow = std::min(rightLow, profile[j].elevation);
    }
    if (static_cast<double>(here) - std::max(leftLow, rightLow) >= marginDeg) out.push_back(profile[i]);
  }
  return out;
}

SatellitePasses findPassesFrom(const LookSource& s, const Span& span, float minElevation, SearchPiece& piece,
                               std::size_t* lookups) {
  SatellitePasses out;
  if (s.refused != PositionError::none) {
    out.error = s.refused;
    out.noPositionFromUnix = span.startUnix;
    piece.resumeUnix = span.endUnix + 1;
    return out;
  }
  const std::int64_t from = std::max(span.startUnix, piece.resumeUnix);
  const OrbitFacts orbit = orbitFactsAt(s, static_cast<double>(from));
  StepPlan plan = planSteps(orbit, minElevation);
  const std::int64_t gap = mergeGapSeconds(s, span);
  const double step = plan.stepS;
  Finder f{s,
           orbit,
           span,
           from,
           piece.untilUnix,
           0,
           minElevation,
           plan.stepS,
           (gap == 0 ? kNearMissSmoothDeg : kNearMissStaircaseDeg) + plan.curvatureDegS2 * step * step,
           gap,
           plan.canJump,
           gap == 0,
           plan.curvatureDegS2,
           plan.curvatureDegS2 * step * step / 2.0 + kWobbleDeg,
           sineCurvatureBound(orbit, minElevation - (gap == 0 ? kNearMissSmoothDeg : kNearMissStaircaseDeg)),
           false,
           {},
           0,
           PositionError::none,
           {},
           {},
           {}};
  f.stoppedAt = span.endUnix + 1;
  if (plan.canJump) f.approach = planApproach(orbit, minElevation - f.nearMissDeg);
  if (f.from <= span.endUnix) f.run();
  if (lookups) *lookups += f.lookups;
  piece.resumeUnix = f.stoppedAt;
  out.passes = std::move(f.found);
  out.error = f.error;
  if (f.error != PositionError::none) {
    out.noPositionFromUnix = f.span.endUnix + 1;
    piece.resumeUnix = span.endUnix + 1;
  }
  out.visibility = visibilityOf(out.passes);
  return out;
}

SatellitePasses findPasses(const LookSource& s, const Span& span, float minElevation, std::size_t* lookups) {
  SearchPiece whole{span.startUnix, span.endUnix + 1};
  return findPassesFrom(s, span, minElevation, whole, lookups);
}

Visibility visibilityOf(const std::vector<Pass>& passes) {
  if (passes.empty()) return Visibility::NeverRises;
  if (passes.size() == 1 && passes[0].inProgressAtStart && passes[0].inProgressAtEnd) return Visibility::NeverSets;
  return Visibility::Passes;
}

}  // namespace passes
