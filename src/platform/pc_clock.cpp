// SPDX-License-Identifier: GPL-3.0-or-later
// The PC clock services of the Pc: DATE$ and TIME$, read and set; setting
// moves only the program's offset from the host's UTC.
#include "platform/pc.h"

#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {
namespace {

constexpr int kFirstDosYear = 1980;  // the DOS clock holds 1980-2099
constexpr int kLastDosYear = 2099;

int daysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

// Splits "12-05-90" at '-' or '/' (or ':' for times) into its digit fields;
// nullopt when a field is empty, too long or holds a non-digit.
std::optional<std::vector<int>> digitFields(std::string_view text, std::string_view separators, std::size_t maxDigits) {
  std::vector<int> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find_first_of(separators, start);
    const std::string_view field = text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    if (field.empty() || field.size() > maxDigits) return std::nullopt;
    int value = 0;
    for (char c : field) {
      if (c < '0' || c > '9') return std::nullopt;
      value = value * 10 + (c - '0');
    }
    fields.push_back(value);
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return fields;
}

std::int64_t hostUtcMs(const Pc& pc) { return pc.host.utcNowMs ? pc.host.utcNowMs() : systemUnixMs(); }

std::string twoDigitField(int v) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d", v % 100);
  return buf;
}

// Mend: on DOS setting the date and time set the PC's clock; here only the program's offset to the
// system's UTC moves, for this run (docs/fidelity.md, Clock).
void setPcClockTo(Pc& pc, const CivilTime& t) { pc.clock.offsetMs = unixMsFromCivil(t) - hostUtcMs(pc); }

}  // namespace

CivilTime pcClockNow(const Pc& pc) { return civilFromUnixMs(hostUtcMs(pc) + pc.clock.offsetMs); }

// DATE$ = "mm-dd-yy" (19yy) or "mm-dd-yyyy", '-' or '/' between the fields,
// one or two digits for month and day, as DOS accepts them. The time of day
// is kept. Years outside the DOS clock's 1980-2099 are refused.
bool setPcDate(Pc& pc, std::string_view mmddyy) {
  const std::optional<std::vector<int>> f = digitFields(mmddyy, "-/", 4);
  if (!f || f->size() != 3) return false;
  const std::size_t yearDigits = mmddyy.size() - mmddyy.find_last_of("-/") - 1;
  if (yearDigits != 2 && yearDigits != 4) return false;
  if (mmddyy.find_first_of("-/") > 2 || mmddyy.find_last_of("-/") - mmddyy.find_first_of("-/") > 3)
    return false;  // month and day have at most two digits
  const int month = (*f)[0], day = (*f)[1];
  const int year = yearDigits == 2 ? 1900 + (*f)[2] : (*f)[2];
  if (year < kFirstDosYear || year > kLastDosYear || month < 1 || month > 12 || day < 1 ||
      day > daysInMonth(year, month))
    return false;
  CivilTime t = pcClockNow(pc);
  t.year = year;
  t.month = month;
  t.day = day;
  setPcClockTo(pc, t);
  return true;
}

// TIME$ = "hh", "hh:mm" or "hh:mm:ss" (missing parts are 0); the date is
// kept and the hundredths start again from 0.
bool setPcTime(Pc& pc, std::string_view hhmmss) {
  const std::optional<std::vector<int>> f = digitFields(hhmmss, ":", 2);
  if (!f || f->empty() || f->size() > 3) return false;
  const int hour = (*f)[0];
  const int minute = f->size() > 1 ? (*f)[1] : 0;
  const int second = f->size() > 2 ? (*f)[2] : 0;
  if (hour > 23 || minute > 59 || second > 59) return false;
  CivilTime t = pcClockNow(pc);
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = 0;
  setPcClockTo(pc, t);
  return true;
}

std::string dateString(const Pc& pc) {
  const CivilTime t = pcClockNow(pc);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", t.month % 100, t.day % 100, t.year % 10000);
  return buf;
}

std::string timeString(const Pc& pc) {
  const CivilTime t = pcClockNow(pc);
  return twoDigitField(t.hour) + ":" + twoDigitField(t.minute) + ":" + twoDigitField(t.second);
}

}  // namespace platform
