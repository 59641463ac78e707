// SPDX-License-Identifier: GPL-3.0-or-later
#include "basic/text.h"

#include <cstdlib>

namespace basic {

std::string upperCase(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

ScannedNumber scanNumber(std::string_view s) {
  ScannedNumber r;
  std::size_t i = 0;
  auto digitAt = [&](std::size_t j) { return j < s.size() && s[j] >= '0' && s[j] <= '9'; };
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  while (digitAt(i)) ++i, r.hasDigits = true;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (digitAt(i)) ++i, r.hasDigits = true;
  }
  if (!r.hasDigits) return r;
  r.normalized = std::string(s.substr(0, i));
  r.length = i;
  if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) ++j;
    const std::size_t digitsStart = j;
    while (digitAt(j)) ++j;
    // "1E" reads as 1, with the letter taken as part of the number.
    r.length = j;
    if (j > digitsStart) r.normalized += "E" + std::string(s.substr(i + 1, j - i - 1));
  }
  return r;
}

double val(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return 0;
  const ScannedNumber n = scanNumber(text.substr(first));
  if (!n.hasDigits) return 0;
  return std::strtod(n.normalized.c_str(), nullptr);
}

}  // namespace basic
