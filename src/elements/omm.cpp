// SPDX-License-Identifier: GPL-3.0-or-later
#include "elements/omm.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "elements/tle.h"

namespace elements {

namespace {

constexpr std::string_view kKeywords[kOmmKeyCount] = {
    "OBJECT_NAME",    "OBJECT_ID",         "EPOCH",        "MEAN_MOTION",     "ECCENTRICITY",        "INCLINATION",
    "RA_OF_ASC_NODE", "ARG_OF_PERICENTER", "MEAN_ANOMALY", "EPHEMERIS_TYPE",  "CLASSIFICATION_TYPE", "NORAD_CAT_ID",
    "ELEMENT_SET_NO", "REV_AT_EPOCH",      "BSTAR",        "MEAN_MOTION_DOT", "MEAN_MOTION_DDOT"};

std::string_view keyword(OmmKey key) { return kKeywords[static_cast<std::size_t>(key)]; }

bool leapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[month - 1] + (month == 2 && leapYear(year) ? 1 : 0);
}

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

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

const OmmValue& valueOf(const OmmRecord& r, OmmKey key) { return r.values[static_cast<std::size_t>(key)]; }
bool present(const OmmRecord& r, OmmKey key) { return valueOf(r, key).kind != OmmValue::Kind::Missing; }

// The value as a finite number: a number as the reader parsed it, or a
// text that is one number and nothing else (blanks around it allowed).
std::optional<double> number(const OmmRecord& r, OmmKey key) {
  const OmmValue& v = valueOf(r, key);
  if (v.kind == OmmValue::Kind::Number) return v.number;
  if (v.kind == OmmValue::Kind::Missing) return std::nullopt;
  std::string s(trimmed(v.text));
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(d)) return std::nullopt;
  return d;
}

std::string_view text(const OmmRecord& r, OmmKey key) { return trimmed(valueOf(r, key).text); }

bool wholeNumberIn(double v, double low, double high) { return v == std::floor(v) && v >= low && v <= high; }

// The shortest text that reads back as `v`: "-15", "1e+300", "0.5".
std::string shortest(double v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string outOfRange(OmmKey key, double v, const char* range) {
  return std::string(keyword(key)) + " " + shortest(v) + " is out of range (" + range + ")";
}

// The angles of the orbit's orientation. The OMM's XML schema (CCSDS
// 505.0-B NDM/XML, for the OMM of CCSDS 502.0-B) gives RA_OF_ASC_NODE,
// ARG_OF_PERICENTER and MEAN_ANOMALY as angleType, -180 <= x < 360
// degrees, and INCLINATION as inclinationType, 0 to 180 degrees. So an
// angle from -180 to below 0 is one the standard allows, and is reduced
// to 0-360 as the two-line layout writes it; one outside -180 to 360 is
// not allowed and is refused, as is an inclination outside 0 to 180 (no
// reduction there: 190 degrees is not 170).
std::string orientationFault(ElementSet& s) {
  if (!(s.inclination >= 0 && s.inclination <= 180))
    return outOfRange(OmmKey::Inclination, s.inclination, "0 to 180 degrees");
  struct Angle {
    OmmKey key;
    double* value;
  } angles[] = {
      {OmmKey::RaOfAscNode, &s.raan}, {OmmKey::ArgOfPericenter, &s.argPerigee}, {OmmKey::MeanAnomaly, &s.meanAnomaly}};
  for (const Angle& a : angles) {
    double& v = *a.value;
    if (!(v >= -180 && v < 360)) return outOfRange(a.key, v, "-180 to below 360 degrees");
    if (v < 0) v += 360;
    if (v == 0) v = 0;  // no "-0.0000" in the lines
  }
  return "";
}

// The drag terms as the two-line layout holds them (see tle.h).
std::string dragFault(const ElementSet& s) {
  if (!(std::fabs(s.meanMotionDot) < kFirstDerivativeLimit))
    return outOfRange(OmmKey::MeanMotionDot, s.meanMotionDot, "-0.99999999 to 0.99999999");
  if (!(std::fabs(s.meanMotionDdot) < kExponentFieldLimit))
    return outOfRange(OmmKey::MeanMotionDdot, s.meanMotionDdot, "above -1e9 and below 1e9");
  if (!(std::fabs(s.bstar) < kExponentFieldLimit))
    return outOfRange(OmmKey::Bstar, s.bstar, "above -1e9 and below 1e9");
  return "";
}

// A whole number of at most `high`: an absent or empty value leaves `out`
// as it is; an unreadable one, or one beyond 1e9, is "unreadable KEY"; one
// the layout's columns cannot hold is out of range.
// (A range of nullptr: one beyond `high` is unreadable too.)
std::string wholeFault(const OmmRecord& r, OmmKey key, long high, const char* range, long& out) {
  if (text(r, key).empty()) return "";
  auto v = number(r, key);
  if (!v || !wholeNumberIn(*v, 0, range ? 1e9 : static_cast<double>(high)))
    return "unreadable " + std::string(keyword(key));
  if (*v > static_cast<double>(high)) return outOfRange(key, *v, range);
  out = static_cast<long>(*v);
  return "";
}

// The quoted text of a value for a message, cut when long.
std::string quoted(std::string_view s) {
  constexpr std::size_t kShown = 40;
  return "\"" + std::string(s.substr(0, kShown)) + (s.size() > kShown ? "...\"" : "\"");
}

}  // namespace

std::optional<OmmKey> ommKey(std::string_view word) {
  for (std::size_t i = 0; i < kOmmKeyCount; ++i)
    if (kKeywords[i] == word) return static_cast<OmmKey>(i);
  return std::nullopt;
}

void setText(OmmRecord& record, OmmKey key, std::string_view text) {
  record.values[static_cast<std::size_t>(key)] = {OmmValue::Kind::Text, text, 0};
}
void setNumber(OmmRecord& record, OmmKey key, double number, std::string_view text) {
  record.values[static_cast<std::size_t>(key)] = {OmmValue::Kind::Number, text, number};
}
void setMissing(OmmRecord& record, OmmKey key) { record.values[static_cast<std::size_t>(key)] = {}; }

bool parseOmmEpoch(std::string_view s, int& year, double& day) {
  long y = digitsAt(s, 0, 4);
  if (y < 0 || s.size() < 5 || s[4] != '-') return false;
  std::size_t t;
  long doy;
  if (s.size() > 7 && s[7] == '-') {  // YYYY-MM-DD
    long month = digitsAt(s, 5, 2), dom = digitsAt(s, 8, 2);
    if (month < 1 || month > 12 || dom < 1 || dom > daysInMonth(static_cast<int>(y), static_cast<int>(month)))
      return false;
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
  std::string s(trimmed(id));
  if (s.size() >= 9 && digitsAt(s, 0, 4) >= 0 && s[4] == '-' && digitsAt(s, 5, 3) >= 0)
    return s.substr(2, 2) + s.substr(5);
  return s;
}

OmmRead fromOmmRecord(const OmmRecord& f) {
  ElementSet s;
  struct Required {
    OmmKey key;
    double* target;
  } required[] = {{OmmKey::MeanMotion, &s.meanMotion},      {OmmKey::Eccentricity, &s.eccentricity},
                  {OmmKey::Inclination, &s.inclination},    {OmmKey::RaOfAscNode, &s.raan},
                  {OmmKey::ArgOfPericenter, &s.argPerigee}, {OmmKey::MeanAnomaly, &s.meanAnomaly}};
  for (const Required& r : required) {
    auto v = number(f, r.key);
    if (!v) return {std::nullopt, (present(f, r.key) ? "unreadable " : "no ") + std::string(keyword(r.key))};
    *r.target = *v;
  }
  if (!(s.eccentricity >= 0 && s.eccentricity < 1)) return {std::nullopt, "ECCENTRICITY outside 0 to 1"};
  if (!(s.meanMotion >= kMeanMotionLow && s.meanMotion < kMeanMotionHigh))
    return {std::nullopt, outOfRange(OmmKey::MeanMotion, s.meanMotion, "0.00000001 to 99.99999999 revolutions a day")};
  if (std::string why = orientationFault(s); !why.empty()) return {std::nullopt, why};

  auto catalogue = number(f, OmmKey::NoradCatId);
  if (!catalogue) return {std::nullopt, present(f, OmmKey::NoradCatId) ? "unreadable NORAD_CAT_ID" : "no NORAD_CAT_ID"};
  if (!wholeNumberIn(*catalogue, 0, 999999999)) return {std::nullopt, "NORAD_CAT_ID is not a catalogue number"};
  if (*catalogue > kLastAlpha5Number)
    return {std::nullopt,
            outOfRange(OmmKey::NoradCatId, *catalogue, "0 to 339999, the most the two-line layout holds")};
  s.catalogueNumber = static_cast<long>(*catalogue);
  std::string_view epoch = text(f, OmmKey::Epoch);
  if (epoch.empty()) return {std::nullopt, "no EPOCH"};
  if (!parseOmmEpoch(epoch, s.epochYear, s.epochDay)) return {std::nullopt, "unreadable EPOCH " + quoted(epoch)};
  if (s.epochYear < kFirstTleYear || s.epochYear > kLastTleYear)
    return {std::nullopt, "EPOCH " + quoted(epoch) + " is out of range (the years 1957 to 2056)"};

  struct Optional {
    OmmKey key;
    double* target;
  } optional[] = {{OmmKey::Bstar, &s.bstar},
                  {OmmKey::MeanMotionDot, &s.meanMotionDot},
                  {OmmKey::MeanMotionDdot, &s.meanMotionDdot}};
  for (const Optional& o : optional) {
    if (text(f, o.key).empty()) continue;
    auto v = number(f, o.key);
    if (!v) return {std::nullopt, "unreadable " + std::string(keyword(o.key))};
    *o.target = *v;
  }
  if (std::string why = dragFault(s); !why.empty()) return {std::nullopt, why};
  long revolutions = 0, setNumber = 0, ephemeris = 0;
  for (std::string why : {wholeFault(f, OmmKey::RevAtEpoch, 99999, "0 to 99999", revolutions),
                          wholeFault(f, OmmKey::ElementSetNo, 9999, "0 to 9999", setNumber),
                          wholeFault(f, OmmKey::EphemerisType, 9, nullptr, ephemeris)})
    if (!why.empty()) return {std::nullopt, why};
  s.revolutionNumber = revolutions;
  s.elementSetNumber = static_cast<int>(setNumber);
  s.ephemerisType = static_cast<int>(ephemeris);
  std::string_view classification = text(f, OmmKey::ClassificationType);
  s.classification = classification.size() == 1 && std::isupper(static_cast<unsigned char>(classification[0]))
                         ? classification[0]
                         : 'U';
  s.internationalDesignator = tleDesignator(text(f, OmmKey::ObjectId));
  s.name = std::string(text(f, OmmKey::ObjectName));
  if (s.name.empty()) s.name = madeUpName(s.catalogueNumber, s.internationalDesignator);
  makeSafe(s);
  return {std::move(s), ""};
}

OmmRead fromOmmFields(const OmmFields& fields) {
  OmmRecord record;
  for (const auto& [word, value] : fields)
    if (auto key = ommKey(word)) setText(record, *key, value);
  return fromOmmRecord(record);
}

}  // namespace elements
