// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <vector>

#include "cli/command.h"
#include "platform/clock.h"
#include "platform/command_line_io.h"

namespace cli {

namespace {

bool readInt(std::string_view& s, std::size_t digits, int& value) {
  if (s.size() < digits) return false;
  int v = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    v = v * 10 + (s[i] - '0');
  }
  value = v;
  s.remove_prefix(digits);
  return true;
}

bool take(std::string_view& s, char c) {
  if (s.empty() || s[0] != c) return false;
  s.remove_prefix(1);
  return true;
}

bool validCivil(int y, int mo, int d, int h, int mi, int sec) {
  static constexpr int kDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] || h > 23 || mi > 59 || sec > 59) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return !(mo == 2 && d == 29 && !leap);
}

std::vector<std::string_view> splitCommas(std::string_view s) {
  std::vector<std::string_view> parts;
  for (;;) {
    std::size_t at = s.find(',');
    parts.push_back(s.substr(0, at));
    if (at == std::string_view::npos) break;
    s.remove_prefix(at + 1);
  }
  return parts;
}

std::optional<double> readDouble(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  double v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// --station: a bad value, with the forms the option takes.
UsageError stationError(const std::string& why) {
  return UsageError("--station " + why + " (" + std::string(kStationForms) + ")");
}

struct Position {
  double latitude = 0;       // degrees, north positive
  double eastLongitude = 0;  // degrees, east positive
};

struct Axis {
  const char* name;
  char positive, negative;  // hemisphere letters
  double limit;             // degrees either side of 0
};
constexpr Axis kLatitude{"latitude", 'N', 'S', 90};
constexpr Axis kLongitude{"longitude", 'E', 'W', 180};

std::string_view trimmedBlanks(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// "41.7", "-72.7", "41.7N", "72.7 w": degrees, a hemisphere letter in place
// of a sign. Out of range names the value as its hemisphere gives it.
double coordinate(std::string_view field, const Axis& axis) {
  std::string_view s = trimmedBlanks(field);
  int sign = 1;
  const bool lettered = !s.empty() && (upper(s.back()) == axis.positive || upper(s.back()) == axis.negative);
  if (lettered) {
    sign = upper(s.back()) == axis.negative ? -1 : 1;
    s = trimmedBlanks(s.substr(0, s.size() - 1));
    if (!s.empty() && (s.front() == '-' || s.front() == '+'))
      throw stationError(std::string(axis.name) + " \"" + std::string(field) + "\": a sign or " + axis.positive + "/" +
                         axis.negative + ", not both");
  }
  std::optional<double> value = readDouble(s);
  if (!value)
    throw stationError(std::string(axis.name) + " \"" + std::string(field) +
                       "\" is no number of degrees (such as 41.7, -72.7, " +
                       (axis.positive == 'N' ? "41.7N" : "72.7W") + ")");
  const double degrees = sign * *value;
  if (std::fabs(degrees) > axis.limit) {
    std::string magnitude(s.front() == '-' || s.front() == '+' ? s.substr(1) : s);
    throw stationError(std::string(axis.name) + " " + magnitude + " " + (degrees < 0 ? axis.negative : axis.positive) +
                       ": must be " + fixed(-axis.limit, 0) + " to " + fixed(axis.limit, 0));
  }
  return degrees;
}

// A Maidenhead locator begins with a letter; a latitude never does.
bool isLocatorLike(std::string_view field) {
  std::string_view s = trimmedBlanks(field);
  return !s.empty() && upper(s[0]) >= 'A' && upper(s[0]) <= 'Z';
}

// Maidenhead: pairs of longitude then latitude, each pair a finer grid:
// fields A-R (20 by 10 degrees), squares 0-9 (2 by 1), subsquares a-x
// (5 by 2.5 minutes), extended squares 0-9 (0.5 by 0.25 minutes). The
// station stands at the centre of the smallest cell given.
Position locatorCentre(std::string_view field) {
  const std::string_view s = trimmedBlanks(field);
  struct Pair {
    char first, last;       // the characters allowed
    double lonDeg, latDeg;  // the cell of one step
  };
  static constexpr Pair kPairs[] = {
      {'A', 'R', 20, 10}, {'0', '9', 2, 1}, {'A', 'X', 5.0 / 60, 2.5 / 60}, {'0', '9', 0.5 / 60, 0.25 / 60}};
  auto bad = [&] {
    return stationError("locator \"" + std::string(field) +
                        "\": no Maidenhead locator of 4, 6 or 8 characters (FN31, FN31pr, FN31pr45)");
  };
  if (s.size() != 4 && s.size() != 6 && s.size() != 8) throw bad();
  Position p{-90, -180};
  const Pair* pair = kPairs;
  for (std::size_t i = 0; i < s.size(); i += 2, ++pair) {
    const char lon = upper(s[i]), lat = upper(s[i + 1]);
    if (lon < pair->first || lon > pair->last || lat < pair->first || lat > pair->last) throw bad();
    p.eastLongitude += (lon - pair->first) * pair->lonDeg;
    p.latitude += (lat - pair->first) * pair->latDeg;
  }
  --pair;
  p.eastLongitude += pair->lonDeg / 2;
  p.latitude += pair->latDeg / 2;
  return p;
}

double heightOf(std::string_view field) {
  std::optional<double> height = readDouble(field);
  if (!height) throw stationError("height \"" + std::string(field) + "\" is no number of metres");
  if (*height < -1000 || *height > 100000)
    throw stationError("height " + std::string(trimmedBlanks(field)) + " m: must be -1000 to 100000");
  return *height;
}

records::GroundStation stationRecord(const Position& where, double height_m, const std::string& callSign,
                                     const std::string& location) {
  records::GroundStation st;
  st.callSign = callSign + std::string(10 - callSign.size(), ' ');
  st.location = location + std::string(20 - location.size(), ' ');
  // The record's form, so the engine sees exactly what SATBODN.DAT would hold.
  double west = std::fmod(360.0 - where.eastLongitude, 360.0);
  if (west < 0) west += 360.0;
  st.westLongitude = static_cast<float>(west);
  st.latitude = static_cast<float>(where.latitude);
  st.height = static_cast<double>(static_cast<float>(height_m));
  st.label = records::stationLabel(st.callSign, st.location);
  return st;
}

}  // namespace

Instant parseInstant(std::string_view text, bool local, std::string_view option) {
  auto bad = [&] {
    return UsageError(std::string(option) + " wants an ISO 8601 time such as 2018-01-21T20:40:00Z, not \"" +
                      std::string(text) + "\"");
  };
  std::string_view s = text;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (!readInt(s, 4, y) || !take(s, '-') || !readInt(s, 2, mo) || !take(s, '-') || !readInt(s, 2, d)) throw bad();
  if (take(s, 'T') || take(s, 't') || take(s, ' ')) {
    if (!readInt(s, 2, h) || !take(s, ':') || !readInt(s, 2, mi)) throw bad();
    if (take(s, ':') && !readInt(s, 2, sec)) throw bad();
  }
  if (!validCivil(y, mo, d, h, mi, sec)) throw bad();
  platform::CivilTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = sec;
  std::int64_t utc = platform::unixMsFromCivil(t) / 1000;
  if (s.empty()) return {local ? platform::unixFromLocal(y, mo, d, h, mi, sec) : utc};
  if (take(s, 'Z') || take(s, 'z')) {
    if (!s.empty()) throw bad();
    return {utc};
  }
  int sign = take(s, '+') ? 1 : take(s, '-') ? -1 : 0;
  int oh = 0, om = 0;
  if (sign == 0 || !readInt(s, 2, oh)) throw bad();
  take(s, ':');
  if (!readInt(s, 2, om) || !s.empty() || oh > 23 || om > 59) throw bad();
  return {utc - sign * (oh * 3600 + om * 60)};
}

records::GroundStation parseStation(std::string_view text) {
  std::vector<std::string_view> parts = splitCommas(text);
  const bool byLocator = !parts.empty() && isLocatorLike(parts[0]);
  const std::size_t positionFields = byLocator ? 1 : 2;
  if (parts.size() < positionFields + 1)
    throw stationError(byLocator ? "needs a height after the locator"
                                 : "needs at least latitude, longitude and height");
  const Position where =
      byLocator ? locatorCentre(parts[0]) : Position{coordinate(parts[0], kLatitude), coordinate(parts[1], kLongitude)};
  const double height = heightOf(parts[positionFields]);
  // A location may hold commas of its own: everything after the call sign.
  const std::size_t call = positionFields + 1;
  std::string callSign = parts.size() > call ? std::string(parts[call]) : std::string();
  std::string location;
  for (std::size_t i = call + 1; i < parts.size(); ++i) location += (i > call + 1 ? "," : "") + std::string(parts[i]);
  if (callSign.size() > 10) throw stationError("call sign has more than 10 characters");
  if (location.size() > 20) throw stationError("location has more than 20 characters");
  return stationRecord(where, height, callSign, location);
}

double eastLongitudeOf(float westLongitude) {
  double east = -static_cast<double>(westLongitude);
  while (east <= -180.0) east += 360.0;
  while (east > 180.0) east -= 360.0;
  return east;
}

std::string formatInstant(std::int64_t unixSeconds, bool local, char separator) {
  int offset = local ? platform::localUtcOffsetSeconds(unixSeconds) : 0;
  platform::CivilTime t = platform::civilFromUnixMs((unixSeconds + offset) * 1000);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d%c%02d:%02d:%02d", t.year, t.month, t.day, separator, t.hour, t.minute,
                t.second);
  std::string s = buf;
  if (!local) return s + "Z";
  int a = offset < 0 ? -offset : offset;
  std::snprintf(buf, sizeof buf, "%c%02d:%02d", offset < 0 ? '-' : '+', a / 3600, a / 60 % 60);
  return s + buf;
}

std::string fixed(double value, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
  std::string s = buf;
  if (s.find_first_not_of("-0.") == std::string::npos && s[0] == '-') s.erase(0, 1);
  return s;
}

}  // namespace cli
