// SPDX-License-Identifier: GPL-3.0-or-later
#include "sun/pass_sunlight.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sun {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// The Earth's gravitational parameter, km^3/s^2: WGS-72's, the larger of
// SGP4's (398600.8) and WGS-84's (398600.4418), for a bound.
constexpr double kGmKm3PerS2 = 398600.8;
// The Earth's rotation rate, rad/s (1.00273790935 turns a UT1 day, IAU 1982).
constexpr double kEarthRotationRadPerS = 7.292115146706979e-5;
// Room for what the two-body orbit of the mean elements leaves out (the
// short-period terms of J2 move a low perigee by some 10 km and the radial
// speed by some 0.02 km/s; drag and the Moon and Sun less within a pass).
constexpr double kSpeedMargin = 1.1;
constexpr double kPerigeeMarginKm = 30.0;
constexpr double kRadialSpeedMarginKmPerS = 0.1;
// The lowest perigee the bound assumes, km from the Earth's centre: below
// it the satellite is gone.
constexpr double kLowestPerigeeKm = kEarthRadiusKm + 50.0;
// What the Sun's own motion adds to the turn of its direction from a
// satellite (its 2e-7 rad/s about the Earth and the satellite's motion
// across 1.4e8 km), rad/s.
constexpr double kSunMotionRadPerS = 1e-6;

// The fastest the umbra margin can change, rad/s (pass_sunlight.h, note 2).
double umbraRateBound(const OrbitShape& o) {
  double e = std::clamp(o.eccentricity, 0.0, 0.99);
  double rp = std::max(o.perigeeRadiusKm - kPerigeeMarginKm, kLowestPerigeeKm);
  // Two-body speed at perigee (the fastest) and the largest radial speed,
  // e sqrt(mu / p) with p = rp (1 + e).
  double speed = kSpeedMargin * std::sqrt(kGmKm3PerS2 * (1.0 + e) / rp);
  double radialSpeed = kSpeedMargin * e * std::sqrt(kGmKm3PerS2 / (rp * (1.0 + e))) + kRadialSpeedMarginKmPerS;
  // The separation of the Earth's and the Sun's centres turns with the
  // satellite's direction (its inertial rate plus the frame's turn) and
  // the Sun's direction (the frame's turn and the Sun's own motion); the
  // Earth's angular radius asin(Re / r) changes with the radial speed.
  double turn = speed / rp + 2.0 * kEarthRotationRadPerS + kSunMotionRadPerS;
  double earthDisc = kEarthRadiusKm * radialSpeed / (rp * std::sqrt(rp * rp - kEarthRadiusKm * kEarthRadiusKm));
  return turn + earthDisc;
}

// The Sun's elevation changes no faster than its direction turns, deg/s.
constexpr double kSunElevationRateDegPerS = (kEarthRotationRadPerS + kSunMotionRadPerS) / kDeg;

struct Edges {
  bool negativeAtStart = false;
  bool negativeAtEnd = false;
  std::vector<double> times;  // each change of sign, in time order
};

// The sign changes of margin(t) from a to b, given that |d margin / dt|
// never exceeds rateBound.
template <class Margin>
Edges edgesOf(const Margin& margin, double rateBound, double a, double b) {
  Edges e;
  double t = a, m = margin(a);
  e.negativeAtStart = m < 0.0;
  while (t < b) {
    double next = std::min(t + std::max(std::fabs(m) / rateBound, kShortestStaySeconds), b);
    double mNext = margin(next);
    if ((mNext < 0.0) != (m < 0.0)) {
      double lo = t, hi = next;
      bool negativeLo = m < 0.0;
      while (hi - lo > kEdgePrecisionSeconds) {
        double mid = 0.5 * (lo + hi);
        if ((margin(mid) < 0.0) == negativeLo)
          lo = mid;
        else
          hi = mid;
      }
      e.times.push_back(0.5 * (lo + hi));
    }
    t = next;
    m = mNext;
  }
  e.negativeAtEnd = m < 0.0;
  return e;
}

// The side of the edges at t: the sign at the start, turned at every edge
// at or before t.
bool negativeAt(const Edges& e, double t) {
  bool negative = e.negativeAtStart;
  for (double edge : e.times) negative = edge <= t ? !negative : negative;
  return negative;
}

}  // namespace

PassSunlight passSunlight(const PositionAt& position, const OrbitShape& orbit, const sgp4::Observer& observer,
                          const SunTable& sunTable, double aosUnix, double tcaUnix, double losUnix) {
  auto umbra = [&](double t) { return umbraMarginRad(position(t), sunEarthFixedKm(sunTable, t)); };
  auto twilight = [&](double t) {
    return sunElevationDeg(observer, sunEarthFixedKm(sunTable, t)) - kVisibleSunElevationDeg;
  };
  double los = std::max(losUnix, aosUnix);
  Edges shadow = edgesOf(umbra, umbraRateBound(orbit), aosUnix, los);
  Edges dark = edgesOf(twilight, kSunElevationRateDegPerS, aosUnix, los);

  PassSunlight out;
  out.sunlitAtAos = !shadow.negativeAtStart;
  out.sunlitAtLos = !shadow.negativeAtEnd;
  // From the edges, not a position of its own: the same answer to the
  // edges' precision, and one position less.
  out.sunlitAtTca = !negativeAt(shadow, tcaUnix);

  bool inShadow = shadow.negativeAtStart;
  if (inShadow) out.shadow.push_back({});
  for (double t : shadow.times) {
    if (inShadow)
      out.shadow.back().leaveUnix = t;
    else
      out.shadow.push_back({t, std::nullopt});
    inShadow = !inShadow;
  }

  // Between two successive edges of either kind both states hold still:
  // the pass is visible when one such piece is sunlit and dark.
  if (dark.times.empty() && !dark.negativeAtStart) return out;  // the Sun above -6 degrees throughout
  std::vector<double> cuts = {aosUnix, los};
  cuts.insert(cuts.end(), shadow.times.begin(), shadow.times.end());
  cuts.insert(cuts.end(), dark.times.begin(), dark.times.end());
  std::sort(cuts.begin(), cuts.end());
  if (los == aosUnix) {
    out.visible = out.sunlitAtAos && dark.negativeAtStart;
    return out;
  }
  for (std::size_t k = 0; k + 1 < cuts.size() && !out.visible; ++k) {
    if (cuts[k + 1] <= cuts[k]) continue;
    double mid = 0.5 * (cuts[k] + cuts[k + 1]);
    out.visible = twilight(mid) <= 0.0 && !negativeAt(shadow, mid);
  }
  return out;
}

}  // namespace sun
