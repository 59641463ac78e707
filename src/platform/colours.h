// SPDX-License-Identifier: GPL-3.0-or-later
// The sixteen colours of the CGA text attribute, in the PC's own order, as
// the old programs name them in COLOR f, b. A foreground of 16-31 blinks.
#pragma once

namespace platform::cga {

enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kBrown = 6,
  kLightGrey = 7,
  kDarkGrey = 8,
  kLightBlue = 9,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightRed = 12,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
};

// The blinking form of a foreground colour (COLOR 30 is blinking yellow).
constexpr int blinking(Colour c) { return c + 16; }

}  // namespace platform::cga
