// Passes of one satellite over the station on SGP4: acquisition (AOS),
// closest approach (TCA) and loss (LOS) to the whole second, in Unix
// seconds (UTC), the same meaning the command-line pass lists give them
// on the old engine: AOS the first whole second at or above the minimum
// elevation, LOS the last, TCA the second of the highest elevation.
#pragma once
#include <cstdint>
#include <vector>

#include "sgp4/look_angles.h"

namespace sgp4 {

// Unix seconds (may have a fraction) of the set's epoch.
double epochUnixSeconds(const Satellite& satellite);
// Minutes since the epoch of a Unix time.
double minutesSinceEpoch(const Satellite& satellite, double unixSeconds);
// sightingAt for a Unix time.
Sighting sightingAtUnix(const Satellite& satellite, const Observer& observer, double unixSeconds,
                        ResonanceMemo* memo = nullptr);

struct Pass {
  std::int64_t aosUnix = 0, tcaUnix = 0, losUnix = 0;
  double aosAzimuthDeg = 0, tcaAzimuthDeg = 0, losAzimuthDeg = 0;
  double maxElevationDeg = 0;
  bool inProgressAtStart = false;  // up at the span's start: AOS is the start
  bool inProgressAtEnd = false;    // still up at the span's end: LOS is the end
};

struct PassSearch {
  std::vector<Pass> passes;    // in time order
  Error error = Error::none;   // a propagation error inside the span ends the search there
  std::int64_t errorUnix = 0;  // the first whole second found with that error
};

// Every pass between startUnix and endUnix (whole seconds, inclusive).
// The elevation of SGP4 is smooth, so the span is sampled at a step short
// for the orbit (a tenth of the time a pass peaking at the minimum spends
// within 1 degree of it), crossings are found by bisection to the second,
// and a peak between samples that comes near the minimum is found by a
// golden-section search.
PassSearch findPasses(const Satellite& satellite, const Observer& observer, std::int64_t startUnix,
                      std::int64_t endUnix, double minElevationDeg);

}  // namespace sgp4
