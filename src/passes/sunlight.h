// SPDX-License-Identifier: GPL-3.0-or-later
// The Sun on the look-angle source: the sunlight of a pass (the runner's
// workers compute it for every pass when asked) and whether the satellite
// is sunlit at an instant, on either engine.
#pragma once
#include <cstdint>
#include <optional>

#include "records/station.h"
#include "engine/orbit.h"
#include "passes/look_source.h"
#include "passes/pass_finder.h"
#include "sun/pass_sunlight.h"

namespace passes {

// What every pass of a run shares: the Sun over the run's span (one table,
// read by every worker) and the station prepared for the Sun's elevation.
struct SunlightContext {
  sun::SunTable table;
  sgp4::Observer observer;
};
SunlightContext sunlightContext(const records::GroundStation& station, std::int64_t startUnix, std::int64_t endUnix);

// The Kepler engine's Earth-fixed position, km, from a track point's
// sub-satellite point (geocentric latitude, west longitude) and radius.
sun::Vector earthFixedOf(const engine::TrackPoint& p);

// The satellite's position in the engine's Earth-fixed frame, km, or none:
// SGP4's (TEME turned by GMST 1982, the Sun's own frame), or the Kepler
// engine's (its own sidereal angle and 32-bit numbers).
std::optional<sun::Vector> earthFixedAt(const LookSource& s, double unixSeconds, LookMemo* memo = nullptr);

// The sunlight of one pass of the source, from AOS to LOS.
sun::PassSunlight sunlightOf(const LookSource& s, const Pass& p, const SunlightContext& c);

// Whether the satellite at an Earth-fixed position (km) is outside the
// Earth's umbra at an instant.
bool sunlitAt(const sun::Vector& earthFixedKm, double unixSeconds, const SunlightContext& c);

}  // namespace passes
