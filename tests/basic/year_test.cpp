// SPDX-License-Identifier: GPL-3.0-or-later
// The two-digit year and its window, which the time base, the request and
// the tracking date all use.
#include "basic/year.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(Years, WindowOfTwoDigitYears) {
  const struct {
    float twoDigit;
    int full;
    float previous, next;
  } cases[] = {
      {57, 1957, 56, 58}, {89, 1989, 88, 90}, {99, 1999, 98, 0},
      {0, 2000, 99, 1},   {24, 2024, 23, 25}, {56, 2056, 55, 57},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(basic::fullYear(c.twoDigit), c.full);
    EXPECT_EQ(basic::previousYear(c.twoDigit), c.previous);
    EXPECT_EQ(basic::nextYear(c.twoDigit), c.next);
  }
  EXPECT_EQ(basic::fullYear(NAN), 0);  // a damaged record's year
  EXPECT_EQ(basic::fullYear(1e30f), 0);
}

TEST(Years, TwoDigitYearKeepsTheLastTwoDigits) {
  const struct {
    float four, two;
  } cases[] = {{1990, 90}, {1991, 91}, {1999, 99}, {2000, 0}, {2005, 5}, {2024, 24}, {2056, 56}};
  for (const auto& c : cases) EXPECT_EQ(basic::twoDigitYear(c.four), c.two) << c.four;
}

}  // namespace
