// SPDX-License-Identifier: GPL-3.0-or-later
// The scan of the element lines, as the C library's formatted input read
// them: widths count the sign and digits but not the white space before a
// number; a skip takes its characters whatever they are. Only decimal
// numbers are understood (no hexadecimal, infinity or NaN forms), as in
// the DOS library the bulletins were made for.
#include "converter/element_scan.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

namespace converter {

namespace {

constexpr std::size_t kLine1Skip = 18;
constexpr std::size_t kLine1SkipTab = 17;    // when the 15th character is a TAB
constexpr std::size_t kLine1TabColumn = 14;  // the 15th character, from 0
constexpr std::size_t kLine2Skip = 8;
constexpr std::size_t kMeanMotionColumn = 52;  // column 53, from 0
constexpr std::size_t kMeanMotionWidth = 11;
constexpr std::size_t kOrbitColumn = 63;  // column 64, from 0
constexpr std::size_t kOrbitWidth = 5;

bool isWhite(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The text the C string functions saw: everything before a NUL character.
std::string_view cString(std::string_view line) { return line.substr(0, line.find('\0')); }

// Length of the longest prefix of `s` (at most `width` characters) that
// is, or may still become, a decimal real; and whether that prefix is a
// complete number.
struct RealPrefix {
  std::size_t length = 0;  // what formatted input takes
  bool complete = false;
  std::size_t mantissaLength = 0;  // the part before any exponent
  bool mantissaComplete = false;
};

RealPrefix realPrefix(std::string_view s, std::size_t width) {
  std::size_t n = std::min(s.size(), width);
  std::size_t i = 0;
  RealPrefix best;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  std::size_t digitsStart = i;
  while (i < n && isDigit(s[i])) ++i;
  bool mantissaDigits = i > digitsStart;
  if (i < n && s[i] == '.') {
    std::size_t fractionStart = ++i;
    while (i < n && isDigit(s[i])) ++i;
    mantissaDigits = mantissaDigits || i > fractionStart;
  }
  best.length = best.mantissaLength = i;
  best.complete = best.mantissaComplete = mantissaDigits;
  if (!mantissaDigits) return best;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
    std::size_t expStart = j;
    while (j < n && isDigit(s[j])) ++j;
    bool expDigits = j > expStart;
    // Formatted input has taken the exponent characters either way; an
    // exponent without digits spoils the number.
    best.length = j;
    best.complete = expDigits;
  }
  return best;
}

// The text is a checked decimal number; the C library converts it (to the
// nearest value, out of range to infinity, as atof and scanf do). These
// programs never change the C locale, so the decimal point is ".".
double toDouble(std::string_view text) { return std::strtod(std::string(text).c_str(), nullptr); }
float toFloat(std::string_view text) { return std::strtof(std::string(text).c_str(), nullptr); }

// One line under formatted input: `ok` turns false at the first failure
// and every later step then does nothing.
struct Scanner {
  std::string_view s;
  std::size_t pos = 0;
  bool ok = true;

  void skip(std::size_t n) {
    if (!ok) return;
    if (s.size() - pos < n) {
      ok = false;
      return;
    }
    pos += n;
  }
  void passWhite() {
    while (pos < s.size() && isWhite(s[pos])) ++pos;
  }
  std::optional<std::string_view> realText(std::size_t width) {
    if (!ok) return std::nullopt;
    passWhite();
    RealPrefix p = realPrefix(s.substr(pos), width);
    std::string_view text = s.substr(pos, p.length);
    pos += p.length;
    if (!p.complete) {
      ok = false;
      return std::nullopt;
    }
    return text;
  }
  void readReal(std::size_t width, float& target) {
    if (auto t = realText(width)) target = toFloat(*t);
  }
  void readReal(std::size_t width, double& target) {
    if (auto t = realText(width)) target = toDouble(*t);
  }
  void readInt(std::size_t width, float& target) {
    if (!ok) return;
    passWhite();
    std::size_t end = std::min(s.size(), pos + width);
    bool negative = false;
    if (pos < end && (s[pos] == '+' || s[pos] == '-')) negative = s[pos++] == '-';
    std::size_t digitsStart = pos;
    int value = 0;
    while (pos < end && isDigit(s[pos])) value = value * 10 + (s[pos++] - '0');
    if (pos == digitsStart) {
      ok = false;
      return;
    }
    target = static_cast<float>(negative ? -value : value);
  }
};

std::string_view columns(std::string_view line, std::size_t from, std::size_t width) {
  return from < line.size() ? line.substr(from, width) : std::string_view();
}

}  // namespace

double leadingReal(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isWhite(text[i])) ++i;
  text.remove_prefix(i);
  // The longest prefix that is a complete number: "1.5e" reads as 1.5.
  RealPrefix p = realPrefix(text, text.size());
  if (p.complete) return toDouble(text.substr(0, p.length));
  if (p.mantissaComplete) return toDouble(text.substr(0, p.mantissaLength));
  return 0;
}

void scanElementLine1(std::string_view line, records::ElementRecord& working) {
  Scanner sc{cString(line)};
  bool tab = sc.s.size() > kLine1TabColumn && sc.s[kLine1TabColumn] == '\t';
  sc.skip(tab ? kLine1SkipTab : kLine1Skip);
  sc.readInt(2, working.epochYear);
  sc.readReal(12, working.epochDay);
}

void scanElementLine2(std::string_view line, records::ElementRecord& working) {
  Scanner sc{cString(line)};
  sc.skip(kLine2Skip);
  sc.readReal(8, working.inclination);
  sc.skip(1);
  sc.readReal(8, working.raan);
  sc.skip(1);
  sc.readReal(7, working.eccentricity);
  sc.skip(1);
  sc.readReal(8, working.argPerigee);
  sc.skip(1);
  sc.readReal(8, working.meanAnomaly);
}

void readMotionAndOrbit(std::string_view line, records::ElementRecord& working) {
  std::string_view s = cString(line);
  working.meanMotion = leadingReal(columns(s, kMeanMotionColumn, kMeanMotionWidth));
  working.epochOrbit = static_cast<float>(leadingReal(columns(s, kOrbitColumn, kOrbitWidth)));
}

void scaleEccentricity(records::ElementRecord& working) {
  working.eccentricity = static_cast<float>(static_cast<double>(working.eccentricity) * 1e-7);
}

}  // namespace converter
