// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/timebase.h"

#include <array>
#include <cmath>

#include "basic/basic.h"
#include "basic/year.h"

namespace engine {

namespace {

constexpr float kFirstComputedYear = 2000;  // first row made from the IAU 1982 formula
constexpr float kLastComputedYear = 2056;   // end of the two-digit year window

// Historical rows, values as they were built into the DOS program.
constexpr std::array<SiderealRow, 11> kHistoricalRows{{
    {89, 0.2767676850f},
    {90, 0.2761045795f},
    {91, 0.2754414740f},
    {92, 0.2747783685f},
    {93, 0.2768531723f},
    {94, 0.2761900668f},
    {95, 0.2755269613f},
    {96, 0.2748638558f},
    {97, 0.2769386596f},
    {98, 0.2762755541f},
    {99, 0.2756124486f},
}};

// Julian Date of 0h UT on 0 January (31 December of the year before),
// Gregorian calendar (Fliegel and Van Flandern 1968, for 1 January, less 1).
double julianDateOf0January(int year) {
  long y = year + 4799L;  // year + 4800 - 1, month January taken as month 13 of the year before
  long dayNumber = 1 + (153L * 10 + 2) / 5 + 365L * y + y / 4 - y / 100 + y / 400 - 32045;
  return static_cast<double>(dayNumber) - 0.5 - 1.0;
}

// Rows 2000 to 2056: GMST at 0h UT on 0 January from the IAU 1982
// expression of Aoki et al. (1982, A&A 105, 359), rounded to 32 bits. The
// same expression gives the historical rows to within 1.05e-6 revolution.
// Mend: on DOS the table ended with 1999; here rows for 2000-2056 follow the eleven old ones
// (docs/fidelity.md, Years after 1999).
std::vector<SiderealRow> makeRows() {
  std::vector<SiderealRow> rows(kHistoricalRows.begin(), kHistoricalRows.end());
  for (float y = kFirstComputedYear; y <= kLastComputedYear; ++y) {
    float twoDigit = y - kFirstComputedYear;
    rows.push_back({twoDigit, static_cast<float>(meanSiderealFractionAt0January(static_cast<int>(y)))});
  }
  return rows;
}

constexpr std::array<float, 12> kMonthLength{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const std::array<const char*, 12> kMonthName{"JANUARY", "FEBRUARY", "MARCH",     "APRIL",   "MAY",      "JUNE",
                                             "JULY",    "AUGUST",   "SEPTEMBER", "OCTOBER", "NOVEMBER", "DECEMBER"};

// Mend: on DOS February had 29 days in 88, 92 and 96 only; here in every year divisible by 4
// (docs/fidelity.md, Years after 1999).
float monthLength(int month, float year) {
  return month == 1 && basic::divisibleByFour(year) ? 29.0f : kMonthLength[month];
}

}  // namespace

double meanSiderealFractionAt0January(int fourDigitYear) {
  constexpr double kJ2000 = 2451545.0;  // JD of 2000 January 1.5
  constexpr double kDaysPerCentury = 36525.0;
  constexpr double kSecondsPerDay = 86400.0;
  double tu = (julianDateOf0January(fourDigitYear) - kJ2000) / kDaysPerCentury;
  double seconds = 24110.54841 + tu * (8640184.812866 + tu * (0.093104 - tu * 6.2e-6));
  double fraction = seconds / kSecondsPerDay;
  return fraction - std::floor(fraction);
}

const std::vector<SiderealRow>& builtInSiderealRows() {
  static const std::vector<SiderealRow> rows = makeRows();
  return rows;
}

float dayOfYear(float year, float month, float day) {
  // Q is 0 for January and February, 1 from March on.
  double q = basic::basicIntDivide(static_cast<double>(month) + 7.0, 10.0);
  double offset = basic::basicInt(static_cast<double>(30.55f) * month + static_cast<double>(61.1f));
  double result = static_cast<double>(day) + offset - 2.0 * q - 91.0;
  if (month > 2 && basic::divisibleByFour(year)) result += 1.0;
  return static_cast<float>(result);
}

double dayNumberOf(float dayOfYear, double hours, float minutes) {
  return static_cast<double>(dayOfYear) + hours / 24.0 + static_cast<double>(minutes) / 1440.0;
}

double dayNumberOf(float dayOfYear, double hours, double minutes, double seconds) {
  return static_cast<double>(dayOfYear) + hours / 24.0 + minutes / 1440.0 + seconds / 86400.0;
}

bool checkSiderealYears(SiderealTable& table, float currentYear) {
  table.years.clear();
  table.bases.clear();
  bool currentFound = false;
  bool precedingFound = false;
  float preceding = basic::previousYear(currentYear);
  for (const SiderealRow& row : builtInSiderealRows()) {
    table.years.push_back(row.year);
    table.bases.push_back(row.base);
    if (row.year == currentYear) currentFound = true;
    if (row.year == preceding) precedingFound = true;
  }
  return currentFound && precedingFound;
}

float siderealBaseFor(const SiderealTable& table, float epochYear, float previous) {
  float base = previous;
  for (std::size_t i = 0; i < table.years.size() && i < table.bases.size(); ++i)
    if (table.years[i] == epochYear) base = table.bases[i];
  return base;
}

double toEpochScale(double dayNumber, float currentYear, float epochYear) {
  if (epochYear != basic::previousYear(currentYear)) return dayNumber;
  dayNumber += 365.0;
  if (basic::divisibleByFour(epochYear)) dayNumber += 1.0;
  return dayNumber;
}

// Mend: on DOS a damaged day number (NaN, huge) walked for ever; here NaN gives no month and whole
// four-year cycles are skipped (docs/fidelity.md, Damaged day numbers).
CalendarDate dateOfDayNumber(float wholeDay, float epochYear) {
  if (!std::isfinite(wholeDay)) return {wholeDay, ""};
  // Whole four-year cycles of 1461 days are skipped first, so that a day
  // number far from the epoch needs no long walk; the leap rule repeats
  // every four years, so the answer is the same.
  constexpr double kCycleDays = 1461.0;
  double d = wholeDay;
  double year = epochYear;
  if (d > kCycleDays) {
    double cycles = basic::basicInt((d - 1.0) / kCycleDays);
    // fmod is exact, so the day stays 1 to 1461 even where d - cycles 1461
    // would round (above 2^53 days) and leave a day the walk cannot shorten.
    d = std::fmod(d - 1.0, kCycleDays) + 1.0;
    year += 4.0 * std::fmod(cycles, 25.0);  // the leap rule looks at the year modulo 4 only
  }
  float day = static_cast<float>(d);
  float y = static_cast<float>(year);
  for (;;) {
    for (int m = 0; m < 12; ++m) {
      float length = monthLength(m, y);
      day -= length;
      if (day <= 0) return {day + length, kMonthName[m]};
    }
    y += 1;
  }
}

}  // namespace engine
