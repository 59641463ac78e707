// SPDX-License-Identifier: GPL-3.0-or-later
// PC colours to terminal colours.
#include "platform/terminal/palette.h"

#include <limits>

namespace platform {

const std::array<Rgb, 16> kPcPalette = {{
    {0x00, 0x00, 0x00},
    {0x00, 0x00, 0xAA},
    {0x00, 0xAA, 0x00},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00},
    {0xAA, 0x00, 0xAA},
    {0xAA, 0x55, 0x00},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0x55, 0x55, 0xFF},
    {0x55, 0xFF, 0x55},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55},
    {0xFF, 0x55, 0xFF},
    {0xFF, 0xFF, 0x55},
    {0xFF, 0xFF, 0xFF},
}};

namespace {

// The ANSI colour numbers in PC order: the PC has blue at 1 and red at 4,
// the ANSI order has red at 1 and blue at 4.
constexpr std::array<short, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<std::uint8_t, 6> kCubeLevels = {0, 95, 135, 175, 215, 255};

constexpr std::array<Rgb, 16> kXtermBase = {{
    {0, 0, 0},
    {205, 0, 0},
    {0, 205, 0},
    {205, 205, 0},
    {0, 0, 238},
    {205, 0, 205},
    {0, 205, 205},
    {229, 229, 229},
    {127, 127, 127},
    {255, 0, 0},
    {0, 255, 0},
    {255, 255, 0},
    {92, 92, 255},
    {255, 0, 255},
    {0, 255, 255},
    {255, 255, 255},
}};

int distance2(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

}  // namespace

Rgb xterm256Rgb(int index) {
  if (index < 0 || index > 255) return {};
  if (index < 16) return kXtermBase[static_cast<std::size_t>(index)];
  if (index < 232) {
    const int i = index - 16;
    return {kCubeLevels[static_cast<std::size_t>(i / 36)], kCubeLevels[static_cast<std::size_t>(i / 6 % 6)],
            kCubeLevels[static_cast<std::size_t>(i % 6)]};
  }
  const auto grey = static_cast<std::uint8_t>(8 + 10 * (index - 232));
  return {grey, grey, grey};
}

int nearestXterm256(Rgb rgb) {
  int best = 16, bestDistance = std::numeric_limits<int>::max();
  for (int index = 16; index < 256; ++index) {
    const int d = distance2(rgb, xterm256Rgb(index));
    if (d < bestDistance) {
      best = index;
      bestDistance = d;
    }
  }
  return best;
}

short curseLevelOf(std::uint8_t level) { return static_cast<short>((level * 1000 + 254) / 255); }

short terminalColourOf(int pcColour, ColourDepth depth) {
  pcColour &= 15;
  switch (depth) {
    case ColourDepth::Full256:
      return static_cast<short>(nearestXterm256(kPcPalette[static_cast<std::size_t>(pcColour)]));
    case ColourDepth::Sixteen:
      return static_cast<short>(kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)] + (pcColour & 8));
    default: return kAnsiOfPc[static_cast<std::size_t>(pcColour & 7)];
  }
}

CellStyle styleOf(std::uint8_t attribute, ColourDepth depth) {
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  CellStyle style;
  style.blink = (attribute & 0x80) != 0;
  switch (depth) {
    case ColourDepth::Full256:
    case ColourDepth::Sixteen: style.pair = static_cast<short>(1 + foreground + 16 * background); break;
    case ColourDepth::Eight:
      // Pair 0 is black on black here (the terminal's default colours are
      // set so), which fits the 64 combinations into the 64 pairs that
      // 8-colour terminals commonly offer.
      style.pair = static_cast<short>((foreground & 7) + 8 * background);
      style.bold = foreground >= 8;
      break;
    case ColourDepth::None: style.bold = foreground >= 8; break;
  }
  return style;
}

int pairsNeeded(ColourDepth depth) {
  switch (depth) {
    case ColourDepth::Full256:
    case ColourDepth::Sixteen: return 16 * 8;
    case ColourDepth::Eight: return 8 * 8 - 1;  // and pair 0
    default: return 0;
  }
}

PairColours coloursOfPair(int pair, ColourDepth depth) {
  if (depth == ColourDepth::Eight) return {terminalColourOf(pair % 8, depth), terminalColourOf(pair / 8, depth)};
  const int n = pair - 1;
  return {terminalColourOf(n % 16, depth), terminalColourOf(n / 16, depth)};
}

}  // namespace platform
