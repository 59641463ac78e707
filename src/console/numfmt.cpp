// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/numfmt.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/error.h"

namespace console {
namespace {

constexpr int kSingleDigits = 7;
constexpr int kDoubleDigits = 16;

int significantDigits(BasicNumber n) { return n.isDouble ? kDoubleDigits : kSingleDigits; }

// The value a BasicNumber stands for: a single is taken at float width.
double widthValue(BasicNumber n) { return n.isDouble ? n.value : static_cast<double>(static_cast<float>(n.value)); }

void appendDecimal(std::string& out, int value) {
  char buf[16];
  auto r = std::to_chars(buf, buf + sizeof buf, value);
  out.append(buf, r.ptr);
}

// The fixed form without sign: "1234567", "12.5", ".0001234".
void appendFixedBody(std::string& out, const SignificantDigits& d) {
  const int k = d.count;
  const int e = d.exponent;
  if (e >= k) {
    out.append(d.digits, k);
    out.append(static_cast<std::size_t>(e - k), '0');
  } else if (e > 0) {
    out.append(d.digits, e);
    out += '.';
    out.append(d.digits + e, k - e);
  } else {
    out += '.';
    out.append(static_cast<std::size_t>(-e), '0');
    out.append(d.digits, k);
  }
}

// The exponent form without sign: "1E+07", "1.234568E-05", "2.5D+20".
void appendExponentBody(std::string& out, const SignificantDigits& d, char letter) {
  out += d.digits[0];
  if (d.count > 1) {
    out += '.';
    out.append(d.digits + 1, d.count - 1);
  }
  const int exp10 = d.exponent - 1;
  out += letter;
  out += exp10 < 0 ? '-' : '+';
  if (std::abs(exp10) < 10) out += '0';
  appendDecimal(out, std::abs(exp10));
}

// Digit positions the fixed form needs (zeros after the point included).
int fixedPositions(const SignificantDigits& d) {
  const int k = d.count;
  const int e = d.exponent;
  if (e >= k) return e;
  if (e > 0) return k;
  return k - e;
}

const char* nonFiniteText(double v) {
  if (std::isnan(v)) return "NaN";
  return v < 0 ? "-Inf" : "Inf";
}

// --- masks ---

bool startsField(std::string_view m, std::size_t i) {
  auto at = [&](std::size_t j) { return j < m.size() ? m[j] : '\0'; };
  if (at(i) == '#') return true;
  if (at(i) == '.' && at(i + 1) == '#') return true;
  if (at(i) == '+') return at(i + 1) == '#' || (at(i + 1) == '.' && at(i + 2) == '#');
  return false;
}

// |value| rounded to `decimals` places, half away from zero on the decimal
// digits: up to 17 digits (a carry adds one in front), value = 0.digits x
// 10^exponent; count 0 when nothing is left of it.
struct Rounded {
  char digits[18];
  int count = 0;
  int exponent = 0;
};

Rounded roundFixed(const SignificantDigits& d, int decimals) {
  Rounded r;
  r.exponent = d.exponent;
  const int keep = d.exponent + decimals;  // digits that stay left of the cut
  if (keep < 0 || d.count == 0) return r;
  int count = keep < d.count ? keep : d.count;
  char* digits = r.digits + 1;  // room for a carry in front
  std::copy(d.digits, d.digits + count, digits);
  if (keep < d.count && d.digits[keep] >= '5') {
    int j = count - 1;
    while (j >= 0 && digits[j] == '9') digits[j--] = '0';
    if (j >= 0) {
      ++digits[j];
    } else {
      --digits;
      digits[0] = '1';
      ++count;
      ++r.exponent;
    }
  }
  std::memmove(r.digits, digits, static_cast<std::size_t>(count));
  r.count = count;
  return r;
}

// Digits of the integer part (none for a value below 1).
int integerDigits(const Rounded& r) { return r.count > 0 && r.exponent > 0 ? r.exponent : 0; }

void appendIntegerPart(std::string& out, const Rounded& r) {
  const int n = integerDigits(r);
  const int fromDigits = n < r.count ? n : r.count;
  out.append(r.digits, fromDigits);
  out.append(static_cast<std::size_t>(n - fromDigits), '0');
}

// The point and `decimals` fraction digits.
void appendFraction(std::string& out, const Rounded& r, int decimals) {
  out += '.';
  for (int k = 1; k <= decimals; ++k) {  // the digit of 10^-k
    const int i = r.exponent - 1 + k;    // its index in the digits
    out += i >= 0 && i < r.count ? r.digits[i] : '0';
  }
}

void appendField(std::string& out, const UsingField& f, BasicNumber n) {
  const double v = widthValue(n);
  if (!std::isfinite(v)) {
    out += '%';
    out += nonFiniteText(v);
    return;
  }
  const SignificantDigits d = significantDigitsOf(n);
  const Rounded r = roundFixed(d, f.decimals);
  const char* sign = f.plus ? (d.negative ? "-" : "+") : (d.negative ? "-" : "");
  const int signLength = f.plus || d.negative ? 1 : 0;
  const int intLength = integerDigits(r);

  // Positions for sign and digits: the "+" is a position of its own,
  // otherwise a minus takes one of the digit positions.
  const int positions = f.intPositions + (f.plus ? 1 : 0);
  const int needed = signLength + intLength;
  if (needed > positions) {
    out += '%';
    out += sign;
    if (intLength == 0)
      out += '0';
    else
      appendIntegerPart(out, r);
  } else {
    // A leading 0 where there is room for it.
    const bool zero = intLength == 0 && needed < positions;
    const int used = needed + (zero ? 1 : 0);
    out.append(static_cast<std::size_t>(positions - used), ' ');
    out += sign;
    if (zero)
      out += '0';
    else
      appendIntegerPart(out, r);
  }
  if (f.point) appendFraction(out, r, f.decimals);
}

}  // namespace

// Round to the number's significant digits. The float or double is exact in
// a double, and to_chars rounds the exact binary value (as printf's %.*e
// does), so a single 0.1 gives "1000000" and never the widened 0.10000000149.
SignificantDigits significantDigitsOf(BasicNumber n) {
  SignificantDigits d;
  const double v = widthValue(n);
  if (v == 0 || !std::isfinite(v)) return d;
  d.negative = v < 0;
  char buf[40];
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, significantDigits(n) - 1);
  // buf: "d.dddddde+XX" (or "de+XX" for one digit)
  const char* p = buf;
  for (; p < r.ptr && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') d.digits[d.count++] = *p;
  int exp10 = 0;
  if (p < r.ptr) {
    const char* q = p + 1;
    if (q < r.ptr && *q == '+') ++q;  // from_chars takes a minus only
    std::from_chars(q, r.ptr, exp10);
  }
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
  d.exponent = exp10 + 1;
  return d;
}

void appendFree(std::string& out, BasicNumber n) {
  const double v = widthValue(n);
  if (!std::isfinite(v)) {
    if (!(v < 0)) out += ' ';
    out += nonFiniteText(v);
    out += ' ';
    return;
  }
  const SignificantDigits d = significantDigitsOf(n);
  if (d.count == 0) {
    out += " 0 ";
    return;
  }
  out += d.negative ? '-' : ' ';
  if (fixedPositions(d) <= significantDigits(n))
    appendFixedBody(out, d);
  else
    appendExponentBody(out, d, n.isDouble ? 'D' : 'E');
  out += ' ';
}

std::string formatFree(BasicNumber n) {
  std::string out;
  appendFree(out, n);
  return out;
}

UsingMask parseUsingMask(std::string_view m) {
  UsingMask mask;
  std::vector<UsingPart>& parts = mask.parts;
  std::size_t i = 0;
  while (i < m.size()) {
    if (!startsField(m, i)) {
      if (parts.empty() || parts.back().isField) parts.push_back({});
      parts.back().literal += m[i++];
      continue;
    }
    UsingPart part;
    part.isField = true;
    mask.hasField = true;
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
  return mask;
}

void appendUsing(std::string& out, const UsingMask& mask, std::initializer_list<BasicNumber> values) {
  if (!mask.hasField && values.size() > 0)
    throw platform::DosError(platform::kIllegalFunctionCall, "PRINT USING mask without a field");
  const std::vector<UsingPart>& parts = mask.parts;
  auto next = values.begin();
  std::size_t i = 0;
  for (;;) {
    if (i == parts.size()) {
      if (next == values.end()) break;
      i = 0;  // more values than fields: the mask starts again
    }
    const UsingPart& p = parts[i++];
    if (!p.isField) {
      out += p.literal;
      continue;
    }
    if (next == values.end()) break;
    appendField(out, p.field, *next++);
  }
}

std::string formatUsing(const UsingMask& mask, std::initializer_list<BasicNumber> values) {
  std::string out;
  appendUsing(out, mask, values);
  return out;
}

std::string formatUsing(std::string_view mask, std::initializer_list<BasicNumber> values) {
  return formatUsing(parseUsingMask(mask), values);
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
