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
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(terminalColourOf(pc, ColourDepth::Full256), want[pc]) << "PC colour " << pc;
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

}  // namespace
}  // namespace platform
