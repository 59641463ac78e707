// SPDX-License-Identifier: GPL-3.0-or-later
// The pass finder: every pass of one satellite over the station in a span
// of time, on either engine (a LookSource), with the acquisition (AOS),
// closest approach (TCA) and loss (LOS) of each pass to the second and
// every culmination (local maximum of the elevation) of the pass.
//
// Times are Unix seconds (UTC). AOS is the first whole second at or above
// the minimum elevation, LOS the last, TCA the whole second of the highest
// elevation (the first of equals).
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "passes/look_source.h"
#include "sun/pass_sunlight.h"

namespace passes {

// Passes whose peak is this far above the minimum elevation are never
// missed, and a culmination stands this far above the lowest elevation
// between it and any higher one (or the end of the pass), degrees.
constexpr double kPeakMarginDeg = 0.1;

struct Span {
  std::int64_t startUnix = 0;  // seconds, inclusive
  std::int64_t endUnix = 0;    // seconds, inclusive
};

// A local maximum of the elevation within a pass.
struct Culmination {
  std::int64_t unix = 0;  // whole second of the maximum (the first of equals)
  float elevation = 0;    // degrees
  float azimuth = 0;      // degrees from north
};

struct Pass {
  std::int64_t aosUnix = 0;                              // first whole second at or above the minimum elevation
  std::int64_t tcaUnix = 0;                              // whole second of the highest elevation (the first of equals)
  std::int64_t losUnix = 0;                              // last whole second at or above the minimum elevation
  float aosAzimuth = 0, tcaAzimuth = 0, losAzimuth = 0;  // degrees from north
  float maxElevation = 0;                                // degrees
  bool inProgressAtStart = false;                        // already up at the span's start: AOS is the start
  bool inProgressAtEnd = false;                          // still up at the span's end: LOS is the end
  std::vector<Culmination> culminations;                 // in time order; the highest is the TCA
  std::optional<sun::PassSunlight> sunlight;             // when the runner is asked for it
};

enum class Visibility {
  Passes,      // rises and sets within the span (or rises, or sets)
  NeverRises,  // never at or above the minimum elevation in the span
  NeverSets,   // at or above it for the whole span (a geostationary satellite in view)
};

struct SatellitePasses {
  Visibility visibility = Visibility::NeverRises;
  std::vector<Pass> passes;  // in time order
  // The satellite has no position from this second on (the search ends
  // there; the passes before it are kept, one in progress is cut at the
  // last second with a position).
  PositionError error = PositionError::none;
  std::int64_t noPositionFromUnix = 0;
};

// The coarse step, whole seconds: short enough that a pass whose peak is
// 0.1 degree above the minimum elevation still has a sample above it.
// Notes: near its peak a pass follows el(t) ~ P - K t^2 / 2. For a track
// that is a small circle of the sky, K <= (|tan P| + 1) w^2, w the
// satellite's angular rate seen from the station, at most (v_perigee +
// 0.47 km/s of the station's own motion) / slant range at elevation P for
// the perigee height. The time above P - 0.1 deg is then at least
// D = 2 sqrt(2 * 0.1 deg / K); the step is D / 2, between 1 and 120 s.
int coarseStepSeconds(const OrbitFacts& orbit, float minElevation);

// The shortest time, seconds, in which the satellite's elevation can rise
// from `fromDeg` to `toDeg` (below the horizon's neighbourhood): the
// elevation changes at most as fast as the direction, |v_rel| / range,
// with |v_rel| <= v_perigee + 0.47 km/s and the range at least that of a
// point at the perigee radius seen at that elevation; the integral of
// range / |v_rel| over the elevations, each piece taken at its shortest
// range.
double secondsToRise(const OrbitFacts& orbit, double fromDeg, double toDeg);

// The satellite as seen from the Earth's centre: the cosine of the central
// angle psi between the station and the satellite, and the satellite's
// radius, km, from a sample's look angles (exact: the geocentric elevation
// from the geodetic one, the azimuth and the station's zenith tilt).
struct CentralView {
  double cosPsi = 1;
  double radiusKm = 0;
};
CentralView centralViewOf(const OrbitFacts& orbit, const LookAngles& look);

// What bounds the time before a satellite can stand at an elevation: a
// satellite at radius r stands at geodetic elevation `toDeg` or higher only
// at a central angle of at most acos(R cos E / r) - E (R the station's
// radius, E = toDeg less the zenith tilt), the most at the orbit's highest
// radius; psi shrinks at most as fast as the satellite's direction u from
// the Earth's centre turns in the Earth-fixed frame, w = h / r_low^2 + W
// (h the orbit's angular momentum, W the Earth's rotation), and cos psi =
// s . u (s the station's direction) has |d2 cos psi / dt2| <= (w + W)^2 +
// the most of |d2 theta / dt2| = 2 h |dr/dt| / r^3. Margins: 0.5 % and
// 20 km on the radii, 2 % on the rates (the perturbations of both engines).
struct ApproachPlan {
  bool usable = false;
  double widestRad = 0;          // the largest central angle at toDeg
  double cosWidest = 1;          // its cosine
  double rateRadPerS = 0;        // bound of |d psi / dt|
  double curvaturePerS2 = 0;     // bound of |d2 cos psi / dt2|
  double lowKm = 0, highKm = 0;  // the radii the bounds hold for
};
ApproachPlan planApproach(const OrbitFacts& orbit, double toDeg);
// The shortest time, seconds, before the satellite seen now can stand at
// the plan's elevation, from the rate bound, and when a view `before` of
// `beforeSeconds` earlier is given also from the curvature bound (the rate
// of cos psi now is at most the mean rate since then plus the curvature
// bound times half the interval). 0 when the view lies outside the plan's
// radii (drag, or a set far from its epoch): the bounds do not hold.
double secondsToApproach(const ApproachPlan& plan, const CentralView& now, const CentralView* before = nullptr,
                         double beforeSeconds = 0);

// An engine whose position stands still for a second or more at a time
// (the Kepler engine on a set of almost no mean motion, whose 32-bit mean
// anomaly then holds its last bit that long) has an elevation that is a
// staircase near the horizon: it may dip below the minimum for a few
// seconds and come back. Runs of seconds at or above the minimum whose gap
// (LOS of one to AOS of the next) is at most this many seconds are one
// pass: the standing time, plus 2 s. 0 for an engine that moves every
// second (both engines on every real orbit): its elevation is a smooth
// curve at the search's resolution.
std::int64_t mergeGapSeconds(const LookSource& source, const Span& span);

// The culminations of a pass from its elevation profile: every local
// maximum that stands at least kPeakMarginDeg above the lowest point
// between it and the nearest higher maximum on each side (or the profile's
// end), and the highest maximum always. `profile` is in time order.
std::vector<Culmination> prominentMaxima(const std::vector<Culmination>& profile, double marginDeg = kPeakMarginDeg);

// How a satellite's passes stand: none, one up from the span's start to its
// end, or some.
Visibility visibilityOf(const std::vector<Pass>& passes);

// Every pass in the span, in time order. A pass already up at the start or
// still up at the end is cut there and flagged. `lookups`, when given,
// counts the engine's evaluations.
SatellitePasses findPasses(const LookSource& source, const Span& span, float minElevation,
                           std::size_t* lookups = nullptr);

// The same search in pieces of time, for a runner that writes passes as it
// goes: a piece begins at `resumeUnix` and ends at its first sample at or
// after `untilUnix` that is not up with no peak pending, so it finds every
// pass that rises before `untilUnix` (and those that rise before it
// stopped). It sets `resumeUnix` to where the next piece begins, past the
// span's end when the search is over. Each piece begins as a search of its
// own at a second that is not up, so the pieces find the passes of
// findPasses with the same guarantee; only the first piece can find a pass
// in progress at the span's start.
struct SearchPiece {
  std::int64_t resumeUnix = 0;
  std::int64_t untilUnix = 0;
};
SatellitePasses findPassesFrom(const LookSource& source, const Span& span, float minElevation, SearchPiece& piece,
                               std::size_t* lookups = nullptr);

}  // namespace passes
