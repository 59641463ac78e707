// The time scale of the system: day numbers (day of the year plus the
// fraction of the UTC day), the built-in sidereal table, and the year tests.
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

const std::vector<SiderealRow>& builtInSiderealRows();

float dayOfYear(float year, float month, float day);  // whole day of the year (32-bit)
// Prediction start: dayOfYear + hours/24 + minutes/1440, summed in 64 bits.
double dayNumberOf(float dayOfYear, double hours, float minutes);
// Clock instant: dayOfYear + h/24 + m/1440 + s/86400.
double dayNumberOf(float dayOfYear, double hours, double minutes, double seconds);

bool checkSiderealYears(SiderealTable& table, float currentYear);
float siderealBaseFor(const SiderealTable& table, float epochYear, float previous);
double toEpochScale(double dayNumber, float currentYear, float epochYear);
float previousYear(float twoDigitYear);  // 0 -> 99
int fullYear(float twoDigitYear);        // 57-99 -> 19xx, 0-56 -> 20xx

struct CalendarDate {
  float dayOfMonth;
  std::string monthName;  // "JANUARY" ... "DECEMBER"
};
CalendarDate dateOfDayNumber(float wholeDay, float epochYear);

}  // namespace engine
