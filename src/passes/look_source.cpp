// SPDX-License-Identifier: GPL-3.0-or-later
#include "passes/look_source.h"

#include <cmath>
#include <limits>

#include "basic/year.h"
#include "platform/clock.h"

namespace passes {

namespace {

constexpr double kSecondsPerDay = 86400.0;
constexpr double kDeg = M_PI / 180.0;
constexpr double kKeplerGmKm3PerS2 = 398600.4418;  // WGS-84 GM, for the Kepler engine's speeds
constexpr double kSgp4LightKmS = 299792.458;       // exact, by the metre's definition
// Within a day of its epoch a set's mean elements are its orbit (a
// Molniya perigee moves about a kilometre a day), minutes.
constexpr double kOsculatingAfterMinutes = 1440.0;
// Half-width of the Kepler engine's range-rate fit, seconds.
constexpr int kRangeRateHalfWindowS = 30;

double eastOfWest(double westDeg) {
  double east = -westDeg;
  while (east <= -180.0) east += 360.0;
  while (east > 180.0) east -= 360.0;
  return east;
}

// Seconds for which a 32-bit quantity of size `x` growing at `ratePerDay`
// stands still: its last bit over the rate.
double plateauSeconds(double x, double ratePerDay) {
  if (!(ratePerDay > 0) || !std::isfinite(x)) return 0;
  float f = static_cast<float>(std::fabs(x));
  double ulp = static_cast<double>(std::nextafter(f, INFINITY) - f);
  return ulp / ratePerDay * kSecondsPerDay;
}

LookSample noPosition(PositionError e) {
  LookSample s;
  s.error = e;
  return s;
}

}  // namespace

std::string describe(PositionError error) {
  std::string what;
  switch (error) {
    case PositionError::none: what = "no error"; break;
    case PositionError::meanEccentricity: what = "mean eccentricity out of range"; break;
    case PositionError::meanMotion: what = "mean motion below zero"; break;
    case PositionError::perturbedEccentricity: what = "perturbed eccentricity out of range"; break;
    case PositionError::semiLatusRectum: what = "semi-latus rectum below zero"; break;
    case PositionError::decayed: what = "the satellite has decayed"; break;
  }
  return what + " (error " + std::to_string(static_cast<int>(error)) + ")";
}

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

namespace {

// orbitAt then trackPointAt at day number T of the satellite's scale.
engine::TrackPoint lookAtDay(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                             double T) {
  engine::OrbitState st = engine::orbitAt(s.terms, s.elements, T);
  engine::TrackPoint p = engine::trackPointAt(c, s.elements, st, T, s.siderealBase, o);
  p.orbitNumber = st.orbitNumber;
  p.phase = st.phase;
  return p;
}

// The look angles and range alone at a Unix time (no sub-satellite point).
engine::TrackPoint anglesAt(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                            double unixSeconds) {
  const double T = dayNumberAt(s, unixSeconds);
  return engine::lookAnglesAt(c, s.elements, engine::orbitAt(s.terms, s.elements, T), T, s.siderealBase, o);
}

}  // namespace

engine::TrackPoint lookAt(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                          double unixSeconds) {
  return lookAtDay(c, s, o, dayNumberAt(s, unixSeconds));
}

double keplerRangeRate(const KeplerModel& m, double unixSeconds) {
  // Odd moments only: with symmetric weights the constant and square terms
  // drop out of the slope; b and d of r = a + b k + c k^2 + d k^3 solve
  // [S2 S4; S4 S6] [b; d] = [sum w k r; sum w k^3 r].
  constexpr int W = kRangeRateHalfWindowS;
  const double centre = anglesAt(m.c, m.orbit, m.observer, unixSeconds).range;
  double s2 = 0, s4 = 0, s6 = 0, a1 = 0, a3 = 0;
  for (int k = -W; k <= W; ++k) {
    if (k == 0) continue;
    const double cosine = std::cos(M_PI * k / (2.0 * (W + 1)));
    const double w = cosine * cosine;
    // Relative to the centre, so that the sums keep the range's small changes.
    const double r = anglesAt(m.c, m.orbit, m.observer, unixSeconds + k).range - centre;
    const double k2 = static_cast<double>(k) * k;
    s2 += w * k2;
    s4 += w * k2 * k2;
    s6 += w * k2 * k2 * k2;
    a1 += w * k * r;
    a3 += w * k * k2 * r;
  }
  return (a1 * s6 - a3 * s4) / (s2 * s6 - s4 * s4);
}

namespace {

LookSource keplerSourceOf(std::shared_ptr<KeplerModel> m, const std::string& name, long catalogueNumber) {
  const records::ElementRecord& e = m->orbit.elements;
  LookSource s;
  s.name = name;
  s.catalogueNumber = catalogueNumber;
  s.speedOfLightKmS = m->c.speedOfLightKmS;
  s.engineLabel = "the Kepler engine";
  s.angleDecimals = 1;
  s.beaconMHz = e.beaconFreq;
  s.scaleOriginUnix = m->orbit.scaleOriginUnix;
  const double n = e.meanMotion;  // rev/day
  const double ecc = e.eccentricity;
  if (!(ecc >= 0 && ecc < 1))
    s.refused = PositionError::meanEccentricity;
  else if (!(n > 0))
    s.refused = PositionError::meanMotion;
  // Kepler's third law as the engine has it: a = (K / n^2)^(1/3), km.
  const double a = s.refused == PositionError::none ? std::cbrt(static_cast<double>(m->c.orbitConstant) / (n * n)) : 0;
  s.orbit.meanMotionRevPerDay = n;
  s.orbit.eccentricity = ecc;
  s.orbit.perigeeRadiusKm = a * (1.0 - ecc);
  s.orbit.apogeeRadiusKm = a * (1.0 + ecc);
  s.orbit.earthRadiusKm = m->c.earthRadiusKm;
  s.orbit.gmKm3PerS2 = kKeplerGmKm3PerS2;
  const engine::ObserverSite& o = m->observer;
  s.orbit.stationRadiusKm = std::hypot(static_cast<double>(o.Xs), static_cast<double>(o.Ys), static_cast<double>(o.Zs));
  s.orbit.stationZenithTiltRad =
      std::atan2(static_cast<double>(o.sinLat), static_cast<double>(o.cosLat)) -
      std::atan2(static_cast<double>(o.Zs), std::hypot(static_cast<double>(o.Xs), static_cast<double>(o.Ys)));
  s.kepler = std::move(m);
  return s;
}

}  // namespace

LookSource keplerSource(const records::ElementRecord& e, float siderealBase, const records::GroundStation& station,
                        const std::string& name, long catalogueNumber) {
  auto m = std::make_shared<KeplerModel>();
  m->orbit = orbitOf(m->c, e, siderealBase);
  m->observer = engine::setUpObserver(m->c, station);
  return keplerSourceOf(std::move(m), name, catalogueNumber);
}

LookSource keplerSource(const engine::EngineConstants& c, const SatelliteOrbit& orbit,
                        const engine::ObserverSite& observer, const std::string& name) {
  auto m = std::make_shared<KeplerModel>();
  m->c = c;
  m->orbit = orbit;
  m->observer = observer;
  return keplerSourceOf(std::move(m), name, 0);
}

LookSource sgp4Source(const elements::ElementSet& set, const records::GroundStation& station) {
  auto m = std::make_shared<Sgp4Model>();
  m->satellite = sgp4::initialise(set);
  double east = eastOfWest(station.westLongitude);
  m->observer = sgp4::observerAt({station.latitude, east, station.height / 1000.0});
  LookSource s;
  s.name = set.name;
  s.catalogueNumber = set.catalogueNumber;
  s.speedOfLightKmS = kSgp4LightKmS;
  s.engineLabel = "SGP4";
  s.angleDecimals = 2;
  s.refused = m->satellite.error;
  s.scaleOriginUnix = unixOfYearStart(set.epochYear) - 86400;
  const sgp4::Satellite& sat = m->satellite;
  s.orbit.meanMotionRevPerDay = sat.n0 * 1440.0 / (2.0 * M_PI);
  s.orbit.eccentricity = sat.e0;
  s.orbit.perigeeRadiusKm = sat.a0 * (1.0 - sat.e0) * sgp4::kEarthRadiusKm;
  s.orbit.apogeeRadiusKm = sat.a0 * (1.0 + sat.e0) * sgp4::kEarthRadiusKm;
  s.orbit.earthRadiusKm = sgp4::kEarthRadiusKm;
  s.orbit.gmKm3PerS2 = sgp4::kMuKm3PerS2;
  const sgp4::Vector& p = m->observer.positionKm;
  s.orbit.stationRadiusKm = std::hypot(p[0], p[1], p[2]);
  s.orbit.stationZenithTiltRad =
      std::atan2(m->observer.sinLat, m->observer.cosLat) - std::atan2(p[2], std::hypot(p[0], p[1]));
  s.sgp4 = std::move(m);
  return s;
}

OrbitFacts orbitFactsAt(const LookSource& s, double unixSeconds) {
  OrbitFacts f = s.orbit;
  if (!s.sgp4 || s.refused != PositionError::none) return f;
  const sgp4::Satellite& sat = s.sgp4->satellite;
  const double minutes = sgp4::minutesSinceEpoch(sat, unixSeconds);
  if (std::fabs(minutes) <= kOsculatingAfterMinutes) return f;
  const sgp4::State x = sgp4::propagate(sat, minutes);
  if (x.error != sgp4::Error::none) return f;
  // The osculating ellipse of the state vector (TEME, inertial): the
  // semi-major axis from vis-viva, the eccentricity vector
  // e = ((v^2 - mu/r) r - (r . v) v) / mu.
  const sgp4::Vector& r = x.positionKm;
  const sgp4::Vector& v = x.velocityKmPerS;
  const double mu = sgp4::kMuKm3PerS2;
  const double rKm = std::hypot(r[0], r[1], r[2]);
  const double vSq = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
  const double rDotV = r[0] * v[0] + r[1] * v[1] + r[2] * v[2];
  const double a = 1.0 / (2.0 / rKm - vSq / mu);
  double eVec[3];
  for (int i = 0; i < 3; ++i) eVec[i] = ((vSq - mu / rKm) * r[i] - rDotV * v[i]) / mu;
  const double e = std::hypot(eVec[0], eVec[1], eVec[2]);
  if (!(a > 0) || !(e < 1)) return f;
  f.eccentricity = e;
  f.perigeeRadiusKm = a * (1.0 - e);
  f.apogeeRadiusKm = a * (1.0 + e);
  f.meanMotionRevPerDay = std::sqrt(mu / (a * a * a)) * 86400.0 / (2.0 * M_PI);
  return f;
}

LookAngles lookAt(const LookSource& s, double unixSeconds, LookMemo* memo) {
  LookAngles a;
  if (s.refused != PositionError::none) {
    a.error = s.refused;
    return a;
  }
  if (s.kepler) {
    const KeplerModel& m = *s.kepler;
    const engine::TrackPoint p = anglesAt(m.c, m.orbit, m.observer, unixSeconds);
    a.hasPosition = true;
    a.azimuthDeg = p.azimuth;
    a.elevationDeg = p.elevation;
    a.rangeKm = p.range;
    return a;
  }
  const Sgp4Model& m = *s.sgp4;
  sgp4::Sighting x = sgp4::sightingAtUnix(m.satellite, m.observer, unixSeconds, memo ? &memo->resonance : nullptr);
  if (x.state.error != sgp4::Error::none) {
    a.error = x.state.error;
    return a;
  }
  a.hasPosition = true;
  a.azimuthDeg = x.look.azimuthDeg;
  a.elevationDeg = x.look.elevationDeg;
  a.rangeKm = x.look.rangeKm;
  return a;
}

namespace {

// The Kepler engine at day number T of its scale, `unixSeconds` the same
// instant (for the range-rate fit, which steps in whole seconds).
// `withRangeRate`: the range-rate fit, 61 evaluations of the engine.
LookSample keplerSampleAt(const KeplerModel& m, double T, double unixSeconds, bool withRangeRate) {
  LookSample out;
  out.hasPosition = true;
  const engine::TrackPoint p = lookAtDay(m.c, m.orbit, m.observer, T);
  out.point = p;
  out.azimuthDeg = p.azimuth;
  out.elevationDeg = p.elevation;
  out.rangeKm = p.range;
  if (withRangeRate) out.rangeRateKmPerS = keplerRangeRate(m, unixSeconds);
  out.latitudeDeg = p.latitude;
  out.eastLongitudeDeg = eastOfWest(p.longitude);
  out.heightKm = p.height;
  const double lat = out.latitudeDeg * kDeg, lon = out.eastLongitudeDeg * kDeg, r = p.radius;
  out.earthFixedKm = {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
  return out;
}

}  // namespace

LookSample sampleAt(const LookSource& s, double unixSeconds, LookMemo* memo) {
  if (s.refused != PositionError::none) return noPosition(s.refused);
  if (s.kepler) return keplerSampleAt(*s.kepler, dayNumberAt(s.kepler->orbit, unixSeconds), unixSeconds, true);
  LookSample out;
  out.hasPosition = true;
  const Sgp4Model& m = *s.sgp4;
  sgp4::Sighting x = sgp4::sightingAtUnix(m.satellite, m.observer, unixSeconds, memo ? &memo->resonance : nullptr);
  if (x.state.error != sgp4::Error::none) return noPosition(x.state.error);
  out.azimuthDeg = x.look.azimuthDeg;
  out.elevationDeg = x.look.elevationDeg;
  out.rangeKm = x.look.rangeKm;
  out.rangeRateKmPerS = x.look.rangeRateKmPerS;
  out.earthFixedKm = x.earthFixed.positionKm;
  const sgp4::Geodetic g = sgp4::geodeticOf(x.earthFixed.positionKm);
  out.latitudeDeg = g.latitudeDeg;
  out.eastLongitudeDeg = g.eastLongitudeDeg <= -180.0 ? g.eastLongitudeDeg + 360.0 : g.eastLongitudeDeg;
  out.heightKm = g.heightKm;
  out.point.azimuth = static_cast<float>(out.azimuthDeg);
  out.point.elevation = static_cast<float>(out.elevationDeg);
  out.point.range = static_cast<float>(out.rangeKm);
  out.point.rangeRate = static_cast<float>(out.rangeRateKmPerS);
  out.point.height = static_cast<float>(out.heightKm);
  out.point.latitude = static_cast<float>(out.latitudeDeg);
  out.point.radius = static_cast<float>(std::hypot(out.earthFixedKm[0], out.earthFixedKm[1], out.earthFixedKm[2]));
  return out;
}

double dayNumberAt(const LookSource& s, double unixSeconds) {
  return (unixSeconds - static_cast<double>(s.scaleOriginUnix)) / kSecondsPerDay;
}

double unixAtDayNumber(const LookSource& s, double dayNumber) {
  return static_cast<double>(s.scaleOriginUnix) + dayNumber * kSecondsPerDay;
}

LookSample sampleAtDay(const LookSource& s, double dayNumber, LookMemo* memo) {
  if (s.refused != PositionError::none) return noPosition(s.refused);
  if (s.kepler) return keplerSampleAt(*s.kepler, dayNumber, unixAtDayNumber(s, dayNumber), false);
  return sampleAt(s, unixAtDayNumber(s, dayNumber), memo);
}

void addStepRangeRate(const LookSource& s, engine::TrackPoint& p, engine::RangeRateMemory& m, double dayNumber,
                      float beaconMHz) {
  engine::EngineConstants c;
  c.speedOfLightKmS = static_cast<float>(s.speedOfLightKmS);
  engine::addRangeRate(c, p, m, dayNumber, beaconMHz);
}

double standStillSeconds(const LookSource& s, std::int64_t /*untilUnix*/) {
  if (!s.kepler || s.refused != PositionError::none) return 0;
  // The revolution count and the sidereal sum are 64-bit and keep their
  // resolution; what stands still is the 32-bit mean anomaly 2 pi f
  // (f the fraction of a revolution) and the 32-bit sidereal angle, both
  // below 2 pi radians.
  const KeplerModel& m = *s.kepler;
  constexpr double kJustBelowTwoPi = 2.0 * M_PI * 0.999;
  const double meanAnomalyRadPerDay = 2.0 * M_PI * m.orbit.elements.meanMotion;
  const double earthRadPerDay = 2.0 * M_PI * static_cast<double>(m.c.siderealRate);
  return std::max(plateauSeconds(kJustBelowTwoPi, meanAnomalyRadPerDay),
                  plateauSeconds(kJustBelowTwoPi, earthRadPerDay));
}

}  // namespace passes
