// SPDX-License-Identifier: GPL-3.0-or-later
// The TLE layout: Alpha-5 catalogue numbers, the checksum, and element lines
// written from a set that read back as the same set and the same record.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "elements/readers.h"
#include "elements/tle.h"

namespace {

using elements::alpha5;
using elements::fromAlpha5;

TEST(Alpha5, NumbersAndTheirFiveCharacters) {
  struct {
    long number;
    const char* field;
  } table[] = {{5, "00005"},      {99999, "99999"},  {100000, "A0000"},
               {179999, "H9999"}, {180000, "J0000"},  // I is skipped
               {229999, "N9999"}, {230000, "P0000"},  // O is skipped
               {270123, "T0123"}, {339999, "Z9999"}};
  for (const auto& row : table) {
    SCOPED_TRACE(row.field);
    EXPECT_EQ(alpha5(row.number), row.field);
    EXPECT_EQ(fromAlpha5(row.field), row.number);
  }
  EXPECT_EQ(alpha5(340000), "00000");  // beyond Alpha-5: the layout has no room
  // Leading blanks are accepted as padding, but a blank after a letter, as in "A 000" below, is
  // not.
  EXPECT_EQ(fromAlpha5("    5"), 5);
  EXPECT_EQ(fromAlpha5("I0000"), std::nullopt);
  EXPECT_EQ(fromAlpha5("O0000"), std::nullopt);
  EXPECT_EQ(fromAlpha5("A 000"), std::nullopt);
}

TEST(TleChecksum, DigitsAndMinusSignsModuloTen) {
  // The digits add up to 131 and the two minus signs count 1 each: 133 modulo 10 is 3. The line is
  // given without its own checksum digit.
  EXPECT_EQ(elements::tleChecksum("1 00005U 58002B   00179.78495062  .00000023  00000-0  28098-4 0  475"), 3);
  EXPECT_EQ(elements::tleChecksum("2 00005  34.2682 348.7242 1859667 331.7664  19.3264 10.8241915741366"), 7);
  EXPECT_EQ(elements::tleChecksum("1 A-B-C"), 3);  // 1 + two minus signs; letters count nothing
}

// The parameters are the fields the tests vary; the rest is fixed. The node at 0.0001 and the
// perigee at 359.9999 are the values next to the ends of the circle that four decimals can still
// show.
elements::ElementSet setOf(long number, double epochDay, double ndot, double nddot, double bstar, double ecc,
                           double meanMotion, long revolutions) {
  elements::ElementSet s;
  s.name = "SAT";
  s.catalogueNumber = number;
  s.internationalDesignator = "26001A";
  s.epochYear = 2026;
  s.epochDay = epochDay;
  s.meanMotionDot = ndot;
  s.meanMotionDdot = nddot;
  s.bstar = bstar;
  s.elementSetNumber = 999;
  s.inclination = 98.7654;
  s.raan = 0.0001;
  s.eccentricity = ecc;
  s.argPerigee = 359.9999;
  s.meanAnomaly = 180;
  s.meanMotion = meanMotion;
  s.revolutionNumber = revolutions;
  return s;
}

// Written, then read back: every field within the precision of its columns.
TEST(FormatTleLines, ReadBackAsTheSameSet) {
  elements::ElementSet table[] = {
      setOf(1, 1.0, 0, 0, 0, 0, 1.00271, 0),
      setOf(25544, 354.51782528, 0.00016717, 0, 0.00030571, 0.0006703, 15.50377579, 49000),
      setOf(123456, 365.99999999, -0.00000016, 1.2345e-6, -0.22483e-4, 0.9999999, 0.5, 99999),
      setOf(339999, 12.5, 0.99999999, -9.9999e-9, 0.99999, 0.0000001, 16.9, 123456),  // revolutions wrap at 100000
  };
  for (const elements::ElementSet& s : table) {
    SCOPED_TRACE(s.catalogueNumber);
    auto lines = elements::formatTleLines(s);
    ASSERT_EQ(lines[0].size(), 69u);
    ASSERT_EQ(lines[1].size(), 69u);
    elements::TleRead back = elements::readTle({lines[0], lines[1], "SAT"}, true);
    ASSERT_TRUE(back.set) << back.why << "\n" << lines[0] << "\n" << lines[1];
    const elements::ElementSet& b = *back.set;
    EXPECT_EQ(b.catalogueNumber, s.catalogueNumber);
    EXPECT_EQ(b.epochYear, s.epochYear);
    // The tolerances are half a unit of the last digit written: 0.5e-8 for eight decimals, 0.5e-7
    // for the seven digits of the eccentricity and 0.5e-4 for angles.
    EXPECT_NEAR(b.epochDay, s.epochDay, 0.5e-8);
    EXPECT_NEAR(b.meanMotionDot, s.meanMotionDot, 0.5e-8);
    // This field keeps five significant digits and an exponent, so the tolerance grows with the
    // value. For 0 it is 0, and the value must come back exactly.
    EXPECT_NEAR(b.meanMotionDdot, s.meanMotionDdot, std::fabs(s.meanMotionDdot) * 1e-4);
    EXPECT_NEAR(b.bstar, s.bstar, std::fabs(s.bstar) * 1e-4);
    EXPECT_NEAR(b.eccentricity, s.eccentricity, 0.5e-7);
    EXPECT_NEAR(b.inclination, s.inclination, 0.5e-4);
    EXPECT_NEAR(b.raan, s.raan, 0.5e-4);
    EXPECT_NEAR(b.argPerigee, s.argPerigee, 0.5e-4);
    EXPECT_NEAR(b.meanMotion, s.meanMotion, 0.5e-8);
    // Five columns hold the revolution number, so 123456 comes back as 23456.
    EXPECT_EQ(b.revolutionNumber, s.revolutionNumber % 100000);
    EXPECT_EQ(b.elementSetNumber, 999);
    EXPECT_EQ(b.internationalDesignator, "26001A");
  }
}

// `line` with columns `first`..`last` (from 1) replaced by `field` and the
// checksum made good again.
std::string withField(std::string line, std::size_t first, const std::string& field) {
  line.replace(first - 1, field.size(), field);
  line.resize(68);
  return line + static_cast<char>('0' + elements::tleChecksum(line));
}

// A number that is not finite, or that the layout's columns could never
// give back, refuses the entry with its line, however good the checksum.
TEST(ReadTle, NumbersOutOfRangeRefuseTheEntry) {
  const std::string l1 = "1 25544U 98067A   26354.51782528  .00016717  00000-0  30571-3 0  9999";
  const std::string l2 = "2 25544  51.6416 247.4627 0006703 130.5360 325.0288 15.50377579490001";
  // Limits are tried from both sides: "10000+10" is 0.1e10, or 1e9, and is refused, while
  // "-99999+9" is -0.99999e9 and is read. A perigee of 360.0000 has to be read because an angle
  // such as 359.99996 is rounded to it when written with four decimals.
  struct Case {
    const char* what;
    int line;  // 1 or 2: where the field is
    std::size_t column;
    std::string field;
    std::string why;  // empty: read
  } cases[] = {
      {"B* with a long exponent reads as infinity", 1, 54, "1+999999", "drag term out of range"},
      {"B* of 1e9", 1, 54, "10000+10", "drag term out of range"},
      {"mean motion ddot of 1e10", 1, 45, "    1+11", "drag term out of range"},
      {"mean motion dot of 1 or more", 1, 34, "9999999999", "drag term out of range"},
      {"a tiny B* is 0, as the layout writes it", 1, 54, " 12345-99", ""},
      {"B* as large as the layout writes it", 1, 54, "-99999+9", ""},
      {"epoch day 0", 1, 21, "000.51782528", "epoch day out of range"},
      {"epoch day 400", 1, 21, "400.51782528", "epoch day out of range"},
      {"inclination above 180", 2, 9, "180.0001", "inclination out of range"},
      {"negative node", 2, 18, "-47.4627", "right ascension of the node out of range"},
      {"perigee 360 is still in", 2, 35, "360.0000", ""},
      {"mean anomaly beyond 360", 2, 44, "725.0288", "mean anomaly out of range"},
      {"mean motion 0", 2, 53, " 0.00000000", "mean motion out of range"},
      {"negative mean motion", 2, 53, "-15.5037757", "mean motion out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string a = c.line == 1 ? withField(l1, c.column, c.field) : l1;
    std::string b = c.line == 2 ? withField(l2, c.column, c.field) : l2;
    elements::TleRead r = elements::readTle({a, b, "ISS"}, true);
    EXPECT_EQ(r.why, c.why) << a << "\n" << b;
    EXPECT_EQ(r.set.has_value(), c.why.empty());
    if (!c.why.empty()) {
      EXPECT_EQ(r.faultyLine, c.line);
    }
  }
}

// The lines as printf writes them, field by field: what formatTleLines
// gives, in every column, for any values (also those outside the layout).
std::string printfed(const char* format, double v) {
  char buf[512];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}
// Pads on the left, and a text that is too long loses its front: "1234.5678" in 8 columns becomes
// "234.5678". Values outside the layout thus keep their last digits and never shift the columns
// after them.
std::string fitted(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s.substr(s.size() - width);
}
std::array<std::string, 2> printfLines(const elements::ElementSet& s) {
  // The sign is handled apart from the digits, because the layout drops the zero before the point:
  // -0.00000016 becomes "-.00000016". A negative value that rounds to zero gets a blank instead of
  // a minus sign.
  std::string digits = printfed("%.8f", std::fabs(s.meanMotionDot));
  if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
  std::string ndot = fitted((s.meanMotionDot < 0 && digits != ".00000000" ? "-" : " ") + digits, 10);
  // Takes the field from formatTleLines itself, by writing the value as the B* of an otherwise
  // default set and cutting out columns 54 to 61. The comparison therefore says nothing about how
  // exponent fields are written.
  auto expo = [](double v) {  // the exponent field has its own tests
    return elements::formatTleLines([&] {
             elements::ElementSet t;
             t.bstar = v;
             return t;
           }())[0]
        .substr(53, 8);
  };
  std::string designator = s.internationalDesignator.substr(0, 8);
  designator.resize(8, ' ');
  // The year is reduced twice because % keeps the sign of a negative number; 1957 gives 57. The
  // day is padded with zeros and not blanks, so 12.5 is written 012.50000000.
  std::string line1 = "1 " + elements::alpha5(s.catalogueNumber) + s.classification + " " + designator + " " +
                      printfed("%02.0f", ((s.epochYear % 100) + 100) % 100) +
                      fitted(printfed("%012.8f", s.epochDay), 12) + " " + ndot + " " + expo(s.meanMotionDdot) + " " +
                      expo(s.bstar) + " 0 " + fitted(std::to_string(s.elementSetNumber % 10000), 4);
  // The eccentricity is scaled to a whole number and padded with zeros, so 0.0006703 becomes
  // 0006703 with the point implied.
  std::string line2 = "2 " + elements::alpha5(s.catalogueNumber) + " " + fitted(printfed("%8.4f", s.inclination), 8) +
                      " " + fitted(printfed("%8.4f", s.raan), 8) + " " +
                      printfed("%07.0f", static_cast<double>(std::lround(s.eccentricity * 1e7))) + " " +
                      fitted(printfed("%8.4f", s.argPerigee), 8) + " " + fitted(printfed("%8.4f", s.meanAnomaly), 8) +
                      " " + fitted(printfed("%11.8f", s.meanMotion), 11) +
                      fitted(std::to_string(s.revolutionNumber % 100000), 5);
  line1.resize(68, ' ');
  line2.resize(68, ' ');
  return {line1 + static_cast<char>('0' + elements::tleChecksum(line1)),
          line2 + static_cast<char>('0' + elements::tleChecksum(line2))};
}

TEST(FormatTleLines, EveryColumnAsPrintfWritesIt) {
  // A fixed seed makes a failure repeatable with the same build, and the trace of i below tells
  // which round it was.
  std::mt19937_64 random(2027);
  auto any = [&](double low, double high) { return std::uniform_real_distribution<double>(low, high)(random); };
  for (int i = 0; i < 20000; ++i) {
    // Values within the layout, on the edges of rounding, and far outside it.
    double scale = i % 10 == 0 ? 1e6 : 1;
    // Numbers run up to 259988, so later rounds reach the letters of Alpha-5, and revolutions up
    // to 139993, past the wrap at 100000. The order in which these arguments draw their random
    // values is unspecified, but both writers get the same finished set.
    elements::ElementSet s = setOf(1 + i * 13, any(1, 367) * scale, any(-1, 1) * scale, any(-1e-5, 1e-5), 0,
                                   any(0, 0.9999999), any(0, 100) * scale, i * 7);
    s.inclination = i % 7 == 0 ? std::round(any(0, 180) * 1e4) / 1e4 + 0.00005 : any(-200, 200) * scale;
    // Negative zero is printed by printf with its sign, as -0.0000, and formatTleLines has to
    // match even that.
    s.raan = i % 3 == 0 ? -0.0 : any(0, 360);
    s.argPerigee = i % 5 == 0 ? 359.99995 : any(-360, 360) * scale;
    s.meanAnomaly = any(0, 360);
    if (i % 11 == 0) {  // halfway between two last digits, as near as a double gets
      s.meanMotionDot = std::round(any(-1, 1) * 1e8) / 1e8 + 0.5e-8;
      s.epochDay = std::round(any(1, 367) * 1e8) / 1e8 + 0.5e-8;
      s.meanMotion = std::round(any(0, 100) * 1e8) / 1e8 - 0.5e-8;
      s.meanAnomaly = static_cast<double>(i % 360) + 0.00005;
    }
    s.epochYear = 1957 + i % 100;
    SCOPED_TRACE(i);
    ASSERT_EQ(elements::formatTleLines(s), printfLines(s));
  }
}

// 400000 is above 339999, the last number Alpha-5 can hold. Both lines must show the same 00000,
// so that the pair still agrees on its number.
TEST(FormatTleLines, ACatalogueNumberBeyondAlpha5IsWrittenAsZeros) {
  auto lines = elements::formatTleLines(setOf(400000, 100, 0, 0, 0, 0.001, 15, 1));
  EXPECT_EQ(lines[0].substr(0, 8), "1 00000U");
  EXPECT_EQ(lines[1].substr(0, 8), "2 00000 ");
}

// The catalogue record of a set is what elconv makes of its lines: the
// name cut to 9 characters with blanks as "_", the two-digit year.
TEST(ToCatalogueRecord, TheRecordElconvWritesForTheSet) {
  elements::ElementSet s = setOf(25544, 354.51782528, 0.00016717, 0, 0.00030571, 0.0006703, 15.50377579, 49000);
  s.name = "ISS (ZARYA)";
  records::ElementRecord r = elements::toCatalogueRecord(s);
  // The first 9 characters are "ISS (ZARY"; the blank becomes "_", and one blank fills the field
  // up to 10.
  EXPECT_EQ(r.name, "ISS_(ZARY ");
  EXPECT_EQ(r.epochYear, 26.0f);
  EXPECT_DOUBLE_EQ(r.epochDay, 354.51782528);
  EXPECT_EQ(r.inclination, 98.7654f);
  // The expected value takes the route of the seven digits in the column: 6703 as a float, scaled
  // in double, then narrowed. Writing 0.0006703f directly could differ in the last bit, and this
  // comparison is exact.
  EXPECT_EQ(r.eccentricity, static_cast<float>(static_cast<double>(6703.0f) * 1e-7));
  EXPECT_DOUBLE_EQ(r.meanMotion, 15.50377579);
  EXPECT_EQ(r.epochOrbit, 49000.0f);
  EXPECT_EQ(r.beaconFreq, 0.0f);
}

}  // namespace
