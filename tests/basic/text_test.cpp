// SPDX-License-Identifier: GPL-3.0-or-later
// UCASE$ and VAL as the programs use them for names and typed numbers.
#include "basic/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

TEST(UpperCase, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(basic::upperCase("ao-7 fuji_1"), "AO-7 FUJI_1");
  // Bytes above 127 (code page 437 letters) and controls stay as they are.
  EXPECT_EQ(basic::upperCase(std::string("\x84\x94z\t", 4)), std::string("\x84\x94Z\t", 4));
}

TEST(Val, ReadsTheLeadingNumberAfterBlanks) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},       {"   ", 0},   {"abc", 0}, {"  12.5xyz", 12.5}, {"-.5", -0.5},
      {"1E3", 1000}, {"1D2", 100}, {"1E", 1},  {"+7", 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(basic::val(c.text), c.value) << '"' << c.text << '"';
  EXPECT_TRUE(std::isinf(basic::val("1E999")));  // the caller raises Overflow
}

}  // namespace
