// SPDX-License-Identifier: GPL-3.0-or-later
// BASIC number output: free format (PRINT x), masks (PRINT USING), print
// zones and TAB. Pure text functions; every screen and report uses them.
//
// Free format (PRINT x): a blank or "-", the digits, one trailing blank.
// The value is first rounded to 7 significant digits (a single) or 16 (a
// double), trailing zeros dropped. It is written without an exponent when
// that form needs at most 7 (16) digit positions, the zeros between the
// point and the first digit counting as positions: 9999999, 1234567,
// .0001234 and .0000001 stay fixed; 10000000 is "1E+07", 1.234568E-05 and
// 1E-08 take the exponent form. The exponent letter is E for a single and D
// for a double, then its sign and at least two digits. No zero stands
// before the point (".5", "-.25").
//
// Masks (PRINT USING): "#" digit positions, "." the point, a "+" in front of
// a field writes the sign; all other characters are copied. The value is
// rounded half away from zero on its 7 (16) digit decimal form, so 2.675
// as a single fills "#.##" as 2.68. Without a "+" a minus takes a digit
// position; -0.4 in "###" is " -0" (the sign is that of the value). A 0
// stands before the point when there is a position for it ("  0.50"). A
// value too wide is written in full after "%". Several values take the
// fields in turn; more values than fields start the mask again; after the
// last value the literal text up to the next field is still written.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace console {

// A value with its BASIC width: single (7 significant digits) or double (16).
struct BasicNumber {
  double value = 0;
  bool isDouble = false;
};
inline BasicNumber single(float v) { return {static_cast<double>(v), false}; }
inline BasicNumber dbl(double v) { return {v, true}; }

// The value rounded to its significant digits (7 for a single, 16 for a
// double): value = 0.digits x 10^exponent, digits without leading or
// trailing zeros, count 0 for zero. For a finite value only.
struct SignificantDigits {
  bool negative = false;
  char digits[17] = {};
  int count = 0;
  int exponent = 0;
};
SignificantDigits significantDigitsOf(BasicNumber n);

// PRINT x: sign or blank, shortest form (".5", "1E+07"), one trailing blank.
std::string formatFree(BasicNumber n);
void appendFree(std::string& out, BasicNumber n);  // the same, added to `out`

// A PRINT USING mask taken apart once: its literal runs and its fields.
struct UsingField {
  bool plus = false;     // sign position in front
  int intPositions = 0;  // "#" before the point
  bool point = false;
  int decimals = 0;  // "#" after the point
};
struct UsingPart {
  bool isField = false;
  std::string literal;
  UsingField field;
};
struct UsingMask {
  std::vector<UsingPart> parts;
  bool hasField = false;
};
UsingMask parseUsingMask(std::string_view mask);

// PRINT USING mask; values: fields taken in turn, literal text copied,
// "%" before a value too wide for its field. A mask without any field
// raises DosError 5 ("Illegal function call"), as BASIC does.
std::string formatUsing(std::string_view mask, std::initializer_list<BasicNumber> values);
std::string formatUsing(const UsingMask& mask, std::initializer_list<BasicNumber> values);
// The same, added to `out` (no string per field or per call).
void appendUsing(std::string& out, const UsingMask& mask, std::initializer_list<BasicNumber> values);

constexpr int kPrintZoneWidth = 14;
// Blanks from column `col` (1-based) up to the next print zone.
int blanksToNextZone(int col);
// TAB(target) from column `col`: the blanks up to the target column, or -1
// when `col` is already past it (the output then goes on at the target
// column of the next line).
int blanksToTab(int col, int target);

}  // namespace console
