// SPDX-License-Identifier: GPL-3.0-or-later
#include "basic/year.h"

#include <cmath>

#include "basic/basic.h"

namespace basic {

namespace {
constexpr float kWindowPivot = 57;  // 57-99 are 19xx, 0-56 are 20xx
}  // namespace

float twoDigitYear(float fourDigitYear) {
  double hundreds = static_cast<double>(fourDigitYear) / 100.0;
  return static_cast<float>(basicInt((hundreds - basicInt(hundreds)) * 100.0 + 0.1));
}

// Mend: on DOS the year before was the year less one (-1 for 00); here 00 is preceded by 99
// (docs/fidelity.md, Years after 1999).
float previousYear(float twoDigitYear) { return twoDigitYear == 0 ? 99.0f : twoDigitYear - 1.0f; }

float nextYear(float twoDigitYear) { return twoDigitYear == 99 ? 0.0f : twoDigitYear + 1.0f; }

// Mend: on DOS two digits were always 19yy; here 00-56 are 2000-2056, the element format's window
// (docs/fidelity.md, Years after 1999).
int fullYear(float twoDigitYear) {
  constexpr float kLargestYear = 1e6f;  // beyond any calendar use; keeps the conversion defined
  if (!(std::fabs(twoDigitYear) < kLargestYear)) return 0;
  int y = static_cast<int>(basicInt(twoDigitYear));
  return y >= kWindowPivot ? 1900 + y : 2000 + y;
}

}  // namespace basic
