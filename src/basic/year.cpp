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

float previousYear(float twoDigitYear) { return twoDigitYear == 0 ? 99.0f : twoDigitYear - 1.0f; }

float nextYear(float twoDigitYear) { return twoDigitYear == 99 ? 0.0f : twoDigitYear + 1.0f; }

int fullYear(float twoDigitYear) {
  constexpr float kLargestYear = 1e6f;  // beyond any calendar use; keeps the conversion defined
  if (!(std::fabs(twoDigitYear) < kLargestYear)) return 0;
  int y = static_cast<int>(basicInt(twoDigitYear));
  return y >= kWindowPivot ? 1900 + y : 2000 + y;
}

}  // namespace basic
