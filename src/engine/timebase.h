// SPDX-License-Identifier: GPL-3.0-or-later
// The time scale of the system: day numbers (day of the year plus the
// fraction of the UTC day), the built-in sidereal table, and the year tests.
//
// Two-digit years follow the window of the two-line element format:
// 57-99 are 1957-1999 and 0-56 are 2000-2056.
#pragma once
#include <string>
#include <vector>

namespace engine {

// One row: two-digit year and GMST at 0h UT on 0 January as a fraction of a revolution.
struct SiderealRow {
  float year;
  float base;
};

// The table rows read by checkSiderealYears, for siderealBaseFor.
struct SiderealTable {
  std::vector<float> years;
  std::vector<float> bases;
};

// The rows in table order: 89 to 99 with their historical values, then 0 to
// 56 (2000 to 2056) from the IAU 1982 sidereal time formula.
const std::vector<SiderealRow>& builtInSiderealRows();

// Greenwich mean sidereal time at 0h UT1 on 0 January of a four-digit year,
// as a fraction of a revolution in [0, 1), from the IAU 1982 expression
// (Aoki et al. 1982, A&A 105, 359): GMST = 24110.54841 s + 8640184.812866 s Tu
// + 0.093104 s Tu^2 - 6.2e-6 s Tu^3, Tu in Julian centuries of 36525 days
// from JD 2451545.0. Valid for the Gregorian calendar.
double meanSiderealFractionAt0January(int fourDigitYear);

// dayOfYear: day of the year, 1 January = 1 (a 32-bit whole number).
// Given: two-digit year, month 1-12, day of month (whole numbers).
// Formula: D + INT(30.55 M + 61.1) - 2 Q - 91, plus 1 after February when
// the year is divisible by 4; Q = CINT(M + 7) \ 10 (0 for January and
// February). 30.55 days is near the mean month from March on (306 days in 10), so
// the INT term counts the days before month M; 61.1 and the 2 Q correction
// shift the count to begin at January.
// Validates nothing: 29 February 1991 gives 60, the same day as 1 March.
float dayOfYear(float year, float month, float day);
// Day number of a prediction start: dayOfYear + hours/24 + minutes/1440,
// summed in 64 bits (hours may have a fraction).
double dayNumberOf(float dayOfYear, double hours, float minutes);
// Day number of a clock instant: dayOfYear + h/24 + m/1440 + s/86400.
double dayNumberOf(float dayOfYear, double hours, double minutes, double seconds);

// Reads the whole sidereal table into `table` and answers whether both the
// current two-digit year and the year before it (99 before 0) have a row.
bool checkSiderealYears(SiderealTable& table, float currentYear);
// Base of the last row whose year equals the epoch year; `previous` when no
// row matches (the caller keeps the last base found).
float siderealBaseFor(const SiderealTable& table, float epochYear, float previous);
// A day number of the current year moved onto the scale of the epoch year:
// plus 365 (366 when the epoch year is a leap year) when the epoch lies in the
// year before, unchanged otherwise.
double toEpochScale(double dayNumber, float currentYear, float epochYear);

struct CalendarDate {
  float dayOfMonth;
  std::string monthName;  // "JANUARY" ... "DECEMBER"; empty for a day number that is not finite
};
// Day of month and month of a whole day number on the scale of the epoch
// year; days past the end of the year roll into the following years.
CalendarDate dateOfDayNumber(float wholeDay, float epochYear);

}  // namespace engine
