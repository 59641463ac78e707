// The standard two-line layout (columns from 1):
//   line 1: 1 line number, 3-7 catalogue number, 8 classification,
//           10-17 international designator, 19-20 epoch year, 21-32 epoch
//           day, 34-43 mean motion dot / 2, 45-52 mean motion ddot / 6
//           (assumed decimal point, "12345-6" = 0.12345e-6), 54-61 B*
//           (same form), 63 ephemeris type, 65-68 element set number,
//           69 checksum;
//   line 2: 1 line number, 3-7 catalogue number, 9-16 inclination, 18-25
//           RAAN, 27-33 eccentricity (assumed leading decimal point),
//           35-42 argument of perigee, 44-51 mean anomaly, 53-63 mean
//           motion, 64-68 revolution number, 69 checksum.
#include "elements/tle.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "converter/bulletin.h"
#include "elements/readers.h"

namespace elements {

namespace {

// Alpha-5 letters for 10 to 33: I and O are left out, being too like 1 and 0.
constexpr std::string_view kAlpha5Letters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr long kAlpha5Limit = 340000;  // Z9999 + 1

std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
  if (line.size() < first) return {};
  return line.substr(first - 1, last - first + 1);
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// A decimal number filling the field (blanks around it allowed); nullopt
// for an empty field or anything left over.
std::optional<double> realField(std::string_view field) {
  std::string s(trimmed(field));
  if (s.empty()) return std::nullopt;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::optional<long> integerField(std::string_view field) {
  std::string s(trimmed(field));
  if (s.empty()) return std::nullopt;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
  return std::strtol(s.c_str(), nullptr, 10);
}

// "12345-6" or "-12345-6" (assumed point before the digits, exponent of ten
// after) as 0.12345e-6; an all-blank field, or "00000+0", is 0. An exponent
// of many digits is taken as far as it matters: past 400 the value is
// infinite or 0 anyway, and the caller's range test refuses the former.
std::optional<double> exponentField(std::string_view field) {
  std::string s(trimmed(field));
  if (s.empty()) return 0.0;
  double sign = 1;
  std::size_t i = 0;
  if (s[i] == '-' || s[i] == '+') sign = s[i++] == '-' ? -1 : 1;
  std::size_t digits = i;
  while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
  if (i == digits) return std::nullopt;
  std::string mantissa = "0." + s.substr(digits, i - digits);
  int exponent = 0;
  if (i < s.size()) {
    if (s[i] != '-' && s[i] != '+') return std::nullopt;
    if (s.size() - i < 2) return std::nullopt;
    for (std::size_t k = i + 1; k < s.size(); ++k) {
      if (!std::isdigit(static_cast<unsigned char>(s[k]))) return std::nullopt;
      if (exponent < 400) exponent = exponent * 10 + (s[k] - '0');
    }
    if (s[i] == '-') exponent = -exponent;
  }
  return sign * std::strtod(mantissa.c_str(), nullptr) * std::pow(10.0, exponent);
}

bool within(double v, double low, double high) { return v >= low && v <= high; }  // false for NaN

// The reason a set read from two lines is outside the layout's ranges
// (see tle.h), with the line it is on; empty when it is not.
std::pair<std::string, int> rangeFault(const ElementSet& s) {
  if (!(std::fabs(s.meanMotionDot) < kFirstDerivativeLimit) || !(std::fabs(s.meanMotionDdot) < kExponentFieldLimit) ||
      !(std::fabs(s.bstar) < kExponentFieldLimit))
    return {"drag term out of range", 1};
  if (!(s.epochDay >= 1 && s.epochDay < 367)) return {"epoch day out of range", 1};
  if (!within(s.inclination, 0, 180)) return {"inclination out of range", 2};
  if (!within(s.raan, 0, 360)) return {"right ascension of the node out of range", 2};
  if (!within(s.argPerigee, 0, 360)) return {"argument of perigee out of range", 2};
  if (!within(s.meanAnomaly, 0, 360)) return {"mean anomaly out of range", 2};
  if (!(s.meanMotion >= kMeanMotionLow && s.meanMotion < kMeanMotionHigh)) return {"mean motion out of range", 2};
  return {"", 0};
}

bool checksumOk(std::string_view line) {
  char c = line.size() >= 69 ? line[68] : ' ';
  return std::isdigit(static_cast<unsigned char>(c)) && c - '0' == tleChecksum(line);
}

// A text of exactly `width` characters: right-aligned, cut on the left when
// too long (only for values outside the layout's range).
std::string fit(std::string s, std::size_t width) {
  if (s.size() < width) s.insert(0, width - s.size(), ' ');
  return s.substr(s.size() - width);
}

std::string printed(const char* format, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, v);
  return buf;
}

// Mean motion dot / 2 in columns 34-43: sign or blank, then ".dddddddd".
std::string firstDerivativeField(double v) {
  std::string digits = printed("%.8f", std::fabs(v));  // "0.00000016"
  if (digits.rfind("0.", 0) == 0) digits.erase(0, 1);
  return fit((v < 0 && digits != ".00000000" ? "-" : " ") + digits, 10);
}

// The 8-column exponent form " 12345-6": sign or blank, five digits with an
// assumed point in front, the exponent of ten with its sign. Zero and values
// below 1e-10 are " 00000-0"; values of 1e9 and above are cut to 99999+9.
std::string exponentFieldText(double v) {
  double a = std::fabs(v);
  std::string sign = v < 0 ? "-" : " ";
  if (!(a >= 1e-10)) return " 00000-0";
  int e = static_cast<int>(std::floor(std::log10(a))) + 1;  // a = m * 10^e, 0.1 <= m < 1
  long digits = std::lround(a / std::pow(10.0, e) * 1e5);
  if (digits >= 100000) {
    digits /= 10;
    ++e;
  }
  if (digits < 10000) {  // the log was a hair too big
    digits = std::lround(a / std::pow(10.0, e - 1) * 1e5);
    --e;
  }
  if (e < -9) return " 00000-0";
  if (e > 9) return sign + "99999+9";
  char buf[16];
  std::snprintf(buf, sizeof buf, "%05ld%c%d", digits, e < 0 ? '-' : '+', std::abs(e));
  return sign + buf;
}

std::string withChecksum(std::string line) {
  line.resize(68, ' ');
  return line + static_cast<char>('0' + tleChecksum(line));
}

}  // namespace

int tleChecksum(std::string_view line) {
  int sum = 0;
  for (std::size_t i = 0; i < 68 && i < line.size(); ++i) {
    char c = line[i];
    if (c >= '0' && c <= '9') sum += c - '0';
    if (c == '-') sum += 1;
  }
  return sum % 10;
}

std::string alpha5(long n) {
  if (n < 0 || n >= kAlpha5Limit) return "00000";
  char buf[8];
  if (n < 100000) {
    std::snprintf(buf, sizeof buf, "%05ld", n);
  } else {
    std::snprintf(buf, sizeof buf, "%c%04ld", kAlpha5Letters[n / 10000 - 10], n % 10000);
  }
  return buf;
}

std::optional<long> fromAlpha5(std::string_view field) {
  if (field.size() != 5) return std::nullopt;
  std::size_t letter = kAlpha5Letters.find(field[0]);
  if (letter != std::string_view::npos) {
    auto rest = integerField(field.substr(1));
    if (!rest || field.substr(1).find(' ') != std::string_view::npos) return std::nullopt;
    return static_cast<long>(letter + 10) * 10000 + *rest;
  }
  return integerField(field);
}

int fullYear(int twoDigitYear) { return twoDigitYear < 57 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }

std::string madeUpName(long catalogueNumber, const std::string& designator) {
  std::string name = std::to_string(catalogueNumber);
  if (!designator.empty()) name += " " + designator;
  return name;
}

void makeSafe(ElementSet& s) {
  auto blankControls = [](std::string& t) {
    for (char& c : t)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
  };
  auto cutTrailingBlanks = [](std::string& t) {
    while (!t.empty() && t.back() == ' ') t.pop_back();
  };
  blankControls(s.internationalDesignator);
  s.internationalDesignator = std::string(trimmed(s.internationalDesignator).substr(0, 8));
  cutTrailingBlanks(s.internationalDesignator);

  blankControls(s.name);
  cutTrailingBlanks(s.name);
  if (s.name.empty()) s.name = madeUpName(s.catalogueNumber, s.internationalDesignator);
  std::string_view name = s.name;
  if (name.starts_with("0 ") || name.starts_with("1 ") || name.starts_with("2 ") || converter::isSyncLine(name))
    s.name.insert(0, "_");
  if (s.name.size() > kNameLimit) s.name.resize(kNameLimit);
  cutTrailingBlanks(s.name);
  if (s.classification < 'A' || s.classification > 'Z') s.classification = 'U';
}

TleRead readTle(const TleLines& lines, bool checkChecksums) {
  const std::string& l1 = lines.line1;
  const std::string& l2 = lines.line2;
  std::size_t needed = checkChecksums ? 69 : 68;
  if (l1.size() < needed) return {std::nullopt, "line 1 is too short (" + std::to_string(l1.size()) + " columns)"};
  if (l2.size() < needed) return {std::nullopt, "line 2 is too short (" + std::to_string(l2.size()) + " columns)", 2};
  if (l1[0] != '1' || l1[1] != ' ') return {std::nullopt, "line 1 does not begin with \"1 \""};
  if (l2[0] != '2' || l2[1] != ' ') return {std::nullopt, "line 2 does not begin with \"2 \""};
  if (checkChecksums && !checksumOk(l1)) return {std::nullopt, "bad checksum on line 1"};
  if (checkChecksums && !checksumOk(l2)) return {std::nullopt, "bad checksum on line 2", 2};
  auto number1 = fromAlpha5(columns(l1, 3, 7));
  auto number2 = fromAlpha5(columns(l2, 3, 7));
  if (!number1) return {std::nullopt, "unreadable catalogue number on line 1"};
  if (!number2) return {std::nullopt, "unreadable catalogue number on line 2", 2};
  if (*number1 != *number2) return {std::nullopt, "catalogue numbers differ between the lines"};

  ElementSet s;
  s.name = lines.name;
  s.catalogueNumber = *number1;
  s.classification = l1[7];
  s.internationalDesignator = std::string(trimmed(columns(l1, 10, 17)));
  auto year = integerField(columns(l1, 19, 20));
  auto day = realField(columns(l1, 21, 32));
  if (!year || !day || columns(l1, 19, 20).find(' ') != std::string_view::npos)
    return {std::nullopt, "unreadable epoch"};
  s.epochYear = fullYear(static_cast<int>(*year));
  s.epochDay = *day;
  auto ndot = realField(columns(l1, 34, 43));
  auto nddot = exponentField(columns(l1, 45, 52));
  auto bstar = exponentField(columns(l1, 54, 61));
  if (!ndot || !nddot || !bstar) return {std::nullopt, "unreadable drag terms"};
  s.meanMotionDot = *ndot;
  s.meanMotionDdot = *nddot;
  s.bstar = *bstar;
  s.ephemerisType = std::isdigit(static_cast<unsigned char>(l1[62])) ? l1[62] - '0' : 0;
  s.elementSetNumber = static_cast<int>(integerField(columns(l1, 65, 68)).value_or(0));

  struct Angle {
    std::size_t first, last;
    double* target;
    const char* what;
  } angles[] = {{9, 16, &s.inclination, "inclination"},
                {18, 25, &s.raan, "right ascension of the node"},
                {35, 42, &s.argPerigee, "argument of perigee"},
                {44, 51, &s.meanAnomaly, "mean anomaly"},
                {53, 63, &s.meanMotion, "mean motion"}};
  for (const Angle& a : angles) {
    auto v = realField(columns(l2, a.first, a.last));
    if (!v) return {std::nullopt, std::string("unreadable ") + a.what, 2};
    *a.target = *v;
  }
  auto ecc = integerField(columns(l2, 27, 33));
  if (!ecc) return {std::nullopt, "unreadable eccentricity", 2};
  s.eccentricity = static_cast<double>(*ecc) * 1e-7;
  s.revolutionNumber = integerField(columns(l2, 64, 68)).value_or(0);
  if (auto [why, line] = rangeFault(s); !why.empty()) return {std::nullopt, why, line};
  makeSafe(s);
  return {s, "", 0};
}

std::array<std::string, 2> formatTleLines(const ElementSet& set) {
  std::string number = alpha5(set.catalogueNumber);
  char classification = set.classification >= 'A' && set.classification <= 'Z' ? set.classification : 'U';
  std::string designator = set.internationalDesignator.substr(0, 8);
  designator.resize(8, ' ');

  // The epoch day to 8 decimals; a day that rounds up to the next whole day
  // stays in the same column width.
  std::string day = printed("%012.8f", set.epochDay);
  std::string year = printed("%02.0f", static_cast<double>(((set.epochYear % 100) + 100) % 100));

  std::string line1 = "1 " + number + classification + " " + designator + " " + year + fit(day, 12) + " " +
                      firstDerivativeField(set.meanMotionDot) + " " + exponentFieldText(set.meanMotionDdot) + " " +
                      exponentFieldText(set.bstar) + " " + static_cast<char>('0' + (set.ephemerisType % 10 + 10) % 10) +
                      " " + fit(std::to_string(((set.elementSetNumber % 10000) + 10000) % 10000), 4);

  long ecc = std::lround(set.eccentricity * 1e7);
  if (ecc < 0) ecc = 0;
  if (ecc > 9999999) ecc = 9999999;
  char eccDigits[16];
  std::snprintf(eccDigits, sizeof eccDigits, "%07ld", ecc);
  std::string line2 = "2 " + number + " " + fit(printed("%8.4f", set.inclination), 8) + " " +
                      fit(printed("%8.4f", set.raan), 8) + " " + eccDigits + " " +
                      fit(printed("%8.4f", set.argPerigee), 8) + " " + fit(printed("%8.4f", set.meanAnomaly), 8) + " " +
                      fit(printed("%11.8f", set.meanMotion), 11) +
                      fit(std::to_string(((set.revolutionNumber % 100000) + 100000) % 100000), 5);
  return {withChecksum(line1), withChecksum(line2)};
}

}  // namespace elements
