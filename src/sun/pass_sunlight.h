// SPDX-License-Identifier: GPL-3.0-or-later
// The sunlight of one pass: sunlit or in the Earth's umbra at AOS, TCA and
// LOS, the spans in the umbra, and whether the pass is visible to the eye.
// The satellite comes in as a plain function of time, so that any engine
// (and any pass finder) can use it.
#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "sun/sun.h"

namespace sun {

// The satellite's position, km, in the Earth-fixed frame of the look angles
// at a UTC instant (Unix seconds). It is called only for instants from AOS
// to LOS, and must give a position for each of them.
using PositionAt = std::function<Vector(double unixSeconds)>;

// The orbit's shape, for a bound on how fast the satellite can cross the
// edge of the umbra: the perigee's distance from the Earth's centre, km,
// and the eccentricity, of the mean elements.
struct OrbitShape {
  double perigeeRadiusKm = 0;
  double eccentricity = 0;
};

// One stay in the umbra within a pass; an end outside the pass is absent
// (a pass that begins or ends in the shadow).
struct ShadowSpan {
  std::optional<double> enterUnix;  // UTC, Unix seconds
  std::optional<double> leaveUnix;
};

struct PassSunlight {
  bool sunlitAtAos = false;
  bool sunlitAtTca = false;
  bool sunlitAtLos = false;
  std::vector<ShadowSpan> shadow;  // in time order; empty when sunlit throughout
  bool visible = false;
};

// The Sun's elevation at or below which a sunlit satellite can be seen by
// eye: nautical twilight, degrees.
constexpr double kVisibleSunElevationDeg = -6.0;
// Precision of the times of the edges of the umbra and of the twilight, s.
constexpr double kEdgePrecisionSeconds = 0.1;
// The shortest stay in the umbra (or in the twilight) that is sure to be
// found, s: the scan never steps less far than this.
constexpr double kShortestStaySeconds = 1.0;

// passSunlight: the sunlight of one pass.
//
// Given:
//   position   the satellite's Earth-fixed position (km) as a function of UTC
//   orbit      the orbit's perigee radius (km) and eccentricity
//   observer   the station (sgp4::observerAt)
//   sunTable   the Sun over the pass (sunTableOver); instants outside it are
//              computed directly, which is correct but slower
//   aosUnix, tcaUnix, losUnix   the pass, UTC, Unix seconds
// Returned:
//   sunlit at AOS, TCA and LOS (not in the umbra; the penumbra counts as
//   sunlit), the spans in the umbra between AOS and LOS, each end to
//   kEdgePrecisionSeconds, and `visible`: at some moment of the pass the
//   satellite is sunlit while the Sun's centre is at or below
//   kVisibleSunElevationDeg at the station (geometric elevation).
//
// Notes:
// 1. The umbra is that of sun::umbraMarginRad (a spherical Earth, no
//    atmosphere, no penumbra).
// 2. The edges are found by stepping from AOS with steps as long as the
//    margin to the edge allows at the fastest the margin can change: the
//    satellite's angular rate about the Earth's centre, the rate of the
//    Earth's angular radius from its radial speed (both from the two-body
//    orbit at perigee, with room for the perturbations of the mean
//    elements), and the Sun's turn with the Earth. A step is never shorter
//    than kShortestStaySeconds; each change of side is then narrowed by
//    bisection. The twilight edge is found the same way, from the Sun's
//    rate in elevation.
// 3. Cost: a low satellite's pass takes some 2 to 25 positions (11 on average
//    for the ISS), a few microseconds with SGP4.
PassSunlight passSunlight(const PositionAt& position, const OrbitShape& orbit, const sgp4::Observer& observer,
                          const SunTable& sunTable, double aosUnix, double tcaUnix, double losUnix);

}  // namespace sun
