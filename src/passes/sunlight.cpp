// SPDX-License-Identifier: GPL-3.0-or-later
#include "passes/sunlight.h"

#include <cmath>

namespace passes {

namespace {

// Finds where a satellite stands in the Earth-fixed frame on either engine and passes that to the
// sun code, which decides on shadow. One SunlightContext is built for a span and then read for
// each pass. sunlightOf wraps earthFixedAt in a callback that can be asked for any instant of the
// pass, while sunlitAt tests a single position.
constexpr double kDeg = M_PI / 180.0;

// The result lies in (-180, 180]: 270 west becomes -270, then 90 east, and 180 west stays 180.
double eastOfWest(double westDeg) {
  double east = -westDeg;
  while (east <= -180.0) east += 360.0;
  while (east > 180.0) east -= 360.0;
  return east;
}

}  // namespace

SunlightContext sunlightContext(const records::GroundStation& station, std::int64_t startUnix, std::int64_t endUnix) {
  SunlightContext c;
  c.table = sun::sunTableOver(static_cast<double>(startUnix), static_cast<double>(endUnix));
  c.observer = sgp4::observerAt({station.latitude, eastOfWest(station.westLongitude), station.height / 1000.0});
  return c;
}

sun::Vector earthFixedOf(const engine::TrackPoint& p) {
  double lat = static_cast<double>(p.latitude) * kDeg, lon = eastOfWest(p.longitude) * kDeg;
  double r = p.radius;
  return {r * std::cos(lat) * std::cos(lon), r * std::cos(lat) * std::sin(lon), r * std::sin(lat)};
}

std::optional<sun::Vector> earthFixedAt(const LookSource& s, double t, LookMemo* memo) {
  // Tested before either model pointer is read; past here a source without a Kepler model must
  // hold an SGP4 one.
  if (s.refused != PositionError::none) return std::nullopt;
  if (s.kepler) {
    const KeplerModel& m = *s.kepler;
    return earthFixedOf(lookAt(m.c, m.orbit, m.observer, t));
  }
  const Sgp4Model& m = *s.sgp4;
  sgp4::Sighting x = sgp4::sightingAtUnix(m.satellite, m.observer, t, memo ? &memo->resonance : nullptr);
  if (x.state.error != sgp4::Error::none) return std::nullopt;
  return x.earthFixed.positionKm;
}

sun::PassSunlight sunlightOf(const LookSource& s, const Pass& p, const SunlightContext& c) {
  // Local to the call, so one pass's evaluations share it and concurrent passes do not.
  LookMemo memo;
  // The finder ends a pass at the last second with a position, so every
  // instant of it has one; the Earth's centre in its place would read as
  // shadow.
  sun::PositionAt position = [&](double t) { return earthFixedAt(s, t, &memo).value_or(sun::Vector{}); };
  const OrbitFacts orbit = orbitFactsAt(s, static_cast<double>(p.aosUnix));
  sun::OrbitShape shape{orbit.perigeeRadiusKm, orbit.eccentricity};
  return sun::passSunlight(position, shape, c.observer, c.table, static_cast<double>(p.aosUnix),
                           static_cast<double>(p.tcaUnix), static_cast<double>(p.losUnix));
}

bool sunlitAt(const sun::Vector& earthFixedKm, double t, const SunlightContext& c) {
  return !sun::inUmbra(earthFixedKm, sun::sunEarthFixedKm(c.table, t));
}

}  // namespace passes
