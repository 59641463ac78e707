// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/timebase.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "basic/year.h"

namespace {

using engine::SiderealTable;

struct DateCase {
  float year, month, day;
  float dayOfYear;
};

TEST(DayOfYear, CalendarDatesAndFormulaQuirks) {
  const DateCase cases[] = {
      {90, 1, 1, 1},   {92, 12, 31, 366}, {91, 12, 31, 365}, {92, 3, 1, 61}, {91, 3, 1, 60},
      {91, 2, 29, 60}, {90, 4, 31, 121},  {90, 5, 1, 121},   {0, 3, 1, 61},  {0, 12, 31, 366},
      {1, 3, 1, 60},   {24, 2, 29, 60},   {90, 4, 15, 105},
  };
  for (const DateCase& c : cases)
    EXPECT_EQ(engine::dayOfYear(c.year, c.month, c.day), c.dayOfYear) << c.year << "-" << c.month << "-" << c.day;
}

TEST(DayOfYear, MonthOffsetsOfACommonYear) {
  const float offsets[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  for (int m = 1; m <= 12; ++m)
    EXPECT_EQ(engine::dayOfYear(91, static_cast<float>(m), 1), offsets[m - 1] + 1) << "month " << m;
}

TEST(DayNumber, PredictionStartAndClockInstant) {
  EXPECT_EQ(engine::dayNumberOf(1, 0.0, 0.0f), 1.0);
  EXPECT_NEAR(engine::dayNumberOf(105, 12.0, 30.0f), 105.5208333333, 1e-9);
  EXPECT_NEAR(engine::dayNumberOf(105, 12.0, 30.0, 36.0), 105.5212500000, 1e-9);
  EXPECT_NEAR(engine::dayNumberOf(1, 23.5, 0.0f), 1.9791666667, 1e-9);  // a fraction of an hour
}

struct EpochCase {
  double day;
  float currentYear, epochYear;
  double expected;
};

TEST(ToEpochScale, ShiftsOnlyFromThePrecedingYear) {
  const EpochCase cases[] = {
      {105.5208333333, 90, 89, 470.5208333333},  // 1989 has 365 days
      {105.5208333333, 90, 90, 105.5208333333},
      {10.0, 93, 92, 376.0},  // 1992 has 366
      {1.5, 91, 90, 366.5},   // noon on 1 January of the next year
      {1.5, 0, 99, 366.5},    // across the century
      {1.5, 1, 0, 367.5},     // 2000 is a leap year
      {50.0, 90, 88, 50.0},   // two years back: unchanged
      {50.0, 0, 98, 50.0},
  };
  for (const EpochCase& c : cases)
    EXPECT_NEAR(engine::toEpochScale(c.day, c.currentYear, c.epochYear), c.expected, 1e-9)
        << c.currentYear << " from " << c.epochYear;
}

TEST(SiderealTable, YearTestAcrossTheWholeTable) {
  const struct {
    float year;
    bool passes;
  } cases[] = {
      {88, false}, {89, false},  // 88 has no row
      {90, true},  {95, true},   {99, true}, {0, true},
      {1, true},   {30, true},   {56, true}, {57, false},  // no row after 2056
      {-1, false}, {100, false},
  };
  for (const auto& c : cases) {
    SiderealTable table;
    EXPECT_EQ(engine::checkSiderealYears(table, c.year), c.passes) << c.year;
    EXPECT_EQ(table.years.size(), engine::builtInSiderealRows().size());  // the whole table is read
  }
}

TEST(SiderealTable, HistoricalRowsKeepTheirValues) {
  const auto& rows = engine::builtInSiderealRows();
  ASSERT_GE(rows.size(), 11u);
  EXPECT_EQ(rows.front().year, 89);
  EXPECT_EQ(rows.front().base, 0.2767676850f);
  EXPECT_EQ(rows[1].base, 0.2761045795f);
  EXPECT_EQ(rows[10].year, 99);
  EXPECT_EQ(rows[10].base, 0.2756124486f);
  EXPECT_EQ(rows.back().year, 56);
  EXPECT_EQ(rows.size(), 11u + 57u);
}

TEST(SiderealTable, FormulaReproducesTheHistoricalRows) {
  // The DOS table drifts from the IAU 1982 expression by up to 1.05e-6
  // revolution (0.09 s of sidereal time) at 1999.
  constexpr double kToleranceRev = 1.1e-6;
  for (const auto& row : engine::builtInSiderealRows()) {
    if (row.year < 89) continue;
    EXPECT_NEAR(engine::meanSiderealFractionAt0January(basic::fullYear(row.year)), row.base, kToleranceRev) << row.year;
  }
}

TEST(SiderealTable, FormulaAgreesWithThePublishedJ2000Value) {
  // GMST at 2000 January 1, 0h UT1 is 6h 39m 52.2707s; 0 January is one
  // solar day (236.5554 s of sidereal time less than a sidereal day) earlier.
  constexpr double kSecondsPerDay = 86400.0;
  double jan1 = (6 * 3600 + 39 * 60 + 52.2707) / kSecondsPerDay;
  double jan0 = jan1 - 236.5554 / kSecondsPerDay;
  EXPECT_NEAR(engine::meanSiderealFractionAt0January(2000), jan0, 0.001 / kSecondsPerDay);
  // and the computed rows are that formula in 32 bits
  SiderealTable table;
  ASSERT_TRUE(engine::checkSiderealYears(table, 0));
  EXPECT_EQ(engine::siderealBaseFor(table, 0, -1), static_cast<float>(jan0));
}

TEST(SiderealTable, BaseOfTheLastMatchOrThePreviousOne) {
  SiderealTable table;
  engine::checkSiderealYears(table, 90);
  EXPECT_EQ(engine::siderealBaseFor(table, 90, 0), 0.2761045795f);
  EXPECT_EQ(engine::siderealBaseFor(table, 97, 0), 0.2769386596f);
  EXPECT_EQ(engine::siderealBaseFor(table, 70, 0.125f), 0.125f);  // no row: previous stays
  SiderealTable duplicated{{90, 90}, {0.25f, 0.5f}};
  EXPECT_EQ(engine::siderealBaseFor(duplicated, 90, 0), 0.5f);
  SiderealTable empty;
  EXPECT_EQ(engine::siderealBaseFor(empty, 90, 0.75f), 0.75f);
}

struct CalendarCase {
  float day, epochYear, dayOfMonth;
  const char* month;
};

TEST(DateOfDayNumber, MonthsAndRollOver) {
  const CalendarCase cases[] = {
      {470, 89, 15, "APRIL"},    {60, 92, 29, "FEBRUARY"},  {60, 91, 1, "MARCH"},
      {366, 91, 1, "JANUARY"},   {1, 90, 1, "JANUARY"},     {365, 90, 31, "DECEMBER"},
      {366, 92, 31, "DECEMBER"}, {60, 0, 29, "FEBRUARY"},   {425, 99, 29, "FEBRUARY"},  // 2000 is leap
      {60, 1, 1, "MARCH"},       {790, 90, 29, "FEBRUARY"},                             // 1992 reached by the walk
      {0, 90, 0, "JANUARY"},
  };
  for (const CalendarCase& c : cases) {
    engine::CalendarDate date = engine::dateOfDayNumber(c.day, c.epochYear);
    EXPECT_EQ(date.dayOfMonth, c.dayOfMonth) << c.day << " in " << c.epochYear;
    EXPECT_EQ(date.monthName, c.month) << c.day << " in " << c.epochYear;
  }
}

TEST(DateOfDayNumber, FarDaysGiveTheSameAnswerAsTheWalk) {
  // Day 60 of 1992 seen from 1989, and the same date many cycles later.
  const struct {
    float day, epochYear, dayOfMonth;
    const char* month;
  } cases[] = {
      {1095 + 60, 89, 29, "FEBRUARY"},
      {1095 + 60 + 1461 * 20, 89, 29, "FEBRUARY"},
      {365 + 1461 * 100 + 1, 90, 1, "JANUARY"},
  };
  for (const auto& c : cases) {
    engine::CalendarDate date = engine::dateOfDayNumber(c.day, c.epochYear);
    EXPECT_EQ(date.dayOfMonth, c.dayOfMonth) << c.day;
    EXPECT_EQ(date.monthName, c.month) << c.day;
  }
}

// Days beyond 2^53, where the whole cycles cannot be taken off exactly by
// subtraction (the fuzz target found one that never ended), end too.
TEST(DateOfDayNumber, HugeDaysEnd) {
  for (float day : {1e16f, 1e20f, 3.4e38f, 1.0115893622291078e+37f})
    for (float year : {90.0f, -19950.0f})
      EXPECT_FALSE(engine::dateOfDayNumber(day, year).monthName.empty()) << day << " of " << year;
}

TEST(DateOfDayNumber, NonFiniteDayEndsAtOnce) {
  EXPECT_EQ(engine::dateOfDayNumber(NAN, 90).monthName, "");
  EXPECT_EQ(engine::dateOfDayNumber(INFINITY, 90).monthName, "");
}

}  // namespace
