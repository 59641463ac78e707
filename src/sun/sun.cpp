// SPDX-License-Identifier: GPL-3.0-or-later
#include "sun/sun.h"

#include <erfa.h>
#include <erfam.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "sgp4/propagator.h"

namespace sun {
namespace {

// Julian day of the Unix epoch, 1970-01-01T00:00Z.
constexpr double kUnixEpochJulianDay = 2440587.5;
constexpr double kSecondsPerDay = 86400.0;
// TT - UTC from 2017 on, s (37 leap seconds + 32.184 s), for an instant
// ERFA's leap-second table refuses (before 1960): the Sun moves 0.04
// degrees an hour, so a minute's error there moves it under 0.001 degrees.
constexpr double kTtMinusUtcFallbackSeconds = 69.184;
// Astronomical unit, km (IAU 2012 Resolution B2).
constexpr double kAuKm = ERFA_DAU / 1000.0;

// The Unix instant as a two-part Julian day of UTC: whole days + fraction.
void utcJulianDay(double unixSeconds, double& day, double& fraction) {
  double days = std::floor(unixSeconds / kSecondsPerDay);
  day = kUnixEpochJulianDay + days;
  fraction = (unixSeconds - days * kSecondsPerDay) / kSecondsPerDay;
}

void ttJulianDay(double unixSeconds, double& tt1, double& tt2) {
  double utc1, utc2, tai1, tai2;
  utcJulianDay(unixSeconds, utc1, utc2);
  if (eraUtctai(utc1, utc2, &tai1, &tai2) < 0) {
    tt1 = utc1;
    tt2 = utc2 + kTtMinusUtcFallbackSeconds / kSecondsPerDay;
    return;
  }
  eraTaitt(tai1, tai2, &tt1, &tt2);
}

double length(const Vector& v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

}  // namespace

Vector sunTemeKm(double unixSeconds) {
  double tt1, tt2;
  ttJulianDay(unixSeconds, tt1, tt2);
  double pvh[2][3], pvb[2][3];  // au, au/day
  eraEpv00(tt1, tt2, pvh, pvb);

  // The Sun one light time before, from the Earth: the heliocentric Earth
  // reversed, less the Sun's barycentric motion over the light time.
  double geometric[3] = {-pvh[0][0], -pvh[0][1], -pvh[0][2]};
  double distanceAu =
      std::sqrt(geometric[0] * geometric[0] + geometric[1] * geometric[1] + geometric[2] * geometric[2]);
  double lightTimeDays = distanceAu * ERFA_AULT / kSecondsPerDay;
  double retarded[3];
  for (int k = 0; k < 3; ++k) retarded[k] = geometric[k] - (pvb[1][k] - pvh[1][k]) * lightTimeDays;
  double retardedAu = std::sqrt(retarded[0] * retarded[0] + retarded[1] * retarded[1] + retarded[2] * retarded[2]);
  double natural[3] = {retarded[0] / retardedAu, retarded[1] / retardedAu, retarded[2] / retardedAu};

  // Aberration by the Earth's barycentric velocity in units of c (as eraApcs prepares it).
  double v[3], vSq = 0;
  for (int k = 0; k < 3; ++k) {
    v[k] = pvb[1][k] * ERFA_AULT / kSecondsPerDay;
    vSq += v[k] * v[k];
  }
  double apparent[3];
  eraAb(natural, v, retardedAu, std::sqrt(1.0 - vSq), apparent);

  // ICRS -> true equator and equinox of date -> TEME (a turn about z by
  // the equation of the equinoxes: GAST = GMST + eqeq).
  double npb[3][3], tod[3], teme[3];
  eraPnm80(tt1, tt2, npb);
  eraRxp(npb, apparent, tod);
  double r[3][3];
  eraIr(r);
  eraRz(eraEqeq94(tt1, tt2), r);
  eraRxp(r, tod, teme);
  double km = retardedAu * kAuKm;
  return {teme[0] * km, teme[1] * km, teme[2] * km};
}

Vector temeToEarthFixedKm(const Vector& teme, double unixSeconds) {
  double day, fraction;
  utcJulianDay(unixSeconds, day, fraction);
  // The same turn as sgp4::temeToEarthFixed.
  double g = sgp4::gmst1982(day, fraction);
  double c = std::cos(g), s = std::sin(g);
  return {c * teme[0] + s * teme[1], -s * teme[0] + c * teme[1], teme[2]};
}

Vector sunEarthFixedKm(double unixSeconds) { return temeToEarthFixedKm(sunTemeKm(unixSeconds), unixSeconds); }

SunTable sunTableOver(double startUnix, double endUnix, double stepSeconds) {
  SunTable t;
  t.startUnix = startUnix;
  t.stepSeconds = stepSeconds;
  double span = std::max(0.0, endUnix - startUnix);
  auto nodes = static_cast<std::size_t>(std::ceil(span / stepSeconds)) + 1;
  if (nodes < 2) nodes = 2;
  t.temeKm.reserve(nodes);
  for (std::size_t k = 0; k < nodes; ++k)
    t.temeKm.push_back(sunTemeKm(startUnix + static_cast<double>(k) * stepSeconds));
  return t;
}

Vector sunEarthFixedKm(const SunTable& table, double unixSeconds) {
  double at = (unixSeconds - table.startUnix) / table.stepSeconds;
  if (table.temeKm.size() < 2 || !(at >= 0.0) || at > static_cast<double>(table.temeKm.size() - 1))
    return sunEarthFixedKm(unixSeconds);
  auto k = std::min(static_cast<std::size_t>(at), table.temeKm.size() - 2);
  double w = at - static_cast<double>(k);
  const Vector& a = table.temeKm[k];
  const Vector& b = table.temeKm[k + 1];
  // The direction along the chord, the distance on its own: the chord of an
  // hour runs 9 km inside the arc.
  Vector teme = {a[0] + w * (b[0] - a[0]), a[1] + w * (b[1] - a[1]), a[2] + w * (b[2] - a[2])};
  double scale = (length(a) + w * (length(b) - length(a))) / length(teme);
  return temeToEarthFixedKm({teme[0] * scale, teme[1] * scale, teme[2] * scale}, unixSeconds);
}

double umbraMarginRad(const Vector& p, const Vector& sunKm) {
  double r = length(p);
  if (r <= kEarthRadiusKm) return -std::numbers::pi;
  Vector toSun = {sunKm[0] - p[0], sunKm[1] - p[1], sunKm[2] - p[2]};
  double d = length(toSun);
  // The angle between -p and toSun, by atan2 of the cross and dot products
  // (exact near 0 and pi, where acos is not).
  Vector cross = {-p[1] * toSun[2] + p[2] * toSun[1], -p[2] * toSun[0] + p[0] * toSun[2],
                  -p[0] * toSun[1] + p[1] * toSun[0]};
  double dot = -(p[0] * toSun[0] + p[1] * toSun[1] + p[2] * toSun[2]);
  double separation = std::atan2(length(cross), dot);
  double earthRadius = std::asin(kEarthRadiusKm / r);
  double sunRadius = std::asin(std::min(1.0, kSunRadiusKm / d));
  return separation - earthRadius + sunRadius;
}

bool inUmbra(const Vector& pointKm, const Vector& sunKm) { return umbraMarginRad(pointKm, sunKm) < 0.0; }

double sunElevationDeg(const sgp4::Observer& observer, const Vector& sunKm) {
  sgp4::EarthFixed e;
  e.positionKm = sunKm;
  return sgp4::lookAngles(e, observer).elevationDeg;
}

double sunElevationDeg(const sgp4::Station& station, double unixSeconds) {
  return sunElevationDeg(sgp4::observerAt(station), sunEarthFixedKm(unixSeconds));
}

}  // namespace sun
