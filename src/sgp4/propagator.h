// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <memory>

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

// Lunar-solar terms of SDP4 (Hoots and Roehrich, DEEP): the
// periodic coefficients of the Sun and the Moon, the secular rates they add,
// and the resonance terms of 24-hour and 12-hour orbits. Names are the
// report's.
struct DeepSpace {
  // The Sun's periodic coefficients (dimensionless, of the f2, f3 and sin f
  // of its true anomaly): eccentricity se2, se3; inclination si2, si3 (rad);
  // mean longitude sl2..sl4, perigee sgh2..sgh4, node sh2, sh3 (rad).
  double se2 = 0, se3 = 0, si2 = 0, si3 = 0, sl2 = 0, sl3 = 0, sl4 = 0, sgh2 = 0, sgh3 = 0, sgh4 = 0, sh2 = 0, sh3 = 0;
  // The Moon's, in the same order: ee2, e3; xi2, xi3; xl2..xl4; xgh2..xgh4; xh2, xh3.
  double ee2 = 0, e3 = 0, xi2 = 0, xi3 = 0, xl2 = 0, xl3 = 0, xl4 = 0, xgh2 = 0, xgh3 = 0, xgh4 = 0, xh2 = 0, xh3 = 0;
  double zmos = 0, zmol = 0;  // mean anomalies of the Sun and the Moon at epoch, rad
  // Secular rates the two bodies add, per minute: eccentricity, inclination
  // (rad), argument of perigee (rad), node (rad), mean anomaly (rad).
  double dedt = 0, didt = 0, domdt = 0, dnodt = 0, dmdt = 0;
  // resonance: 0 none, 1 one revolution a day, 2 half a day (Molniya)
  int resonance = 0;
  // Resonance coefficients, rad/min^2: del1..del3 of the one-day orbit (the
  // report's delta_1..3), d2201..d5433 of the half-day orbit (D_lmpq).
  double del1 = 0, del2 = 0, del3 = 0;
  double d2201 = 0, d2211 = 0, d3210 = 0, d3222 = 0, d4410 = 0, d4422 = 0, d5220 = 0, d5232 = 0, d5421 = 0, d5433 = 0;
  double xlamo = 0;  // resonance longitude at epoch, rad
  double xfact = 0;  // its rate beyond the mean motion, rad/min
};

// Everything the initialisation derives from one element set. Angles in
// rad, distances in Earth radii, times in minutes since the epoch.
struct Satellite {
  Error error = Error::none;  // of the initialisation (its propagation to epoch)
  bool deepSpace = false;     // period of 225 minutes or more: SDP4
  bool simplified = false;    // perigee below 220 km (or SDP4): drag terms cut to first order
  double epochJulianDay = 0;  // whole part of the epoch's Julian day (UTC)
  double epochDayFraction = 0;
  // Mean elements at epoch: n0 the Brouwer mean motion (rad/min, recovered
  // from the set's Kozai one), e0, i0, argPerigee0, node0, m0, bstar (the
  // drag term, 1/Earth radii), a0 the semi-major axis.
  double n0 = 0, e0 = 0, i0 = 0, argPerigee0 = 0, node0 = 0, m0 = 0, bstar = 0, a0 = 0;
  double gmstEpoch = 0;  // Greenwich mean sidereal time of the epoch, rad
  // Secular rates of J2 and J4, rad/min: mean anomaly, argument of perigee, node.
  double mDot = 0, argPerigeeDot = 0, nodeDot = 0;
  // Drag (Hoots and Roehrich's C1..C5, D2..D4):
  double c1 = 0;                  // C1: the semi-major axis decays as (1 - C1 t - ...)^2, 1/min
  double c4 = 0;                  // C4: B* C4 t is the eccentricity's secular drag term, 1/min
  double c5 = 0;                  // C5: of the eccentricity's term in sin M
  double d2 = 0, d3 = 0, d4 = 0;  // D2..D4: the t^2..t^4 terms of that decay (not simplified)
  // The mean anomaly's drag terms in t^2..t^5: 1.5 C1, then from D2..D4, rad/min^n.
  double t2cof = 0, t3cof = 0, t4cof = 0, t5cof = 0;
  double omgcof = 0;  // B* C3 cos(argPerigee0): the argument of perigee's drag rate, rad/min
  double xmcof = 0;   // -2/3 (q0 - s)^4 xi^4 B* / (e0 eta): the mean anomaly's drag term, rad
  double nodecf = 0;  // 3.5 beta0^2 (dnode/dt of J2) C1: the node's drag term in t^2, rad/min^2
  double eta = 0;     // a0 e0 xi, with xi = 1 / (a0 - s) of the atmosphere's density function
  double delmo = 0;   // (1 + eta cos m0)^3: the mean anomaly's drag term at epoch
  double sinM0 = 0;   // sin m0
  // Functions of the inclination at epoch for the periodics:
  double cosI0 = 0, sinI0 = 0;
  double con41 = 0;   // 3 cos^2 i0 - 1
  double x1mth2 = 0;  // 1 - cos^2 i0 (the report's 1 - theta^2)
  double x7thm1 = 0;  // 7 cos^2 i0 - 1
  double xlcof = 0;   // the J3 long-period term's coefficient in the mean longitude
  double aycof = 0;   // its coefficient in a_yN (the eccentricity vector's y)
  // SDP4's lunar-solar and resonance terms, shared by the copies; none on
  // SGP4 (a period under 225 minutes), which keeps a satellite at a third
  // of the size for lists of tens of thousands.
  std::shared_ptr<const DeepSpace> deep;
};

// initialise: prepares SGP4 or SDP4 for one element set.
//
// Given:
//   set  the element set (epoch as year and day of the year in UTC,
//        degrees, revolutions per day, B* in 1/Earth radii)
// Returned:
//   the Satellite: the recovered mean elements, the secular rates, the drag
//   and periodic coefficients, SDP4's lunar-solar and resonance terms;
//   `error` is that of a propagation to the epoch, so that a hopeless set is
//   known at once, as the reference code does.
// Notes:
//   A period of 225 minutes or more takes SDP4 (deepSpace); a perigee below
//   220 km, or SDP4, keeps only the first-order drag terms (simplified).
//   The epoch's sidereal time is gmst1982's.
// Reference:
//   Hoots and Roehrich 1980, the SGP4 model and the DEEP subroutine of
//   SDP4; Vallado et al. 2006, AIAA 2006-6753, sgp4init ("improved" mode,
//   WGS-72).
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

// propagate: the satellite's state vector at a time.
//
// Given:
//   satellite          from initialise
//   minutesSinceEpoch  minutes after the set's epoch (negative: before it)
//   memo               may be null; the resonance integration's last step,
//                      kept from call to call (SDP4's 12- and 24-hour orbits)
// Returned:
//   position (km) and velocity (km/s) in TEME, the true equator and mean
//   equinox of date; or an error (Error) and no valid vector.
// Notes:
//   The sections of the theory in turn: the secular effects of gravity and
//   drag (and of the Sun and the Moon), the lunar-solar periodics (SDP4),
//   the long-period periodics (J3), Kepler's equation, the short-period
//   periodics (J2), and the orientation vectors. A radius below one Earth
//   radius gives the vector with Error::decayed.
// Reference:
//   Hoots and Roehrich 1980, SGP4 and DEEP; Vallado et al. 2006, sgp4.
State propagate(const Satellite& satellite, double minutesSinceEpoch, ResonanceMemo* memo = nullptr);

// gmst1982: Greenwich mean sidereal time, IAU 1982 model.
//
// Given:
//   julianDay, dayFraction  UT1 as a two-part Julian day (their sum is the
//                           date; splitting keeps the precision of the time)
// Returned:
//   Greenwich mean sidereal time, rad, in 0 to 2 pi
// Notes:
//   UTC is taken for UT1 by every caller, as the element sets' theory does
//   (less than 0.9 s, 4e-5 rad).
// Reference:
//   Aoki, S., Guinot, B., Kaplan, G. H., Kinoshita, H., McCarthy, D. D.,
//   Seidelmann, P. K., 1982, Astron. Astrophys. 105, 359-361; the same
//   expression as ERFA's eraGmst82.
double gmst1982(double julianDay, double dayFraction);

// julianDayOfYearStart: the Julian day of 0h UTC on 0 January (that is,
// 31 December of the year before) of a four-digit Gregorian year, for
// element-set epochs given as a day of the year.
double julianDayOfYearStart(int year);

}  // namespace sgp4
