// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/orbit.h"

#include <cmath>

#include "basic/basic.h"

namespace engine {

namespace {

// Every stored result of a formula is a 32-bit quantity; the formula itself
// runs in 64 bits on widened operands.
inline float single(double x) { return static_cast<float>(x); }
inline double wide(float x) { return static_cast<double>(x); }

constexpr double kOneThird = static_cast<double>(1.0f / 3.0f);  // the exponent as a 32-bit third
constexpr double kSecondsPerDay = 86400.0;
constexpr double kMetresPerKm = 1000.0;
constexpr double kHzPerMHz = 1000000.0;

float degreeFactor(const EngineConstants& c) { return single(wide(c.pi) / 180.0); }
float twoPiOf(const EngineConstants& c) { return single(2.0 * wide(c.pi)); }

// Quadrant angle with pi already widened (see quadrantAngle).
// Mend: on DOS the formulas divided by zero at a pole or the zenith; here a two-argument arctangent
// gives the limit there, the old form everywhere else (docs/fidelity.md, A station at a pole).
inline float quadrantAngleOf(double pi, float p, float q) {
  if (q < 0) return single(std::atan(wide(p) / wide(q)) + pi);
  if (q > 0) {
    double angle = std::atan(wide(p) / wide(q));
    return single(p >= 0 ? angle : angle + 2.0 * pi);
  }
  return single(p >= 0 ? pi / 2.0 : 3.0 * pi / 2.0);
}

// Angle of a sine in degrees with the degree factor d already widened.
inline float angleOfSineOf(double d, float u) {
  double cosine2 = 1.0 - wide(u) * wide(u);
  // The quotient form divides by zero at |u| = 1 and takes the root of a
  // negative number just beyond; the two-argument form gives the limit there.
  if (cosine2 > 0) [[likely]]
    return single(std::atan(wide(u) / std::sqrt(cosine2)) / d);
  return single(std::atan2(wide(u), 0.0) / d);
}

// The fraction of a revolution, taken in 64 bits, stored in 32: a fraction
// just below 1 would round up to 1 (phase 256, M = 2 pi), so it stops at the
// largest single below 1.
inline float fractionOfRevolution(double fraction) {
  constexpr float kBelowOne = 0x1.fffffep-1f;
  const float f = single(fraction);
  return f < 1.0f ? f : kBelowOne;
}

}  // namespace

float quadrantAngle(const EngineConstants& c, float p, float q) { return quadrantAngleOf(wide(c.pi), p, q); }

float angleOfSineDegrees(const EngineConstants& c, float u) { return angleOfSineOf(wide(degreeFactor(c)), u); }

ObserverSite setUpObserver(const EngineConstants& c, const records::GroundStation& station) {
  ObserverSite o;
  double d = wide(degreeFactor(c));
  double f = wide(single(1.0 / wide(c.inverseFlattening)));
  float latitude = single(wide(station.latitude) * d);  // radians, geodetic
  o.sinLat = single(std::sin(wide(latitude)));
  o.cosLat = single(std::cos(wide(latitude)));
  o.sinLonE = single(std::sin(-wide(station.westLongitude) * d));
  o.cosLonE = single(std::cos(wide(station.westLongitude) * d));
  float rho = single((1.0 - f / 2.0 + std::cos(2.0 * wide(latitude)) * f / 2.0) * wide(c.earthRadiusKm) +
                     station.height / kMetresPerKm);
  double numerator = (1.0 - f) * (1.0 - f) * wide(o.sinLat);
  // cos(90 degrees) rounds to a tiny negative number: the quotient form would
  // put a station at the north pole on the south pole.
  float geocentric =
      o.cosLat > 0 ? single(std::atan(numerator / wide(o.cosLat))) : single(std::atan2(numerator, wide(o.cosLat)));
  o.Xs = single(wide(rho) * std::cos(wide(geocentric)) * wide(o.cosLonE));
  o.Ys = single(wide(rho) * std::cos(wide(geocentric)) * wide(o.sinLonE));
  o.Zs = single(wide(rho) * std::sin(wide(geocentric)));
  return o;
}

ElementTerms elementTermsOf(const EngineConstants& c, const records::ElementRecord& e) {
  ElementTerms t;
  t.degree = degreeFactor(c);
  t.twoPi = twoPiOf(c);
  double n = e.meanMotion;
  t.a = single(std::pow(wide(c.orbitConstant) / (n * n), kOneThird));
  t.oneMinusE2 = single(1.0 - wide(e.eccentricity) * wide(e.eccentricity));
  t.rootOneMinusE2 = single(std::sqrt(wide(t.oneMinusE2)));
  t.epochRevolutions = wide(e.epochOrbit) + wide(e.meanAnomaly) / 360.0;
  t.rateFactor =
      single(wide(c.secularRateDegPerDay) * std::pow(wide(c.earthRadiusKm) / wide(t.a), wide(c.secularExponent)) /
             (wide(t.oneMinusE2) * wide(t.oneMinusE2)));
  t.sinI = single(std::sin(wide(e.inclination) * wide(t.degree)));
  t.cosI = single(std::cos(wide(e.inclination) * wide(t.degree)));
  t.perigeeFactor = 2.5 * (wide(t.cosI) * wide(t.cosI)) - 0.5;
  return t;
}

// Mend: on DOS dt, the revolution count and the sidereal sum were 32-bit and lost their resolution
// as they grew; here they are 64-bit and the rest keeps its 32 bits (docs/fidelity.md, Smooth
// motion at today's orbit numbers).
OrbitState orbitAt(const ElementTerms& t, const records::ElementRecord& e, double T) {
  OrbitState s;
  double d = wide(t.degree);
  s.a = t.a;
  s.oneMinusE2 = t.oneMinusE2;
  s.rootOneMinusE2 = t.rootOneMinusE2;
  s.rateFactor = t.rateFactor;
  s.sinI = t.sinI;
  s.cosI = t.cosI;
  const double dt = T - e.epochDay;  // days since epoch
  s.raan = single(wide(e.raan) - dt * wide(t.rateFactor) * wide(t.cosI));
  s.argPerigee = single(wide(e.argPerigee) + dt * wide(t.rateFactor) * t.perigeeFactor);
  float sinNode = single(std::sin(wide(s.raan) * d));
  float cosNode = single(std::cos(wide(s.raan) * d));
  float sinPerigee = single(std::sin(wide(s.argPerigee) * d));
  float cosPerigee = single(std::cos(wide(s.argPerigee) * d));
  double sw = sinPerigee, cw = cosPerigee, sO = sinNode, cO = cosNode, ci = t.cosI, si = t.sinI;
  s.Px = single(cw * cO - sw * sO * ci);
  s.Py = single(cw * sO + sw * cO * ci);
  s.Pz = single(sw * si);
  s.Qx = single(-sw * cO - cw * sO * ci);
  s.Qy = single(cw * cO * ci - sw * sO);
  s.Qz = single(cw * si);
  s.revolutionCount = e.meanMotion * dt + t.epochRevolutions;
  const double whole = basic::basicInt(s.revolutionCount);
  s.orbitNumber = single(whole);
  const float fraction = fractionOfRevolution(s.revolutionCount - whole);
  s.phase = single(basic::basicInt(256.0 * wide(fraction)));
  s.meanAnomaly = single(wide(t.twoPi) * wide(fraction));
  return s;
}

OrbitState orbitAt(const EngineConstants& c, const records::ElementRecord& e, double T) {
  return orbitAt(elementTermsOf(c, e), e, T);
}

namespace {

TrackPoint pointAt(const EngineConstants& c, const records::ElementRecord& e, const OrbitState& s, double T, float G0,
                   const ObserverSite& o, bool withGroundPoint) {
  TrackPoint p;
  const double d = wide(degreeFactor(c));
  const double ecc = wide(e.eccentricity);
  const double M = wide(s.meanAnomaly);
  const double pi = wide(c.pi);

  // Kepler's equation M = E - e sin E.
  float E = single(M + ecc * std::sin(M) + ecc * ecc * std::sin(2.0 * M) * 0.5);
  float sinE = 0, cosE = 0, D = 0;
  // Mend: on DOS a damaged element set (e >= 1, NaN) hung here; here the iteration ends after
  // kMaxKeplerSteps (docs/fidelity.md, Kepler's equation).
  for (int step = 0; step < kMaxKeplerSteps; ++step) {
    sinE = single(std::sin(wide(E)));
    cosE = single(std::cos(wide(E)));
    D = single(1.0 - ecc * wide(cosE));
    float residual = single((wide(E) - ecc * wide(sinE)) - M);
    if (std::fabs(residual) < c.keplerTolerance) break;
    E = single(wide(E) - wide(residual) / wide(D));
  }

  // Orbit plane, then inertial frame (km).
  double a = wide(s.a);
  float x = single(a * (wide(cosE) - ecc));
  float y = single(a * wide(s.rootOneMinusE2) * wide(sinE));
  float r = single(a * wide(D));
  double xd = x, yd = y;
  float X = single(xd * wide(s.Px) + yd * wide(s.Qx));
  float Y = single(xd * wide(s.Py) + yd * wide(s.Qy));
  float Z = single(xd * wide(s.Pz) + yd * wide(s.Qz));

  // Greenwich sidereal angle, then the Earth-fixed frame.
  float theta = siderealAngle(c, T, G0);
  double ct = std::cos(wide(theta)), st = std::sin(wide(theta));
  float Xe = single(wide(X) * ct + wide(Y) * st);
  float Ye = single(-wide(X) * st + wide(Y) * ct);
  float Ze = Z;

  // Range vector and horizon components at the station.
  float Rx = single(wide(Xe) - wide(o.Xs));
  float Ry = single(wide(Ye) - wide(o.Ys));
  float Rz = single(wide(Ze) - wide(o.Zs));
  float range = single(std::sqrt(wide(Rx) * Rx + wide(Ry) * Ry + wide(Rz) * Rz));
  float H = single(wide(o.cosLonE) * Rx + wide(o.sinLonE) * Ry);
  float up = single(wide(o.cosLat) * H + wide(o.sinLat) * Rz);
  float north = single(-wide(o.sinLat) * H + wide(o.cosLat) * Rz);
  float east = single(wide(o.cosLonE) * Ry - wide(o.sinLonE) * Rx);

  p.elevation = angleOfSineOf(d, single(wide(up) / wide(range)));
  p.azimuth = single(wide(quadrantAngleOf(pi, east, north)) / d);
  if (withGroundPoint) {
    float eastLongitude = quadrantAngleOf(pi, Ye, Xe);  // radians, 0 to 2 pi
    p.longitude = single(360.0 - wide(eastLongitude) / d);
    p.latitude = angleOfSineOf(d, single(wide(Ze) / wide(r)));
  }
  p.range = range;
  p.radius = r;
  p.height = single(wide(r) - wide(c.earthRadiusKm));
  p.orbitNumber = s.orbitNumber;
  p.phase = s.phase;
  return p;
}

}  // namespace

TrackPoint trackPointAt(const EngineConstants& c, const records::ElementRecord& e, const OrbitState& s, double T,
                        float G0, const ObserverSite& o) {
  return pointAt(c, e, s, T, G0, o, true);
}

TrackPoint lookAnglesAt(const EngineConstants& c, const records::ElementRecord& e, const OrbitState& s, double T,
                        float G0, const ObserverSite& o) {
  return pointAt(c, e, s, T, G0, o, false);
}

float siderealAngle(const EngineConstants& c, double T, float G0) {
  const double g = wide(c.siderealRate) * T + wide(G0);  // revolutions
  return single(wide(twoPiOf(c)) * (g - basic::basicInt(g)));
}

float rangeRateStep(RangeRateMemory& m, double T, float range) {
  float rate = kSameInstantRangeRate;
  if (T != m.instant) rate = single((wide(m.range) - wide(range)) / ((m.instant - T) * kSecondsPerDay));
  m.instant = T;
  m.range = range;
  return rate;
}

float dopplerShift(const EngineConstants& c, float beaconMHz, float rangeRate) {
  return single(-wide(beaconMHz) * kHzPerMHz * wide(rangeRate) / wide(c.speedOfLightKmS));
}

void addRangeRate(const EngineConstants& c, TrackPoint& p, RangeRateMemory& m, double T, float beaconMHz) {
  p.rangeRate = rangeRateStep(m, T, p.range);
  p.doppler = dopplerShift(c, beaconMHz, p.rangeRate);
}

}  // namespace engine
