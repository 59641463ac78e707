#include "console/numfmt.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/error.h"

namespace console {
namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

// A number as BASIC holds it for output: value = 0.digits x 10^exponent.
// `digits` has no leading or trailing zeros; it is empty for zero.
struct Decimal {
  bool negative = false;
  std::string digits;
  int exponent = 0;
};

int significantDigits(BasicNumber n) { return n.isDouble ? kDoubleDigits : kSingleDigits; }

// The value a BasicNumber stands for: a single is taken at float width.
double widthValue(BasicNumber n) {
  return n.isDouble ? n.value : static_cast<double>(static_cast<float>(n.value));
}

// Round to the number's significant digits. The float or double is exact in
// a double, and printf rounds the exact binary value, so a single 0.1 gives
// "1000000" and never the widened 0.10000000149.
Decimal decimalOf(BasicNumber n) {
  Decimal d;
  const double v = widthValue(n);
  if (v == 0) return d;
  d.negative = v < 0;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", significantDigits(n) - 1, std::fabs(v));
  // buf: "d.dddddde+XX"
  std::string mantissa;
  const char* p = buf;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') mantissa += *p;
  const int exp10 = *p == 'e' ? std::atoi(p + 1) : 0;
  while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
  d.digits = mantissa;
  d.exponent = exp10 + 1;
  return d;
}

// The fixed form without sign: "1234567", "12.5", ".0001234".
std::string fixedBody(const Decimal& d) {
  const int k = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= k) return d.digits + std::string(e - k, '0');
  if (e > 0) return d.digits.substr(0, e) + "." + d.digits.substr(e);
  return "." + std::string(-e, '0') + d.digits;
}

// The exponent form without sign: "1E+07", "1.234568E-05", "2.5D+20".
std::string exponentBody(const Decimal& d, char letter) {
  std::string s(1, d.digits[0]);
  if (d.digits.size() > 1) s += "." + d.digits.substr(1);
  const int exp10 = d.exponent - 1;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%c%c%02d", letter, exp10 < 0 ? '-' : '+', std::abs(exp10));
  return s + buf;
}

// Digit positions the fixed form needs (zeros after the point included).
int fixedPositions(const Decimal& d) {
  const int k = static_cast<int>(d.digits.size());
  const int e = d.exponent;
  if (e >= k) return e;
  if (e > 0) return k;
  return k - e;
}

std::string nonFiniteText(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Inf" : "Inf";
}

// --- masks ---

struct Field {
  bool plus = false;      // sign position in front
  int intPositions = 0;   // "#" before the point
  bool point = false;
  int decimals = 0;       // "#" after the point
};

struct MaskPart {
  bool isField = false;
  std::string literal;
  Field field;
};

bool startsField(std::string_view m, std::size_t i) {
  auto at = [&](std::size_t j) { return j < m.size() ? m[j] : '\0'; };
  if (at(i) == '#') return true;
  if (at(i) == '.' && at(i + 1) == '#') return true;
  if (at(i) == '+') return at(i + 1) == '#' || (at(i + 1) == '.' && at(i + 2) == '#');
  return false;
}

std::vector<MaskPart> parseMask(std::string_view m) {
  std::vector<MaskPart> parts;
  std::size_t i = 0;
  while (i < m.size()) {
    if (!startsField(m, i)) {
      if (parts.empty() || parts.back().isField) parts.push_back({});
      parts.back().literal += m[i++];
      continue;
    }
    MaskPart part;
    part.isField = true;
    if (m[i] == '+') {
      part.field.plus = true;
      ++i;
    }
    while (i < m.size() && m[i] == '#') {
      ++part.field.intPositions;
      ++i;
    }
    if (i < m.size() && m[i] == '.') {
      part.field.point = true;
      ++i;
      while (i < m.size() && m[i] == '#') {
        ++part.field.decimals;
        ++i;
      }
    }
    parts.push_back(part);
  }
  return parts;
}

// The integer and fraction digits of |d| rounded to `decimals` places, half
// away from zero on the decimal digits. The integer part has no leading zeros
// ("" for a value below 1).
void roundFixed(const Decimal& d, int decimals, std::string& intPart, std::string& fraction) {
  std::string digits = d.digits;
  int e = d.exponent;
  const int keep = e + decimals;  // digits that stay left of the cut
  if (keep < 0) {
    digits.clear();
  } else if (keep < static_cast<int>(digits.size())) {
    const bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
      int j = keep - 1;
      while (j >= 0 && digits[j] == '9') digits[j--] = '0';
      if (j >= 0) {
        ++digits[j];
      } else {
        digits.insert(digits.begin(), '1');
        ++e;
      }
    }
  }
  // Lay the digits out around the point.
  intPart.clear();
  fraction.assign(decimals, '0');
  for (int i = 0; i < static_cast<int>(digits.size()); ++i) {
    const int place = e - 1 - i;  // power of ten of this digit
    if (place >= 0) {
      if (intPart.empty()) intPart.assign(place + 1, '0');
      intPart[intPart.size() - 1 - place] = digits[i];
    } else if (-place <= decimals) {
      fraction[-place - 1] = digits[i];
    }
  }
  const auto nz = intPart.find_first_not_of('0');
  intPart = nz == std::string::npos ? std::string() : intPart.substr(nz);
}

std::string formatField(const Field& f, BasicNumber n) {
  const double v = widthValue(n);
  if (!std::isfinite(v)) return "%" + nonFiniteText(v);
  const Decimal d = decimalOf(n);
  std::string intPart, fraction;
  roundFixed(d, f.decimals, intPart, fraction);
  const bool negative = d.negative;
  std::string sign;
  if (f.plus)
    sign = negative ? "-" : "+";
  else if (negative)
    sign = "-";
  const std::string tail = f.point ? "." + fraction : std::string();

  // Positions for sign and digits: the "+" is a position of its own,
  // otherwise a minus takes one of the digit positions.
  const int positions = f.intPositions + (f.plus ? 1 : 0);
  const int needed = static_cast<int>(sign.size() + intPart.size());
  if (needed > positions) {
    const std::string whole = intPart.empty() ? "0" : intPart;
    return "%" + sign + whole + tail;
  }
  // A leading 0 where there is room for it.
  std::string digits = intPart;
  if (digits.empty() && needed < positions) digits = "0";
  const int used = static_cast<int>(sign.size() + digits.size());
  return std::string(positions - used, ' ') + sign + digits + tail;
}

}  // namespace

std::string formatFree(BasicNumber n) {
  const double v = widthValue(n);
  if (!std::isfinite(v)) return (v < 0 ? "" : " ") + nonFiniteText(v) + " ";
  const Decimal d = decimalOf(n);
  if (d.digits.empty()) return " 0 ";
  const std::string body = fixedPositions(d) <= significantDigits(n)
                               ? fixedBody(d)
                               : exponentBody(d, n.isDouble ? 'D' : 'E');
  return (d.negative ? "-" : " ") + body + " ";
}

std::string formatUsing(std::string_view mask, std::initializer_list<BasicNumber> values) {
  const std::vector<MaskPart> parts = parseMask(mask);
  bool hasField = false;
  for (const MaskPart& p : parts) hasField = hasField || p.isField;
  if (!hasField && values.size() > 0)
    throw platform::DosError(platform::kIllegalFunctionCall, "PRINT USING mask without a field");

  std::string out;
  auto next = values.begin();
  std::size_t i = 0;
  for (;;) {
    if (i == parts.size()) {
      if (next == values.end()) break;
      i = 0;  // more values than fields: the mask starts again
    }
    const MaskPart& p = parts[i++];
    if (!p.isField) {
      out += p.literal;
      continue;
    }
    if (next == values.end()) break;
    out += formatField(p.field, *next++);
  }
  return out;
}

int blanksToNextZone(int col) {
  if (col < 1) col = 1;
  const int nextZone = ((col - 1) / kPrintZoneWidth + 1) * kPrintZoneWidth + 1;
  return nextZone - col;
}

int blanksToTab(int col, int target) {
  if (target < 1) target = 1;
  return col <= target ? target - col : -1;
}

}  // namespace console
