// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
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

// The 69 columns of an element line being written, blanks at first.
struct Line {
  char c[69];
  Line() { std::memset(c, ' ', sizeof c); }
  // `text` right-aligned in `width` columns from `first` (from 0), blanks
  // in front; cut on the left when too long (only for values outside the
  // layout's range).
  void put(std::size_t first, std::size_t width, std::string_view text) {
    if (text.size() > width) text.remove_prefix(text.size() - width);
    std::memcpy(c + first + width - text.size(), text.data(), text.size());
  }
  void checksum() { c[68] = static_cast<char>('0' + tleChecksum(std::string_view(c, 68))); }
};

// printf's "%.<precision>f" of `v` into `buf`, padded on the left to
// `width` with zeros after the sign ("%0<width>.<precision>f"). The
// standard library's to_chars gives the same digits as printf, correctly
// rounded, at a fraction of its cost; getbul writes 60,000 lines at a
// time. inf and nan as printf writes them (blanks, not zeros, in front).
struct Fixed {
  char buf[400];  // the largest double has 309 digits before the point
  std::string_view text;
  Fixed(double v, int precision, std::size_t zeroWidth = 0) {
    if (!std::isfinite(v)) {
      int n = std::snprintf(buf, sizeof buf, "%.*f", precision, v);
      text = std::string_view(buf, static_cast<std::size_t>(n));
      return;
    }
    char* start = buf + 32;  // room for the zeros
    char* end = quick(start, v, precision);
    if (end == nullptr) {
      auto [at, ec] = std::to_chars(start, buf + sizeof buf, v, std::chars_format::fixed, precision);
      end = ec == std::errc() ? at : start;
    }
    std::size_t n = static_cast<std::size_t>(end - start);
    if (n < zeroWidth && zeroWidth - n <= 32) {
      std::size_t pad = zeroWidth - n;
      bool negative = *start == '-';
      start -= pad;
      if (negative) {
        start[0] = '-';
        std::memset(start + 1, '0', pad);
      } else {
        std::memset(start, '0', pad);
      }
      n = zeroWidth;
    }
    text = std::string_view(start, n);
  }

  // The digits of an ordinary value without to_chars: the whole part and
  // the fraction are split exactly (floor, then a subtraction that loses
  // nothing), and the fraction times 10^precision, below 10^8, is off by
  // far less than 1e-6 from its true value; so rounding it to the nearest
  // integer gives printf's digits unless it lies within 1e-6 of a half,
  // which is left to to_chars. nullptr when this is not such a value.
  static char* quick(char* out, double v, int precision) {
    static constexpr double kScale[9] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    double a = std::fabs(v);
    if (precision > 8 || !(a < 1e15)) return nullptr;
    double whole = std::floor(a);
    double scaled = (a - whole) * kScale[precision];
    double units = std::floor(scaled);
    double rest = scaled - units;
    if (std::fabs(rest - 0.5) < 1e-6) return nullptr;
    auto fraction = static_cast<std::uint64_t>(units) + (rest > 0.5 ? 1 : 0);
    auto integer = static_cast<std::uint64_t>(whole);
    if (fraction >= static_cast<std::uint64_t>(kScale[precision])) {
      fraction = 0;
      ++integer;
    }
    if (std::signbit(v)) *out++ = '-';
    out = std::to_chars(out, out + 20, integer).ptr;
    if (precision == 0) return out;
    *out++ = '.';
    for (int i = precision; i-- > 0; fraction /= 10) out[i] = static_cast<char>('0' + fraction % 10);
    return out + precision;
  }
};

// Mean motion dot / 2 in columns 34-43: sign or blank, then ".dddddddd".
void putFirstDerivative(Line& line, double v) {
  Fixed f(std::fabs(v), 8);  // "0.00000016"
  std::string_view digits = f.text;
  if (digits.starts_with("0.")) digits.remove_prefix(1);
  char sign = v < 0 && digits != ".00000000" ? '-' : ' ';
  if (digits.size() >= 10) {
    line.put(33, 10, digits);
  } else {
    line.put(33, 10, digits);
    line.c[33 + 10 - digits.size() - 1] = sign;
  }
}

// The 8-column exponent form " 12345-6": sign or blank, five digits with an
// assumed point in front, the exponent of ten with its sign. Zero and values
// below 1e-10 are " 00000-0"; values of 1e9 and above are cut to 99999+9.
void putExponentField(Line& line, std::size_t first, double v) {
  double a = std::fabs(v);
  char* out = line.c + first;
  std::memcpy(out, " 00000-0", 8);
  if (!(a >= 1e-10)) return;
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
  if (e < -9) return;
  out[0] = v < 0 ? '-' : ' ';
  if (e > 9) {
    std::memcpy(out + 1, "99999+9", 7);
    return;
  }
  for (int i = 5; i >= 1; --i, digits /= 10) out[i] = static_cast<char>('0' + digits % 10);
  out[6] = e < 0 ? '-' : '+';
  out[7] = static_cast<char>('0' + std::abs(e));
}

// A whole number 0 <= n < 10^width in `width` columns from `first`, with
// blanks or zeros in front.
void putWhole(Line& line, std::size_t first, std::size_t width, long n, char pad) {
  for (std::size_t i = width; i-- > 0;) {
    line.c[first + i] = n > 0 || i + 1 == width ? static_cast<char>('0' + n % 10) : pad;
    n /= 10;
  }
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
  std::string s(5, '0');
  long digits = n < 100000 ? n : n % 10000;
  for (std::size_t i = 5; i-- > 0 && digits > 0; digits /= 10) s[i] = static_cast<char>('0' + digits % 10);
  if (n >= 100000) s[0] = kAlpha5Letters[static_cast<std::size_t>(n / 10000 - 10)];
  return s;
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
  // Cut to the limit before the empty test: a name whose first hundred
  // characters are blanks (or were control characters) is empty too.
  if (s.name.size() > kNameLimit) s.name.resize(kNameLimit);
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
  return {std::move(s), "", 0};
}

void writeTleLines(const ElementSet& set, char (&line1)[69], char (&line2)[69]) {
  std::string number = alpha5(set.catalogueNumber);
  Line l1;
  l1.c[0] = '1';
  l1.put(2, 5, number);
  l1.c[7] = set.classification >= 'A' && set.classification <= 'Z' ? set.classification : 'U';
  std::string_view designator = std::string_view(set.internationalDesignator).substr(0, 8);
  std::memcpy(l1.c + 9, designator.data(), designator.size());
  putWhole(l1, 18, 2, ((set.epochYear % 100) + 100) % 100, '0');
  // The epoch day to 8 decimals; a day that rounds up to the next whole day
  // stays in the same column width.
  l1.put(20, 12, Fixed(set.epochDay, 8, 12).text);
  putFirstDerivative(l1, set.meanMotionDot);
  putExponentField(l1, 44, set.meanMotionDdot);
  putExponentField(l1, 53, set.bstar);
  l1.c[62] = static_cast<char>('0' + (set.ephemerisType % 10 + 10) % 10);
  putWhole(l1, 64, 4, ((set.elementSetNumber % 10000) + 10000) % 10000, ' ');

  long ecc = std::lround(set.eccentricity * 1e7);
  if (ecc < 0) ecc = 0;
  if (ecc > 9999999) ecc = 9999999;
  Line l2;
  l2.c[0] = '2';
  l2.put(2, 5, number);
  l2.put(8, 8, Fixed(set.inclination, 4).text);
  l2.put(17, 8, Fixed(set.raan, 4).text);
  putWhole(l2, 26, 7, ecc, '0');
  l2.put(34, 8, Fixed(set.argPerigee, 4).text);
  l2.put(43, 8, Fixed(set.meanAnomaly, 4).text);
  l2.put(52, 11, Fixed(set.meanMotion, 8).text);
  putWhole(l2, 63, 5, ((set.revolutionNumber % 100000) + 100000) % 100000, ' ');
  l1.checksum();
  l2.checksum();
  std::memcpy(line1, l1.c, 69);
  std::memcpy(line2, l2.c, 69);
}

std::array<std::string, 2> formatTleLines(const ElementSet& set) {
  char line1[69], line2[69];
  writeTleLines(set, line1, line2);
  return {std::string(line1, 69), std::string(line2, 69)};
}

}  // namespace elements
