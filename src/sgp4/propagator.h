// SGP4 and SDP4: the analytic theory the element-set services fit their mean
// elements with. Written from the equations of Hoots and Roehrich 1980
// (Spacetrack Report No. 3, "Models for Propagation of NORAD Element Sets")
// with the corrections of Vallado, Crawford, Hujsak and Kelso 2006
// ("Revisiting Spacetrack Report #3", AIAA 2006-6753), in the 2006 paper's
// "improved" mode: Greenwich sidereal time of the epoch from the IAU 1982
// formula, and the node of Lyddane's modification left unwrapped.
// Double precision throughout; WGS-72 constants, the ones the element sets
// are fitted with.
//
// Distances inside the theory are Earth radii and times minutes; the state
// vector given out is km and km/s in TEME (true equator, mean equinox of date).
#pragma once
#include <array>

#include "elements/element_set.h"

namespace sgp4 {

// WGS-72 (the 2006 paper's "wgs72" set).
inline constexpr double kEarthRadiusKm = 6378.135;
inline constexpr double kMuKm3PerS2 = 398600.8;
inline constexpr double kJ2 = 0.001082616;
inline constexpr double kJ3 = -0.00000253881;
inline constexpr double kJ4 = -0.00000165597;

// The 2006 paper's error codes; a propagation that gives one of them has no
// valid state vector.
enum class Error {
  none = 0,
  meanEccentricity = 1,       // mean eccentricity at or past 1, or below -0.001
  meanMotion = 2,             // mean motion at or below zero
  perturbedEccentricity = 3,  // eccentricity with the lunar-solar periodics outside 0 to 1
  semiLatusRectum = 4,        // semi-latus rectum below zero
  decayed = 6,                // the satellite's radius below one Earth radius
};

using Vector = std::array<double, 3>;

struct State {
  Error error = Error::none;
  Vector positionKm{};      // TEME
  Vector velocityKmPerS{};  // TEME
};

// Lunar-solar terms of SDP4 (Hoots and Roehrich, section 10): the periodic
// coefficients of the Sun (s...) and the Moon (l...), the secular rates they
// add, and the resonance terms of 24-hour and 12-hour orbits.
struct DeepSpace {
  // periodic coefficients: eccentricity, inclination, mean longitude, perigee, node
  double se2 = 0, se3 = 0, si2 = 0, si3 = 0, sl2 = 0, sl3 = 0, sl4 = 0, sgh2 = 0, sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0;
  double ee2 = 0, e3 = 0, xi2 = 0, xi3 = 0, xl2 = 0, xl3 = 0, xl4 = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0;
  double zmos = 0, zmol = 0;  // mean anomalies of the Sun and the Moon at epoch, rad
  // secular rates, per minute
  double dedt = 0, didt = 0, domdt = 0, dnodt = 0, dmdt = 0;
  // resonance: 0 none, 1 one revolution a day, 2 half a day (Molniya)
  int resonance = 0;
  double del1 = 0, del2 = 0, del3 = 0;
  double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
  double xlamo = 0;  // resonance longitude at epoch, rad
  double xfact = 0;  // its rate beyond the mean motion, rad/min
};

// Everything the initialisation derives from one element set.
struct Satellite {
  Error error = Error::none;  // of the initialisation (its propagation to epoch)
  bool deepSpace = false;     // period of 225 minutes or more: SDP4
  bool simplified = false;    // perigee below 220 km (or SDP4): drag terms cut to first order
  double epochJulianDay = 0;  // whole part of the epoch's Julian day (UTC)
  double epochDayFraction = 0;
  // mean elements at epoch (rad, rad/min, Earth radii)
  double n0 = 0, e0 = 0, i0 = 0, argPerigee0 = 0, node0 = 0, m0 = 0, bstar = 0, a0 = 0;
  double gmstEpoch = 0;  // rad
  // secular rates, rad/min
  double mDot = 0, argPerigeeDot = 0, nodeDot = 0;
  // drag
  double c1 = 0, c4 = 0, c5 = 0, d2 = 0, d3 = 0, d4 = 0, t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
  double omgcof = 0, xmcof = 0, nodecf = 0, eta = 0, delmo = 0, sinM0 = 0;
  // short-period and long-period geometry
  double cosI0 = 0, sinI0 = 0, con41 = 0, x1mth2 = 0, x7thm1 = 0, xlcof = 0, aycof = 0;
  DeepSpace deep;
};

// Prepares the propagation of one element set and propagates to its epoch, as
// the 2006 paper does, so that a hopeless set is known at once.
Satellite initialise(const elements::ElementSet& set);

// The resonance integrator's last step, kept by a caller that propagates one
// satellite at many times in turn (a pass search, a table of points): the
// integration goes on from there instead of from the epoch. The numbers are
// the same either way, since the steps fall on the same multiples of 720
// minutes. One memo belongs to one Satellite.
struct ResonanceMemo {
  bool valid = false;
  double atime = 0;         // minutes since epoch of the step's start
  double xli = 0, xni = 0;  // resonance longitude (rad) and mean motion (rad/min) there
};

// Position and velocity at `minutesSinceEpoch` (negative before the epoch).
State propagate(const Satellite& satellite, double minutesSinceEpoch, ResonanceMemo* memo = nullptr);

// Greenwich mean sidereal time (IAU 1982, Aoki et al.), rad in 0..2pi, of a UT1
// instant given as a Julian day split in two parts (for precision).
double gmst1982(double julianDay, double dayFraction);

// Julian day of 0h UTC on 0 January of a four-digit Gregorian year.
double julianDayOfYearStart(int year);

}  // namespace sgp4
