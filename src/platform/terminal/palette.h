// SPDX-License-Identifier: GPL-3.0-or-later
// The 16 PC colours in a terminal: their RGB values, the xterm 256-colour
// indices that show them, and the colour pair and attributes of a PC
// attribute byte for each kind of terminal.
#pragma once
#include <array>
#include <cstdint>

namespace platform {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// The CGA palette: black, blue #0000AA, green, cyan, red, magenta, brown
// #AA5500, light grey, dark grey #555555, the light colours, white.
extern const std::array<Rgb, 16> kPcPalette;

// RGB of an xterm 256-colour index (16-231 the 6x6x6 cube, 232-255 greys;
// 0-15 as xterm's defaults).
Rgb xterm256Rgb(int index);
// The index of 16-255 nearest to `rgb` (the themable 0-15 are avoided).
int nearestXterm256(Rgb rgb);

// A level 0-255 on curses' init_color scale 0-1000, rounded up so that the
// conversion back to 0-255 (truncating or rounding) gives the same level.
short curseLevelOf(std::uint8_t level);

enum class ColourDepth {
  None,     // monochrome: attributes only
  Eight,    // 8 colours, pairs 0-63 (0 black on black); the light colours as bold
  Sixteen,  // 16 colours in the ANSI order
  Full256,  // fixed 256-colour indices
};

// What one PC attribute byte is drawn with.
struct CellStyle {
  short pair = 0;  // 0: the terminal's default colours
  bool bold = false;
  bool blink = false;
  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

CellStyle styleOf(std::uint8_t attribute, ColourDepth depth);
// Pairs the depth sets up (1 .. pairsNeeded) and what each pair is made of.
int pairsNeeded(ColourDepth depth);
struct PairColours {
  short foreground = 0, background = 0;  // terminal colour numbers
};
PairColours coloursOfPair(int pair, ColourDepth depth);
// The terminal colour number of PC colour 0-15 at a depth.
short terminalColourOf(int pcColour, ColourDepth depth);

}  // namespace platform
