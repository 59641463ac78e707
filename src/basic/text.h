// SPDX-License-Identifier: GPL-3.0-or-later
// BASIC's text functions that more than one program needs: UCASE$ and the
// number scan behind VAL and INPUT.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace basic {

// UCASE$: a to z become A to Z; every other byte stays as it is.
std::string upperCase(std::string_view text);

// The longest leading number of a text: sign, digits, point, exponent E or
// D (BASIC's double exponent letter). `length` is 0 when there is none.
struct ScannedNumber {
  std::size_t length = 0;
  std::string normalized;  // for strtod: the prefix with D as E, no dangling exponent
  bool hasDigits = false;
};
ScannedNumber scanNumber(std::string_view s);

// VAL: the leading number after any blanks, 0 when there is none. A number
// beyond the range of the reals comes back infinite; BASIC raises Overflow
// there, which the caller does (this layer knows no run-time errors).
double val(std::string_view text);

}  // namespace basic
