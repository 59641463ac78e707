// SPDX-License-Identifier: GPL-3.0-or-later
// One satellite's full element set as the element-set services publish it
// (a two-line element set, or an Orbit Mean-elements Message), before it is
// cut down to the 56-byte catalogue record. Every reader of every form gives
// this record; the SGP4 propagator and the command-line modes take it.
// Angles in degrees, mean motion in revolutions per day, as in the TLE.
#pragma once
#include <string>

namespace elements {

struct ElementSet {
  std::string name;                     // whole, as the source gives it (trailing blanks cut)
  long catalogueNumber = 0;             // NORAD catalogue number, 1 to 999999 (Alpha-5 decoded)
  char classification = 'U';            // U, C or S
  std::string internationalDesignator;  // as in TLE columns 10-17, e.g. "98067A", may be empty
  int epochYear = 0;                    // four digits, e.g. 2026
  double epochDay = 0;                  // day of the year with fraction, 1.0 = 0h UTC on 1 January
  double meanMotionDot = 0;             // first derivative of mean motion / 2, revolutions per day^2
  double meanMotionDdot = 0;            // second derivative of mean motion / 6, revolutions per day^3
  double bstar = 0;                     // drag term, 1 / Earth radii
  int ephemerisType = 0;
  int elementSetNumber = 0;
  double inclination = 0;     // degrees
  double raan = 0;            // right ascension of the ascending node, degrees
  double eccentricity = 0;    // pure number
  double argPerigee = 0;      // argument of perigee, degrees
  double meanAnomaly = 0;     // degrees
  double meanMotion = 0;      // revolutions per day
  long revolutionNumber = 0;  // orbit number at epoch
};

}  // namespace elements
