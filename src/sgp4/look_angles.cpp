// SPDX-License-Identifier: GPL-3.0-or-later
#include "sgp4/look_angles.h"

#include <cmath>
#include <numbers>

namespace sgp4 {
namespace {

constexpr double kDeg = std::numbers::pi / 180.0;
// WGS-84 ellipsoid of the station.
constexpr double kWgs84RadiusKm = 6378.137;
constexpr double kWgs84Flattening = 1.0 / 298.257223563;
// Rate of GMST (IAU 1982) in rad/s: 1.00273790935 revolutions per UT1 day.
constexpr double kEarthRotationRadPerS = 7.292115146706979e-5;
constexpr double kUnixEpochJulianDay = 2440587.5;  // 1970-01-01 0h UTC
constexpr double kSecondsPerDay = 86400.0;

}  // namespace

Observer observerAt(const Station& station) {
  Observer o;
  double lat = station.latitudeDeg * kDeg, lon = station.eastLongitudeDeg * kDeg;
  o.sinLat = std::sin(lat);
  o.cosLat = std::cos(lat);
  o.sinLon = std::sin(lon);
  o.cosLon = std::cos(lon);
  // Geodetic to Earth-fixed: N is the radius of curvature in the prime vertical.
  double eSq = kWgs84Flattening * (2.0 - kWgs84Flattening);
  double n = kWgs84RadiusKm / std::sqrt(1.0 - eSq * o.sinLat * o.sinLat);
  o.positionKm = {(n + station.heightKm) * o.cosLat * o.cosLon, (n + station.heightKm) * o.cosLat * o.sinLon,
                  (n * (1.0 - eSq) + station.heightKm) * o.sinLat};
  return o;
}

EarthFixed temeToEarthFixed(const State& teme, double julianDay, double dayFraction) {
  double g = gmst1982(julianDay, dayFraction);
  double c = std::cos(g), s = std::sin(g);
  const Vector& r = teme.positionKm;
  const Vector& v = teme.velocityKmPerS;
  EarthFixed e;
  e.positionKm = {c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]};
  // v_ef = R(g) v - omega x r_ef
  double vx = c * v[0] + s * v[1], vy = -s * v[0] + c * v[1];
  e.velocityKmPerS = {vx + kEarthRotationRadPerS * e.positionKm[1], vy - kEarthRotationRadPerS * e.positionKm[0], v[2]};
  return e;
}

LookAngles lookAngles(const EarthFixed& sat, const Observer& o) {
  double rx = sat.positionKm[0] - o.positionKm[0];
  double ry = sat.positionKm[1] - o.positionKm[1];
  double rz = sat.positionKm[2] - o.positionKm[2];
  // South-east-zenith components of the range vector.
  double h = o.cosLon * rx + o.sinLon * ry;
  double south = o.sinLat * h - o.cosLat * rz;
  double east = -o.sinLon * rx + o.cosLon * ry;
  double up = o.cosLat * h + o.sinLat * rz;
  LookAngles a;
  a.rangeKm = std::sqrt(rx * rx + ry * ry + rz * rz);
  a.elevationDeg = std::asin(up / a.rangeKm) / kDeg;
  double az = std::atan2(east, -south) / kDeg;
  // A hair west of north rounds to 360 when lifted into 0..360; it is 0 there.
  if (az < 0.0) az += 360.0;
  a.azimuthDeg = az >= 360.0 ? 0.0 : az;
  const Vector& v = sat.velocityKmPerS;
  a.rangeRateKmPerS = (rx * v[0] + ry * v[1] + rz * v[2]) / a.rangeKm;
  return a;
}

Sighting sightingAt(const Satellite& satellite, const Observer& observer, double minutesSinceEpoch,
                    ResonanceMemo* memo) {
  Sighting s;
  s.state = propagate(satellite, minutesSinceEpoch, memo);
  if (s.state.error != Error::none) return s;
  double days = minutesSinceEpoch / 1440.0;
  double whole = std::floor(days);
  s.earthFixed =
      temeToEarthFixed(s.state, satellite.epochJulianDay + whole, satellite.epochDayFraction + (days - whole));
  s.look = lookAngles(s.earthFixed, observer);
  return s;
}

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

Geodetic geodeticOf(const Vector& r) {
  // Fixed-point iteration on the latitude (Vallado, algorithm 12): a few
  // steps reach 1e-12 rad for any height above a few km below the surface.
  double eSq = kWgs84Flattening * (2.0 - kWgs84Flattening);
  double p = std::hypot(r[0], r[1]);
  Geodetic g;
  g.eastLongitudeDeg = std::atan2(r[1], r[0]) / kDeg;
  double lat = std::atan2(r[2], p * (1.0 - eSq));
  double n = kWgs84RadiusKm;
  for (int k = 0; k < 10; ++k) {
    double s = std::sin(lat);
    n = kWgs84RadiusKm / std::sqrt(1.0 - eSq * s * s);
    double next = std::atan2(r[2] + n * eSq * s, p);
    bool done = std::fabs(next - lat) < 1e-12;
    lat = next;
    if (done) break;
  }
  g.latitudeDeg = lat / kDeg;
  double c = std::cos(lat), s = std::sin(lat);
  // Height along the normal; the second form holds near the poles.
  g.heightKm = std::fabs(c) > 0.1 ? p / c - n : r[2] / s - n * (1.0 - eSq);
  return g;
}

}  // namespace sgp4
