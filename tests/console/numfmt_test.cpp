// SPDX-License-Identifier: GPL-3.0-or-later
// BASIC number output: free format, masks, zones and TAB, as tables.
#include "console/numfmt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "platform/error.h"

namespace {

using console::BasicNumber;
using console::dbl;
using console::single;

struct FreeCase {
  BasicNumber n;
  const char* want;
};

std::string show(BasicNumber n) { return std::to_string(n.value) + (n.isDouble ? " (double)" : " (single)"); }

TEST(FreeFormat, SinglesAtSevenDigits) {
  const std::vector<FreeCase> cases = {
      {single(0), " 0 "},
      {single(-0.0f), " 0 "},
      {single(1), " 1 "},
      {single(-1), "-1 "},
      {single(0.5f), " .5 "},
      {single(-0.25f), "-.25 "},
      {single(0.1f), " .1 "},  // not the widened .1000000014901161
      {single(1.0f / 3.0f), " .3333333 "},
      {single(2.0f / 3.0f), " .6666667 "},
      {single(123.456f), " 123.456 "},
      {single(2.04f), " 2.04 "},
      {single(105), " 105 "},
      {single(90), " 90 "},
      {single(-45.67f), "-45.67 "},
      {single(1234567), " 1234567 "},
      {single(9999999), " 9999999 "},
      {single(1234567.4f), " 1234567 "},
      // More than 7 digit positions left of the point: exponent form.
      {single(10000000), " 1E+07 "},
      {single(12345678), " 1.234568E+07 "},
      {single(-1.5e10f), "-1.5E+10 "},
      {single(3.4e38f), " 3.4E+38 "},
      // Small values stay fixed while 7 positions after the point hold them.
      {single(0.01f), " .01 "},
      {single(0.001f), " .001 "},
      {single(0.0001234f), " .0001234 "},
      {single(1e-7f), " .0000001 "},
      {single(0.00012345f), " 1.2345E-04 "},
      {single(1.234568e-5f), " 1.234568E-05 "},
      {single(1e-8f), " 1E-08 "},
      {single(-2.5e-20f), "-2.5E-20 "},
  };
  for (const FreeCase& c : cases) EXPECT_EQ(console::formatFree(c.n), c.want) << show(c.n);
}

TEST(FreeFormat, DoublesAtSixteenDigits) {
  const std::vector<FreeCase> cases = {
      {dbl(0), " 0 "},
      {dbl(0.1), " .1 "},
      {dbl(1990), " 1990 "},
      {dbl(-0.75), "-.75 "},
      {dbl(105.0 + 750.0 / 1440.0), " 105.5208333333333 "},
      {dbl(static_cast<double>(2.04f)), " 2.039999961853027 "},  // a single widened
      {dbl(1.0 / 3.0), " .3333333333333333 "},
      {dbl(1234567890123456.0), " 1234567890123456 "},
      {dbl(1e16), " 1D+16 "},
      {dbl(1e-16), " .0000000000000001 "},
      {dbl(1e-17), " 1D-17 "},
      {dbl(-1e300), "-1D+300 "},
      {dbl(14.29876543212345), " 14.29876543212345 "},
  };
  for (const FreeCase& c : cases) EXPECT_EQ(console::formatFree(c.n), c.want) << show(c.n);
}

TEST(FreeFormat, NonFiniteValuesAreWrittenReadably) {
  EXPECT_EQ(console::formatFree(dbl(1.0 / 0.0)), " Inf ");
  EXPECT_EQ(console::formatFree(dbl(-1.0 / 0.0)), "-Inf ");
  EXPECT_EQ(console::formatFree(single(std::numeric_limits<float>::infinity())), " Inf ");
}

struct MaskCase {
  const char* mask;
  BasicNumber n;
  const char* want;
};

void expectMasks(const std::vector<MaskCase>& cases) {
  for (const MaskCase& c : cases)
    EXPECT_EQ(console::formatUsing(c.mask, {c.n}), c.want) << c.mask << " with " << show(c.n);
}

TEST(Mask, DigitsPointAndRounding) {
  expectMasks({
      {"###.##", single(7.5f), "  7.50"},
      {"###.##", single(-100), "%-100.00"},
      {"###.##", single(0), "  0.00"},
      {"###.##", single(0.5f), "  0.50"},
      {"###.##", single(-0.5f), " -0.50"},
      {"###.##", single(999.994f), "999.99"},
      {"###.##", single(999.995f), "%1000.00"},  // rounds up out of the field
      {"###.##", single(123.4f), "123.40"},
      {"###.##", single(-12.345f), "-12.35"},  // half away from zero
      {"#.##", single(2.675f), "2.68"},        // on the 7-digit form, as BASIC
      {"#.##", dbl(2.675), "2.68"},
      {"#.##", single(-0.5f), "-.50"},  // no room for the 0
      {"#.##", single(0.5f), "0.50"},
      {".##", single(0.999f), "%1.00"},
      {".##", single(-0.5f), "%-0.50"},
      {".#######", single(0.0012345f), ".0012345"},
      {".#######", single(0), ".0000000"},
      {".#######", single(0.7234567f), ".7234567"},
      {"###", single(0), "  0"},
      {"###", single(-0.4f), " -0"},  // the sign is the value's
      {"###", single(359.6f), "360"},
      {"###", single(-2.4f), " -2"},
      {"###", single(2.5f), "  3"},
      {"###", single(-2.5f), " -3"},
      {"###", single(0.5f), "  1"},
      {"###.", single(5), "  5."},
      {"#####", single(10000), "10000"},
      {"#####", single(-10000), "%-10000"},
      {"##", single(1e10f), "%10000000000"},
      {"###.##", dbl(1.0 / 0.0), "%Inf"},
  });
}

TEST(Mask, PlusField) {
  expectMasks({
      {"+##.##", single(45.123f), "+45.12"},
      {"+##.##", single(-5.25f), " -5.25"},
      {"+##.##", single(0), " +0.00"},
      {"+##.##", single(0.25f), " +0.25"},
      {"+##.##", single(-90), "-90.00"},
      {"+##.##", single(100), "%+100.00"},
      {"+.##", single(0.5f), "+.50"},
  });
}

TEST(Mask, LiteralTextAroundFields) {
  expectMasks({
      {"x+y=##", single(1), "x+y= 1"},  // a "+" not in front of a field is text
      {"HEIGHT above sealevel      :  #####", dbl(987.6), "HEIGHT above sealevel      :    988"},
      {"HEIGHT above sealevel      :  #####", dbl(123456), "HEIGHT above sealevel      :  %123456"},
      {"WESTERN LONGITUDE (dgrs)   : ###.##", single(350.25f), "WESTERN LONGITUDE (dgrs)   : 350.25"},
      {"LATITUDE (dgrs)            : +##.##", single(48.5f), "LATITUDE (dgrs)            : +48.50"},
      {"LATITUDE (dgrs)            : +##.##", single(-33.875f), "LATITUDE (dgrs)            : -33.88"},
      {"START CALCULATION AT DAY  ###.#######", dbl(105.5), "START CALCULATION AT DAY  105.5000000"},
      {"  NOW CALCULATING AT DAY  ###.#######", dbl(105.0 + 1.0 / 3.0), "  NOW CALCULATING AT DAY  105.3333333"},
  });
}

TEST(Mask, ElementScreenFields) {
  expectMasks({
      {"###.########", dbl(105.52083333), "105.52083333"},
      {"###.########", dbl(5.5), "  5.50000000"},
      {"###.########", dbl(14.29876543212345), " 14.29876543"},
      {"###.####", single(98.7654f), " 98.7654"},
      {"###.####", single(0.00004f), "  0.0000"},
      {".#######", single(0.0011234f), ".0011234"},
      {"######", single(12345), " 12345"},
      {"######", single(0), "     0"},
      {"###.###", single(145.825f), "145.825"},
      {"###.###", single(435.0796f), "435.080"},
  });
}

struct RowCase {
  const char* mask;
  std::vector<float> values;
  const char* want;
};

TEST(Mask, SeveralValuesTakeTheFieldsInTurn) {
  const std::vector<RowCase> cases = {
      // prediction row: azimuth, elevation, Doppler
      {"   ###   ###  #####", {123.4f, 12.6f, -2345}, "   123    13  -2345"},
      {"   ###   ###  #####", {0.2f, -0.4f, 10000}, "     0    -0  10000"},
      {"   ###   ###  #####", {359.6f, 45, -10000}, "   360    45  %-10000"},
      // prediction row: range, height, latitude, west longitude, phase
      {"    #####    #####  ###.#  ###.#  ###",
       {1234.5f, 800.2f, -45.67f, 123.45f, 200},
       "     1235      800  -45.7  123.5  200"},
      // tracking table row
      {"###   ###  #####    #####  ###.#   ###.#    ######    ###",
       {10, 5, 2000, 800, 51.6f, 300.25f, 12345, 128},
       " 10     5   2000      800   51.6   300.3     12345    128"},
      // more values than fields: the mask starts again
      {"##", {1, 2, 3}, " 1 2 3"},
      {"[##]", {1, 22}, "[ 1][22]"},
      // fewer values: the text up to the next field is still written
      {"## and ##", {5}, " 5 and "},
      {"x=##", {}, "x="},
  };
  for (const RowCase& c : cases) {
    std::string got;
    switch (c.values.size()) {
      case 0: got = console::formatUsing(c.mask, {}); break;
      case 1: got = console::formatUsing(c.mask, {single(c.values[0])}); break;
      case 2: got = console::formatUsing(c.mask, {single(c.values[0]), single(c.values[1])}); break;
      case 3:
        got = console::formatUsing(c.mask, {single(c.values[0]), single(c.values[1]), single(c.values[2])});
        break;
      case 5:
        got = console::formatUsing(c.mask, {single(c.values[0]), single(c.values[1]), single(c.values[2]),
                                            single(c.values[3]), single(c.values[4])});
        break;
      case 8:
        got = console::formatUsing(
            c.mask, {single(c.values[0]), single(c.values[1]), single(c.values[2]), single(c.values[3]),
                     single(c.values[4]), single(c.values[5]), single(c.values[6]), single(c.values[7])});
        break;
      default: FAIL() << "no row of " << c.values.size() << " values";
    }
    EXPECT_EQ(got, c.want) << c.mask;
  }
}

TEST(Mask, FromToRowWithTwoDoubles) {
  EXPECT_EQ(console::formatUsing("   from ###.#######  to ###.#######",
                                 {dbl(105.0 + 750.0 / 1440.0), dbl(106.0 + 750.0 / 1440.0)}),
            "   from 105.5208333  to 106.5208333");
}

TEST(Mask, AValueForAMaskWithoutFieldIsAnIllegalFunctionCall) {
  try {
    console::formatUsing("no field here", {single(1)});
    FAIL() << "no error raised";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code, platform::kIllegalFunctionCall);
  }
}

TEST(Zones, PrintZonesAndTab) {
  struct ZoneCase {
    int col, blanks;
  };
  for (const ZoneCase& c : std::vector<ZoneCase>{{1, 14}, {5, 10}, {14, 1}, {15, 14}, {71, 14}})
    EXPECT_EQ(console::blanksToNextZone(c.col), c.blanks) << "from column " << c.col;

  struct TabCase {
    int col, target, blanks;
  };
  for (const TabCase& c : std::vector<TabCase>{{5, 20, 15}, {20, 20, 0}, {21, 20, -1}, {1, 0, 0}})
    EXPECT_EQ(console::blanksToTab(c.col, c.target), c.blanks) << "TAB(" << c.target << ") from column " << c.col;
}

// The digits printf's "%.*e" gives for the exact binary value: the form the
// report digits were first taken from.
console::SignificantDigits printfDigits(BasicNumber n) {
  console::SignificantDigits d;
  const double v = n.isDouble ? n.value : static_cast<double>(static_cast<float>(n.value));
  if (v == 0) return d;
  d.negative = v < 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", n.isDouble ? 15 : 6, std::fabs(v));
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  d.exponent = std::atoi(p + 1) + 1;
  return d;
}

bool sameDigits(const console::SignificantDigits& a, const console::SignificantDigits& b) {
  return a.negative == b.negative && a.count == b.count && a.exponent == b.exponent &&
         std::string_view(a.digits, a.count) == std::string_view(b.digits, b.count);
}

// Values of the report's own kind (angles, km, Hz, day numbers with a few
// decimals, where halves are decided), and random bit patterns of every size.
BasicNumber valueNumber(std::mt19937_64& rng, bool isDouble, int kind) {
  std::uniform_real_distribution<double> magnitude(-1e6, 1e6);
  switch (kind) {
    case 0: {  // a decimal of a few places, near a rounding half
      const double places = std::pow(10.0, static_cast<int>(rng() % 8));
      const double v = std::round(magnitude(rng) * places) / places + 0.5 / (places * 10);
      return isDouble ? dbl(v) : single(static_cast<float>(v));
    }
    case 1: return isDouble ? dbl(magnitude(rng)) : single(static_cast<float>(magnitude(rng)));
    default: {  // any finite bit pattern
      if (isDouble) {
        double v;
        do v = std::bit_cast<double>(static_cast<std::uint64_t>(rng()));
        while (!std::isfinite(v));
        return dbl(v);
      }
      float v;
      do v = std::bit_cast<float>(static_cast<std::uint32_t>(rng()));
      while (!std::isfinite(v));
      return single(v);
    }
  }
}

// The digits come from to_chars; they must be printf's for every value. 4
// million values of each width by default; VELLOR_DIGIT_VALUES sets another count.
TEST(Digits, ToCharsGivesPrintfDigitsForMillionsOfValues) {
  long count = 4'000'000;
  if (const char* n = std::getenv("VELLOR_DIGIT_VALUES")) count = std::atol(n);
  std::mt19937_64 rng(20261221);
  for (bool isDouble : {false, true}) {
    long mismatches = 0;
    for (long i = 0; i < count; ++i) {
      const BasicNumber n = valueNumber(rng, isDouble, static_cast<int>(i % 3));
      if (!sameDigits(console::significantDigitsOf(n), printfDigits(n)) && ++mismatches <= 5)
        ADD_FAILURE() << std::hexfloat << n.value << (isDouble ? " (double)" : " (single)");
    }
    EXPECT_EQ(mismatches, 0) << (isDouble ? "doubles" : "singles");
  }
}

// Every float from 1 up to 2 (all 2^23 of them) and their neighbourhood of
// halves: the single's 7 digits, where most report values are decided.
TEST(Digits, EveryFloatOfOneBinade) {
  long mismatches = 0;
  for (float v = 1.0f; v < 2.0f; v = std::nextafter(v, 3.0f)) {
    const BasicNumber n = single(v);
    if (!sameDigits(console::significantDigitsOf(n), printfDigits(n)) && ++mismatches <= 5)
      ADD_FAILURE() << std::hexfloat << v;
  }
  EXPECT_EQ(mismatches, 0);
}

}  // namespace
