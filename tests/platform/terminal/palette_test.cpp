// SPDX-License-Identifier: GPL-3.0-or-later
// PC colours to terminal colours.
#include <gtest/gtest.h>

#include "platform/screen.h"
#include "platform/terminal/palette.h"

namespace platform {
namespace {

TEST(Palette, XtermIndicesNearestToTheCgaColours) {
  // Expected from the xterm cube levels 0, 95, 135, 175, 215, 255 and the
  // greys 8 + 10 n: #AA is nearest to 175, #55 to 95.
  const int want[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc) EXPECT_EQ(terminalColourOf(pc, ColourDepth::Full256), want[pc]) << "PC colour " << pc;
}

TEST(Palette, XtermCubeAndGreys) {
  EXPECT_EQ(xterm256Rgb(16), (Rgb{0, 0, 0}));
  EXPECT_EQ(xterm256Rgb(19), (Rgb{0, 0, 175}));
  EXPECT_EQ(xterm256Rgb(130), (Rgb{175, 95, 0}));
  EXPECT_EQ(xterm256Rgb(231), (Rgb{255, 255, 255}));
  EXPECT_EQ(xterm256Rgb(232), (Rgb{8, 8, 8}));
  EXPECT_EQ(xterm256Rgb(255), (Rgb{238, 238, 238}));
  EXPECT_EQ(nearestXterm256({0, 0, 0}), 16);  // never the themable 0-15
}

TEST(Palette, CurseLevelsConvertBackToTheSameLevel) {
  for (int level : {0x00, 0x55, 0xAA, 0xFF}) {
    const int v = curseLevelOf(static_cast<std::uint8_t>(level));
    EXPECT_LE(v, 1000);
    EXPECT_EQ(v * 255 / 1000, level) << "truncating back";
    EXPECT_EQ((v * 255 + 500) / 1000, level) << "rounding back";
  }
}

struct StyleCase {
  int foreground, background;
  ColourDepth depth;
  CellStyle want;
  short wantFg, wantBg;  // terminal colours of the pair
};

TEST(Palette, AttributeToPairAndAttributes) {
  const StyleCase cases[] = {
      {14, 1, ColourDepth::Full256, {1 + 14 + 16, false, false}, 227, 19},
      {10, 4, ColourDepth::Full256, {1 + 10 + 64, false, false}, 83, 124},
      {30, 4, ColourDepth::Full256, {1 + 14 + 64, false, true}, 227, 124},
      {1, 2, ColourDepth::Full256, {1 + 1 + 32, false, false}, 19, 34},
      {7, 0, ColourDepth::Full256, {1 + 7, false, false}, 248, 16},
      // ANSI order: red 1, blue 4; light colours + 8.
      {14, 1, ColourDepth::Sixteen, {1 + 14 + 16, false, false}, 11, 4},
      {4, 6, ColourDepth::Sixteen, {1 + 4 + 96, false, false}, 1, 3},
      // Eight colours: light colours are bold over the dark pair.
      {14, 1, ColourDepth::Eight, {6 + 8, true, false}, 3, 4},
      {28, 1, ColourDepth::Eight, {4 + 8, true, true}, 1, 4},
      {2, 0, ColourDepth::Eight, {2, false, false}, 2, 0},
      {8, 0, ColourDepth::Eight, {0, true, false}, 0, 0},  // dark grey on black: pair 0
      {15, 7, ColourDepth::Eight, {7 + 56, true, false}, 7, 7},
  };
  for (const StyleCase& c : cases) {
    const CellStyle got = styleOf(makeAttribute(c.foreground, c.background), c.depth);
    EXPECT_EQ(got, c.want) << c.foreground << " on " << c.background;
    const PairColours p = coloursOfPair(got.pair, c.depth);
    EXPECT_EQ(p.foreground, c.wantFg) << c.foreground << " on " << c.background;
    EXPECT_EQ(p.background, c.wantBg) << c.foreground << " on " << c.background;
  }
  EXPECT_EQ(pairsNeeded(ColourDepth::Full256), 128);
  EXPECT_EQ(pairsNeeded(ColourDepth::Eight), 63);
}

// The colours the screens draw with (foreground, 16 added for blinking, on
// background): ordinary text, headings and prompts, warnings and hints,
// the footer, the key marker, a prompt asked again, the prediction's
// lines; in tracking the TABLE lines and the map's marks on black.
struct UsedPair {
  int foreground, background;
};
constexpr UsedPair kUsedPairs[] = {{14, 1}, {10, 4}, {12, 1}, {1, 2},  {30, 4}, {30, 1}, {28, 1}, {10, 1},
                                   {2, 0},  {3, 0},  {12, 0}, {28, 0}, {14, 0}, {10, 0}, {15, 0}, {7, 0}};

struct DepthCase {
  const char* what;
  ColourDepth depth;
  bool brightAsColour;  // light foregrounds as colours 8-15 (SGR 90-97), else bold
};

TEST(Palette, UsedPairsStayReadableWithEightColours) {
  const DepthCase cases[] = {
      {"8 colours that take SGR 90-97 (xterm)", ColourDepth::Sixteen, true},
      {"8 colours only (bold for the light ones)", ColourDepth::Eight, false},
      {"256 colours", ColourDepth::Full256, true},
  };
  for (const DepthCase& c : cases)
    for (const UsedPair& u : kUsedPairs) {
      const CellStyle style = styleOf(makeAttribute(u.foreground, u.background), c.depth);
      const PairColours p = coloursOfPair(style.pair, c.depth);
      const bool light = (u.foreground & 15) >= 8;
      EXPECT_NE(p.foreground, p.background) << c.what << ": " << u.foreground << " on " << u.background;
      EXPECT_EQ(style.blink, u.foreground >= 16) << c.what << ": " << u.foreground << " on " << u.background;
      if (c.depth == ColourDepth::Sixteen) {
        EXPECT_EQ(p.foreground >= 8, light) << c.what << ": " << u.foreground << " on " << u.background;
        EXPECT_LT(p.background, 8) << c.what << ": backgrounds stay within the 8 colours";
        EXPECT_FALSE(style.bold) << c.what;
      } else if (c.depth == ColourDepth::Eight) {
        EXPECT_EQ(style.bold, light) << c.what << ": " << u.foreground << " on " << u.background;
      } else {
        EXPECT_EQ(p.foreground, terminalColourOf(u.foreground & 15, c.depth)) << c.what;
      }
    }
}

}  // namespace
}  // namespace platform
