#include "sgp4/pass_search.h"

#include <algorithm>
#include <cmath>

namespace sgp4 {
namespace {

constexpr double kUnixEpochJulianDay = 2440587.5;  // 1970-01-01 0h UTC
constexpr double kSecondsPerDay = 86400.0;

// Sampling step, seconds. Near its peak P a pass follows
// el(t) ~ P - K t^2 / 2 with K <= (|tan P| + 1) w^2, w the satellite's
// angular rate seen from the station: at most (perigee speed + 0.47 km/s of
// the station's own motion) over the slant range at elevation P for the
// perigee height. A pass grazing the minimum then stays within 1 degree of
// its peak for D = 2 sqrt(2 deg / K) seconds; the step is D / 10 (between 1
// and 120 s), so a sample is never more than K (D/20)^2 / 2 = 0.01 degree
// below the peak it falls next to.
double stepSeconds(const Satellite& s, double minElevationDeg) {
  constexpr double deg = M_PI / 180.0;
  double r = s.a0 * (1.0 - s.e0) * kEarthRadiusKm;              // perigee radius, km
  double vPerigee = std::sqrt(kMuKm3PerS2 * (1.0 + s.e0) / r);  // vis-viva, km/s
  double p = std::clamp(minElevationDeg, -30.0, 85.0) * deg;
  double underRoot = r * r - kEarthRadiusKm * kEarthRadiusKm * std::cos(p) * std::cos(p);
  double range = underRoot > 0 ? std::sqrt(underRoot) - kEarthRadiusKm * std::sin(p) : r - kEarthRadiusKm;
  range = std::max(range, 100.0);
  double w = (vPerigee + 0.47) / range;
  double k = (std::fabs(std::tan(p)) + 1.0) * w * w;
  double within = 2.0 * std::sqrt(2.0 * deg / k);
  return std::clamp(within / 10.0, 1.0, 120.0);
}

struct Search {
  const Satellite& s;
  const Observer& o;
  double minEl;
  Error error = Error::none;
  std::int64_t errorUnix = 0;
  ResonanceMemo memo;  // the search walks forward in time

  // Elevation at a Unix time; a propagation error reads as far below.
  double el(double t) {
    Sighting x = sightingAtUnix(s, o, t, &memo);
    if (x.state.error != Error::none) {
      if (error == Error::none || t < errorUnix) error = x.state.error, errorUnix = static_cast<std::int64_t>(t);
      return -1000.0;
    }
    return x.look.elevationDeg;
  }
  bool up(std::int64_t t) { return el(static_cast<double>(t)) >= minEl; }

  // First whole second up in (below, above]: below is down, above is up.
  std::int64_t firstUp(std::int64_t below, std::int64_t above) {
    while (above - below > 1) {
      std::int64_t mid = below + (above - below) / 2;
      (up(mid) ? above : below) = mid;
    }
    return above;
  }
  // Last whole second up in [above, below).
  std::int64_t lastUp(std::int64_t above, std::int64_t below) {
    while (below - above > 1) {
      std::int64_t mid = above + (below - above) / 2;
      (up(mid) ? above : below) = mid;
    }
    return above;
  }
  // Whole second of the highest elevation in [a, b], the elevation being unimodal there.
  std::int64_t peak(std::int64_t a, std::int64_t b) {
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double lo = static_cast<double>(a), hi = static_cast<double>(b);
    double x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
    double f1 = el(x1), f2 = el(x2);
    while (hi - lo > 2.0) {
      if (f1 < f2) {
        lo = x1, x1 = x2, f1 = f2, x2 = lo + g * (hi - lo), f2 = el(x2);
      } else {
        hi = x2, x2 = x1, f2 = f1, x1 = hi - g * (hi - lo), f1 = el(x1);
      }
    }
    std::int64_t best = std::max(a, static_cast<std::int64_t>(std::floor(lo)));
    double bestEl = el(static_cast<double>(best));
    for (std::int64_t t = best + 1; t <= std::min(b, static_cast<std::int64_t>(std::ceil(hi))); ++t) {
      double e = el(static_cast<double>(t));
      if (e > bestEl) best = t, bestEl = e;
    }
    return best;
  }

  Pass make(std::int64_t aos, std::int64_t los, bool fromStart, bool toEnd) {
    Pass p;
    p.aosUnix = aos;
    p.losUnix = los;
    p.inProgressAtStart = fromStart;
    p.inProgressAtEnd = toEnd;
    p.tcaUnix = peak(aos, los);
    p.aosAzimuthDeg = sightingAtUnix(s, o, static_cast<double>(aos), &memo).look.azimuthDeg;
    p.losAzimuthDeg = sightingAtUnix(s, o, static_cast<double>(los), &memo).look.azimuthDeg;
    Sighting top = sightingAtUnix(s, o, static_cast<double>(p.tcaUnix), &memo);
    p.tcaAzimuthDeg = top.look.azimuthDeg;
    p.maxElevationDeg = top.look.elevationDeg;
    return p;
  }
};

}  // namespace

double epochUnixSeconds(const Satellite& s) {
  return ((s.epochJulianDay - kUnixEpochJulianDay) + s.epochDayFraction) * kSecondsPerDay;
}

double minutesSinceEpoch(const Satellite& s, double unixSeconds) {
  // Whole days apart first, so that the fraction keeps its precision.
  double wholeDaysSeconds = (s.epochJulianDay - kUnixEpochJulianDay) * kSecondsPerDay;
  return ((unixSeconds - wholeDaysSeconds) - s.epochDayFraction * kSecondsPerDay) / 60.0;
}

Sighting sightingAtUnix(const Satellite& s, const Observer& o, double unixSeconds, ResonanceMemo* memo) {
  return sightingAt(s, o, minutesSinceEpoch(s, unixSeconds), memo);
}

PassSearch findPasses(const Satellite& s, const Observer& o, std::int64_t start, std::int64_t end, double minEl) {
  PassSearch out;
  if (end < start) return out;
  Search f{s, o, minEl, Error::none, 0, {}};
  const double step = stepSeconds(s, minEl);
  const std::int64_t stepS = std::max<std::int64_t>(1, static_cast<std::int64_t>(step));
  // A local maximum of the samples this close below the minimum is searched
  // for a peak above it (the step keeps samples within 0.01 degree of one).
  const double nearMissDeg = 1.0;
  std::int64_t t0 = start, t1 = start;
  double e0 = f.el(static_cast<double>(start)), e1 = e0;
  bool isUp = e1 >= minEl;
  std::int64_t aos = start;
  bool aosAtStart = isUp;
  while (t1 < end && f.error == Error::none) {
    std::int64_t t2 = std::min(end, t1 + stepS);
    double e2 = f.el(static_cast<double>(t2));
    if (f.error != Error::none) break;
    if (!isUp) {
      if (e2 >= minEl) {
        aos = f.firstUp(t1, t2);
        aosAtStart = false;
        isUp = true;
      } else if (e1 >= e2 && e1 >= e0 && e1 >= minEl - nearMissDeg && t0 < t1) {
        // A peak between t0 and t2 that no sample caught.
        std::int64_t top = f.peak(t0, t2);
        if (f.up(top)) out.passes.push_back(f.make(f.firstUp(t0, top), f.lastUp(top, t2), false, false));
      }
    } else if (e2 < minEl) {
      out.passes.push_back(f.make(aos, f.lastUp(t1, t2), aosAtStart, false));
      isUp = false;
    }
    t0 = t1, e0 = e1, t1 = t2, e1 = e2;
  }
  if (f.error == Error::none) {
    if (isUp)
      out.passes.push_back(f.make(aos, end, aosAtStart, true));
    else if (t0 < t1 && e1 >= e0 && e1 >= minEl - nearMissDeg) {
      std::int64_t top = f.peak(t0, t1);  // a peak between the last two samples
      if (f.up(top)) out.passes.push_back(f.make(f.firstUp(t0, top), f.lastUp(top, t1), false, false));
    }
  }
  out.error = f.error;
  out.errorUnix = f.errorUnix;
  return out;
}

}  // namespace sgp4
