// The pass finder: every pass of one satellite over the station in a span
// of time, on the orbit engine of the interactive program (the same 32-bit
// numbers), with the acquisition (AOS), closest approach (TCA) and loss
// (LOS) of each pass to the second.
//
// Times are Unix seconds (UTC). The engine counts time as a day number on
// the scale of the element set's epoch year (1.0 = 0h UTC on 1 January of
// that year, counting on past its end), so each satellite carries the Unix
// time of day 0.0 of its scale.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "engine/orbit.h"

namespace passes {

// One satellite ready for the engine.
struct SatelliteOrbit {
  records::ElementRecord elements;
  engine::ElementTerms terms;
  float siderealBase = 0;            // G0 of the epoch year, fraction of a revolution
  std::int64_t scaleOriginUnix = 0;  // Unix seconds of day number 0.0 of the epoch year
};

struct Span {
  std::int64_t startUnix = 0;  // seconds, inclusive
  std::int64_t endUnix = 0;    // seconds, inclusive
};

struct Pass {
  std::int64_t aosUnix = 0;                              // first whole second at or above the minimum elevation
  std::int64_t tcaUnix = 0;                              // whole second of the highest elevation (the first of equals)
  std::int64_t losUnix = 0;                              // last whole second at or above the minimum elevation
  float aosAzimuth = 0, tcaAzimuth = 0, losAzimuth = 0;  // degrees from north
  float maxElevation = 0;                                // degrees
  bool inProgressAtStart = false;                        // already up at the span's start: AOS is the start
  bool inProgressAtEnd = false;                          // still up at the span's end: LOS is the end
};

enum class Visibility {
  Passes,      // rises and sets within the span (or rises, or sets)
  NeverRises,  // never at or above the minimum elevation in the span
  NeverSets,   // at or above it for the whole span (a geostationary satellite in view)
};

struct SatellitePasses {
  Visibility visibility = Visibility::NeverRises;
  std::vector<Pass> passes;  // in time order
};

// Unix seconds of 0h UTC on 1 January of a four-digit year (proleptic Gregorian).
std::int64_t unixOfYearStart(int fourDigitYear);
// The satellite on its epoch scale with the base of its epoch year from the table.
SatelliteOrbit orbitOf(const engine::EngineConstants& c, const records::ElementRecord& e, float siderealBase);

// The engine's day number of a Unix time on the satellite's scale.
double dayNumberAt(const SatelliteOrbit& s, double unixSeconds);
// orbitAt then trackPointAt at a Unix time (whole or not).
engine::TrackPoint lookAt(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                          double unixSeconds);

// The coarse step, whole seconds: short enough that a pass whose peak is
// 0.1 degree above the minimum elevation still has a sample above it.
// Notes: near its peak a pass follows el(t) ~ P - K t^2 / 2. For a track
// that is a small circle of the sky, K <= (|tan P| + 1) w^2, w the
// satellite's angular rate seen from the station, at most (v_perigee +
// 0.47 km/s of the station's own motion) / slant range at elevation P for
// the perigee height. The time above P - 0.1 deg is then at least
// D = 2 sqrt(2 * 0.1 deg / K); the step is D / 2, between 1 and 120 s.
int coarseStepSeconds(const engine::EngineConstants& c, const records::ElementRecord& e, float minElevation);

// The engine's 32-bit revolution count stands still for up to 1/256 of a
// revolution at a time (for orbit numbers from 32768), so near the horizon
// its elevation is a staircase that may dip below the minimum for a few
// seconds and come back. Runs of seconds at or above the minimum whose gap
// (LOS of one to AOS of the next) is at most this many seconds are one pass:
// the time the count or the sidereal angle stands still, plus 2 s.
std::int64_t mergeGapSeconds(const engine::EngineConstants& c, const SatelliteOrbit& s, const Span& span);

// Every pass in the span, in time order. A pass already up at the start or
// still up at the end is cut there and flagged.
SatellitePasses findPasses(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                           const Span& span, float minElevation);

}  // namespace passes
