// BASIC number output: free format (PRINT x), masks (PRINT USING), print
// zones and TAB. Pure text functions; every screen and report uses them.
#pragma once
#include <initializer_list>
#include <string>
#include <string_view>

namespace shell {

// A value with its BASIC width: single (7 significant digits) or double (16).
struct BasicNumber {
  double value = 0;
  bool isDouble = false;
};
inline BasicNumber single(float v) { return {static_cast<double>(v), false}; }
inline BasicNumber dbl(double v) { return {v, true}; }

// PRINT x: sign or blank, shortest form (".5", "1E+07"), one trailing blank.
std::string formatFree(BasicNumber n);
// PRINT USING mask; values: fields taken in turn, literal text copied,
// "%" before a value too wide for its field.
std::string formatUsing(std::string_view mask, std::initializer_list<BasicNumber> values);

constexpr int kPrintZoneWidth = 14;
// Blanks from column `col` (1-based) up to the next print zone.
int blanksToNextZone(int col);

}  // namespace shell
