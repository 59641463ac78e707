#include "elements/omm.h"

#include <cctype>
#include <cmath>
#include <cstdlib>

#include "elements/tle.h"

namespace elements {

namespace {

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int dayOfYear(int year, int month, int day) {
  static constexpr int kBefore[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
  return kBefore[month - 1] + day + (month > 2 && leapYear(year) ? 1 : 0);
}

// `count` digits at `at`; -1 when they are not all digits.
long digitsAt(std::string_view s, std::size_t at, std::size_t count) {
  if (at + count > s.size()) return -1;
  long v = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return -1;
    v = v * 10 + (s[i] - '0');
  }
  return v;
}

std::string trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

std::optional<double> number(const OmmFields& f, const char* key) {
  auto it = f.find(key);
  if (it == f.end()) return std::nullopt;
  std::string s = trimmed(it->second);
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::string text(const OmmFields& f, const char* key) {
  auto it = f.find(key);
  return it == f.end() ? std::string() : trimmed(it->second);
}

bool wholeNumberIn(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

}  // namespace

bool parseOmmEpoch(std::string_view s, int& year, double& day) {
  long y = digitsAt(s, 0, 4);
  if (y < 0 || s.size() < 5 || s[4] != '-') return false;
  std::size_t t;
  long doy;
  if (s.size() > 7 && s[7] == '-') {  // YYYY-MM-DD
    long month = digitsAt(s, 5, 2), dom = digitsAt(s, 8, 2);
    if (month < 1 || month > 12 || dom < 1 || dom > 31) return false;
    doy = dayOfYear(static_cast<int>(y), static_cast<int>(month), static_cast<int>(dom));
    t = 10;
  } else {  // YYYY-DDD
    doy = digitsAt(s, 5, 3);
    if (doy < 1 || doy > (leapYear(static_cast<int>(y)) ? 366 : 365)) return false;
    t = 8;
  }
  double seconds = 0;
  if (t < s.size()) {
    if (s[t] != 'T' && s[t] != ' ') return false;
    long hh = digitsAt(s, t + 1, 2), mm = digitsAt(s, t + 4, 2);
    if (hh < 0 || hh > 23 || mm < 0 || mm > 59 || s.size() < t + 6 || s[t + 3] != ':') return false;
    std::string rest(s.substr(t + 6));
    if (!rest.empty() && rest.back() == 'Z') rest.pop_back();
    double sec = 0;
    if (!rest.empty()) {
      if (rest[0] != ':') return false;
      rest.erase(0, 1);
      char* end = nullptr;
      sec = std::strtod(rest.c_str(), &end);
      if (rest.empty() || end != rest.c_str() + rest.size() || !(sec >= 0 && sec < 61)) return false;
    }
    seconds = hh * 3600.0 + mm * 60.0 + sec;
  }
  year = static_cast<int>(y);
  day = static_cast<double>(doy) + seconds / 86400.0;
  return true;
}

std::string tleDesignator(std::string_view id) {
  std::string s = trimmed(id);
  if (s.size() >= 9 && digitsAt(s, 0, 4) >= 0 && s[4] == '-' && digitsAt(s, 5, 3) >= 0)
    return s.substr(2, 2) + s.substr(5);
  return s;
}

OmmRead fromOmmFields(const OmmFields& f) {
  ElementSet s;
  struct Required {
    const char* key;
    double* target;
  } required[] = {{"MEAN_MOTION", &s.meanMotion},       {"ECCENTRICITY", &s.eccentricity},
                  {"INCLINATION", &s.inclination},      {"RA_OF_ASC_NODE", &s.raan},
                  {"ARG_OF_PERICENTER", &s.argPerigee}, {"MEAN_ANOMALY", &s.meanAnomaly}};
  for (const Required& r : required) {
    auto v = number(f, r.key);
    if (!v) return {std::nullopt, f.count(r.key) ? std::string("unreadable ") + r.key : std::string("no ") + r.key};
    *r.target = *v;
  }
  if (!(s.eccentricity >= 0 && s.eccentricity < 1)) return {std::nullopt, "ECCENTRICITY outside 0 to 1"};
  auto catalogue = number(f, "NORAD_CAT_ID");
  if (!catalogue) return {std::nullopt, f.count("NORAD_CAT_ID") ? "unreadable NORAD_CAT_ID" : "no NORAD_CAT_ID"};
  if (!wholeNumberIn(*catalogue, 0, 999999999)) return {std::nullopt, "NORAD_CAT_ID is not a catalogue number"};
  s.catalogueNumber = static_cast<long>(*catalogue);
  std::string epoch = text(f, "EPOCH");
  if (epoch.empty()) return {std::nullopt, "no EPOCH"};
  if (!parseOmmEpoch(epoch, s.epochYear, s.epochDay)) return {std::nullopt, "unreadable EPOCH \"" + epoch + "\""};

  struct Optional {
    const char* key;
    double* target;
  } optional[] = {{"BSTAR", &s.bstar}, {"MEAN_MOTION_DOT", &s.meanMotionDot}, {"MEAN_MOTION_DDOT", &s.meanMotionDdot}};
  for (const Optional& o : optional) {
    if (text(f, o.key).empty()) continue;
    auto v = number(f, o.key);
    if (!v) return {std::nullopt, std::string("unreadable ") + o.key};
    *o.target = *v;
  }
  auto whole = [&](const char* key, double high, long& out) -> bool {
    if (text(f, key).empty()) return true;
    auto v = number(f, key);
    if (!v || !wholeNumberIn(*v, 0, high)) return false;
    out = static_cast<long>(*v);
    return true;
  };
  long revolutions = 0, setNumber = 0, ephemeris = 0;
  if (!whole("REV_AT_EPOCH", 1e9, revolutions)) return {std::nullopt, "unreadable REV_AT_EPOCH"};
  if (!whole("ELEMENT_SET_NO", 1e9, setNumber)) return {std::nullopt, "unreadable ELEMENT_SET_NO"};
  if (!whole("EPHEMERIS_TYPE", 9, ephemeris)) return {std::nullopt, "unreadable EPHEMERIS_TYPE"};
  s.revolutionNumber = revolutions;
  s.elementSetNumber = static_cast<int>(setNumber);
  s.ephemerisType = static_cast<int>(ephemeris);
  std::string classification = text(f, "CLASSIFICATION_TYPE");
  s.classification = classification.size() == 1 && std::isupper(static_cast<unsigned char>(classification[0]))
                         ? classification[0]
                         : 'U';
  s.internationalDesignator = tleDesignator(text(f, "OBJECT_ID"));
  s.name = text(f, "OBJECT_NAME");
  if (s.name.empty()) s.name = madeUpName(s.catalogueNumber, s.internationalDesignator);
  return {s, ""};
}

}  // namespace elements
