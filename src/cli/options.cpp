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
  auto bad = [&](const std::string& why) {
    return UsageError("--station " + why + " (LAT,LON,HEIGHT_M[,CALLSIGN[,LOCATION]], east longitude positive)");
  };
  std::vector<std::string_view> parts = splitCommas(text);
  if (parts.size() < 3) throw bad("needs at least latitude, longitude and height");
  // A location may hold commas of its own: everything after the call sign.
  std::optional<double> lat = readDouble(parts[0]), lon = readDouble(parts[1]), height = readDouble(parts[2]);
  if (!lat || *lat < -90 || *lat > 90) throw bad("latitude must be -90 to 90 degrees");
  if (!lon || *lon < -180 || *lon > 360) throw bad("longitude must be -180 to 360 degrees east");
  if (!height || *height < -1000 || *height > 100000) throw bad("height must be -1000 to 100000 metres");
  std::string callSign = parts.size() > 3 ? std::string(parts[3]) : std::string();
  std::string location;
  for (std::size_t i = 4; i < parts.size(); ++i) location += (i > 4 ? "," : "") + std::string(parts[i]);
  if (callSign.size() > 10) throw bad("call sign has more than 10 characters");
  if (location.size() > 20) throw bad("location has more than 20 characters");
  records::GroundStation st;
  st.callSign = callSign + std::string(10 - callSign.size(), ' ');
  st.location = location + std::string(20 - location.size(), ' ');
  // The record's form, so the engine sees exactly what SATBODN.DAT would hold.
  double west = std::fmod(360.0 - *lon, 360.0);
  if (west < 0) west += 360.0;
  st.westLongitude = static_cast<float>(west);
  st.latitude = static_cast<float>(*lat);
  st.height = static_cast<double>(static_cast<float>(*height));
  st.label = records::stationLabel(st.callSign, st.location);
  return st;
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
