// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-number conversions of the system's arithmetic, as small named
// helpers so that no formula hides a cast: INT is the floor, CINT rounds to
// the nearest whole number with halves to the even neighbour, and `\`
// divides the two operands after rounding each with CINT.
#pragma once
#include <cmath>

namespace basic {

// INT(x): the largest whole number not above x.
inline double basicInt(double x) { return std::floor(x); }

// CINT(x): nearest whole number, a half to the even one (2.5 -> 2, 3.5 -> 4).
inline double basicCint(double x) { return std::nearbyint(x); }  // default rounding mode: to nearest even

// a \ b: both operands rounded with CINT, then the quotient truncated toward zero.
inline double basicIntDivide(double a, double b) { return std::trunc(basicCint(a) / basicCint(b)); }

// INT(x / 4) = x / 4: the two-digit year test of leap years (0 counts as divisible).
inline bool divisibleByFour(float year) {
  double quarter = static_cast<double>(year) / 4.0;
  return basicInt(quarter) == quarter;
}

}  // namespace basic
