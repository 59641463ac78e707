// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of element lines 1 and 2 into the working record.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "converter/element_scan.h"

namespace {

using records::ElementRecord;

// A working record whose every field holds a marker value, to see which
// fields a scan changed.
ElementRecord marked() {
  ElementRecord r;
  r.epochYear = -1;
  r.epochDay = -1;
  r.inclination = r.raan = r.eccentricity = r.argPerigee = r.meanAnomaly = -1;
  r.meanMotion = -1;
  r.epochOrbit = -1;
  return r;
}

constexpr double kKept = -1;  // the marker: the field was not changed

struct Line1Case {
  const char* name;
  std::string line;
  double year, day;
};

TEST(ScanElementLine1, EpochYearAndDay) {
  const Line1Case cases[] = {
      {"standard", "1 19216U 88051B   91123.50000000  .00000000  00000-0  00000-0 0  9999\n", 91, 123.5},
      {"tab variant", "1 19216U 88051\t  91123.50000000  .00000000  00000-0  00000-0 0  9999\n", 91, 123.5},
      {"tab as 16th", "1 19216U 88051B\t 91123.50000000\n", 11, 23.5},  // 18 skipped, as usual
      {"real 2018", "1 25544U 98067A   18020.89808844  .00002006  00000-0  37516-4 0  9996\n", 18, 20.89808844},
      {"width 2 year", "1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  4753\n", 0, 179.78495062},
      {"blanks before day", "1 19216U 88051B   91   1.25\n", 91, 1.25},
      {"short line", "1 19216U 88051B\n", kKept, kKept},
      {"year without day", "1 19216U 88051B   91\n", 91, kKept},
      {"letters at the year", "1 19216U 88051B   AB123.5\n", kKept, kKept},
      {"day of 12 characters at most", "1 19216U 88051B   911234567.890123456\n", 91, 1234567.8901},
      {"signed year", "1 19216U 88051B   -5 10.0\n", -5, 10.0},
      {"sign alone", "1 19216U 88051B   - 10.0\n", kKept, kKept},
      {"empty", "", kKept, kKept},
  };
  for (const auto& c : cases) {
    ElementRecord r = marked();
    converter::scanElementLine1(c.line, r);
    EXPECT_EQ(r.epochYear, static_cast<float>(c.year)) << c.name;
    EXPECT_EQ(r.epochDay, c.day) << c.name;
    EXPECT_EQ(r.inclination, -1.0f) << c.name;  // line 1 reads nothing else
  }
}

struct Line2Case {
  const char* name;
  std::string line;
  float incl, raan, eccDigits, argp, ma;
};

TEST(ScanElementLine2, AnglesAndEccentricityDigits) {
  const float k = -1;
  const Line2Case cases[] = {
      {"standard", "2 19216  57.1234 123.4567 0012345 270.1234  10.5678  2.09712345 1234\n", 57.1234f, 123.4567f,
       12345.0f, 270.1234f, 10.5678f},
      {"real 2018", "2 25544  51.6412 350.2536 0003458 358.8372 146.4386 15.54305681 96598\n", 51.6412f, 350.2536f,
       3458.0f, 358.8372f, 146.4386f},
      {"eccentricity 7000000", "2 08195  64.1586 279.0717 7000000 264.7651  20.2257  2.00491383225656\n", 64.1586f,
       279.0717f, 7000000.0f, 264.7651f, 20.2257f},
      {"left-aligned inclination", "2 19216 57.1    123.4567 0012345 270.1234  10.5678\n", 57.1f, 123.4567f, 12345.0f,
       270.1234f, 10.5678f},
      {"unreadable raan stops the line", "2 19216  57.1234 ABC.4567 0012345 270.1234  10.5678\n", 57.1234f, k, k, k, k},
      {"short line", "2 19216  57.1234 123.4\n", 57.1234f, 123.4f, k, k, k},
      {"only the numbers part", "2 19216\n", k, k, k, k, k},
      {"exponent", "2 19216  5.7e+01 123.4567 0012345 270.1234  10.5678\n", 57.0f, 123.4567f, 12345.0f, 270.1234f,
       10.5678f},
      {"exponent without digits", "2 19216  57.1e   123.4567\n", k, k, k, k, k},
      {"dot alone", "2 19216     .    123.4567\n", k, k, k, k, k},
      {"nul ends the line", std::string("2 19216  57.1234 123\0.4567 0012345\n", 36), 57.1234f, 123.0f, k, k, k},
      {"no hex or infinity", "2 19216      inf 123.4567\n", k, k, k, k, k},
  };
  for (const auto& c : cases) {
    ElementRecord r = marked();
    converter::scanElementLine2(c.line, r);
    EXPECT_EQ(r.inclination, c.incl) << c.name;
    EXPECT_EQ(r.raan, c.raan) << c.name;
    EXPECT_EQ(r.eccentricity, c.eccDigits) << c.name;
    EXPECT_EQ(r.argPerigee, c.argp) << c.name;
    EXPECT_EQ(r.meanAnomaly, c.ma) << c.name;
    EXPECT_EQ(r.epochDay, -1.0) << c.name;  // line 2 does not touch line 1's fields
  }
}

struct MotionCase {
  const char* name;
  std::string line;
  double meanMotion;
  float orbit;
};

TEST(ReadMotionAndOrbit, FixedColumnsEachOnItsOwn) {
  const MotionCase cases[] = {
      {"real 2018", "2 25544  51.6412 350.2536 0003458 358.8372 146.4386 15.54305681 96598\n", 15.54305681, 9659.0f},
      {"adjacent revolution number", "2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656\n",
       2.00491383, 22565.0f},
      {"blank revolution number", "2 19216  57.1234 123.4567 0012345 270.1234  10.5678  2.09712345\n", 2.09712345,
       0.0f},
      {"line too short for both", "2 19216  57.1234 123.4567\n", 0.0, 0.0f},
      {"garbage motion, good orbit", "2 19216  57.1234 123.4567 0012345 270.1234  10.5678 XX.XXXXXXXX12345\n", 0.0,
       12345.0f},
      {"motion stops at a letter", "2 19216  57.1234 123.4567 0012345 270.1234  10.5678  2.5X000000 1000\n", 2.5,
       1000.0f},
      {"motion with dangling exponent", "2 19216  57.1234 123.4567 0012345 270.1234  10.5678  2.5e       1000\n", 2.5,
       1000.0f},
  };
  for (const auto& c : cases) {
    ElementRecord r = marked();
    converter::readMotionAndOrbit(c.line, r);
    EXPECT_EQ(r.meanMotion, c.meanMotion) << c.name;
    EXPECT_EQ(r.epochOrbit, c.orbit) << c.name;
  }
}

TEST(ScaleEccentricity, DigitsTimesTenToTheMinusSevenInDouble) {
  struct Case {
    float digits;
    float stored;
  };
  const Case cases[] = {
      {12345.0f, static_cast<float>(12345.0 * 1e-7)},
      {7000000.0f, static_cast<float>(7000000.0 * 1e-7)},
      {0.0f, 0.0f},
  };
  for (const auto& c : cases) {
    ElementRecord r;
    r.eccentricity = c.digits;
    converter::scaleEccentricity(r);
    EXPECT_EQ(r.eccentricity, c.stored) << c.digits;
  }
  EXPECT_EQ(static_cast<float>(12345.0 * 1e-7), 0.0012345f);
  EXPECT_EQ(static_cast<float>(7000000.0 * 1e-7), 0.7f);
}

TEST(LeadingReal, AsAtofReadsIt) {
  struct Case {
    const char* text;
    double value;
  };
  const Case cases[] = {
      {"", 0},       {"   ", 0}, {" 15.5", 15.5}, {"\t-2.25x", -2.25}, {"+.5", 0.5},
      {"1e3", 1000}, {"1e", 1},  {"1e+", 1},      {"abc", 0},          {".", 0},
      {"-", 0},      {"7.", 7},  {"0x10", 0},     {"inf", 0},          {"12345", 12345},
  };
  for (const auto& c : cases) EXPECT_EQ(converter::leadingReal(c.text), c.value) << c.text;
}

}  // namespace
