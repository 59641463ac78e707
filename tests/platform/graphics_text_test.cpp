// SPDX-License-Identifier: GPL-3.0-or-later
// Text on the graphics screen: characters drawn into their 8 x 8 pixels,
// remembered per cell, scrolled and cleared with the pixels; cells shown
// as characters or braille.
#include <gtest/gtest.h>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/screen.h"

using namespace platform;

namespace {

// The glyph of "A" in the IBM 8 x 8 face.
constexpr std::array<std::uint8_t, 8> kGlyphA = {0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00};

struct GraphicsText : ::testing::Test {
  TextScreen s;
  void SetUp() override {
    initTextScreen(s);
    setScreenMode(s, kGraphicsMode);
  }
  bool haveFont() const { return s.graphics.font != nullptr; }
};

}  // namespace

TEST_F(GraphicsText, PrintDrawsTheGlyphIntoTheCellsPixels) {
  if (!haveFont()) GTEST_SKIP() << "console-data's 8 x 8 fonts are not installed";
  locate(s, 2, 3);
  printText(s, "A");
  EXPECT_EQ(cellPixels(s.graphics, 2, 3), kGlyphA);
  // Row 2 is pixel rows 8-15, column 3 is pixels 16-23: byte 2 of each row,
  // even rows in the first bank, odd ones from 2000h.
  EXPECT_EQ(s.graphics.video[80 * 4 + 2], 0x38);
  EXPECT_EQ(s.graphics.video[0x2000 + 80 * 4 + 2], 0x6C);
  EXPECT_EQ(s.graphics.video[80 * 7 + 2], 0xC6);
  EXPECT_EQ(charAt(s, 2, 3), 'A');
  EXPECT_TRUE(cellShowsText(s, 2, 3));
  EXPECT_EQ(s.cursorCol, 4);
}

TEST_F(GraphicsText, ABlankPrintedOverAPictureClearsItsCell) {
  drawLine(s.graphics, 0, 0, 639, 7);
  locate(s, 1, 10);
  printText(s, "  ");
  EXPECT_EQ(cellPixels(s.graphics, 1, 10), (std::array<std::uint8_t, 8>{}));
  EXPECT_EQ(cellPixels(s.graphics, 1, 11), (std::array<std::uint8_t, 8>{}));
  EXPECT_NE(cellPixels(s.graphics, 1, 9), (std::array<std::uint8_t, 8>{}));
}

TEST_F(GraphicsText, PixelsDrawnOverACharacterMakeItAPicture) {
  if (!haveFont()) GTEST_SKIP() << "console-data's 8 x 8 fonts are not installed";
  locate(s, 1, 1);
  printText(s, "[E");
  EXPECT_TRUE(cellShowsText(s, 1, 2));
  pset(s.graphics, 15, 7);  // the bottom-right pixel of cell (1, 2)
  EXPECT_FALSE(cellShowsText(s, 1, 2));
  EXPECT_TRUE(cellShowsText(s, 1, 1));
}

TEST_F(GraphicsText, ClsClearsPixelsAndCells) {
  printText(s, "MAP");
  drawCircle(s.graphics, 300, 100, 40);
  cls(s);
  EXPECT_EQ(s.graphics.video, (std::array<std::uint8_t, kCgaBufferBytes>{}));
  EXPECT_EQ(charAt(s, 1, 1), ' ');
}

TEST_F(GraphicsText, LineEndOnRow24ScrollsThePixelsWithTheText) {
  if (!haveFont()) GTEST_SKIP() << "console-data's 8 x 8 fonts are not installed";
  locate(s, 24, 1);
  printText(s, "A");
  locate(s, 25, 1);
  printText(s, "A");
  pset(s.graphics, 100, 8);  // text row 2, goes to row 1
  pset(s.graphics, 100, 0);  // text row 1, scrolled away
  locate(s, 24, 5);
  endLine(s);
  EXPECT_EQ(cellPixels(s.graphics, 23, 1), kGlyphA);
  EXPECT_EQ(cellPixels(s.graphics, 24, 1), (std::array<std::uint8_t, 8>{}));
  EXPECT_EQ(cellPixels(s.graphics, 25, 1), kGlyphA) << "row 25 does not scroll";
  EXPECT_EQ(pointAt(s.graphics, 100, 0), 1);
  EXPECT_EQ(pointAt(s.graphics, 100, 8), 0);
  EXPECT_EQ(charAt(s, 23, 1), 'A');
}

TEST_F(GraphicsText, WithoutAFontTextKeepsItsCellsAndLeavesThePixelsBlank) {
  s.graphics.font = nullptr;
  drawLine(s.graphics, 0, 12, 639, 12);
  locate(s, 2, 1);
  printText(s, "UTC");
  EXPECT_EQ(charAt(s, 2, 2), 'T');
  EXPECT_EQ(cellPixels(s.graphics, 2, 2), (std::array<std::uint8_t, 8>{}));
  EXPECT_TRUE(cellShowsText(s, 2, 2));
  EXPECT_NE(graphicsDump(s).find("UTC"), std::string::npos);
}

TEST_F(GraphicsText, TextModePrintingLeavesThePixelsAlone) {
  setScreenMode(s, kTextMode);
  printText(s, "AAAA");
  EXPECT_EQ(s.graphics.video, (std::array<std::uint8_t, kCgaBufferBytes>{}));
}

TEST(Braille, EachDotIsTheOrOfAFourByTwoBlock) {
  struct Case {
    const char* what;
    std::array<std::uint8_t, 8> pixels;
    char32_t expected;
  } cases[] = {
      {"empty", {}, U'\u2800'},
      {"top-left pixel: dot 1", {0x80}, U'\u2801'},
      {"pixel (3, 1): dot 1", {0, 0x10}, U'\u2801'},
      {"pixel (4, 0): dot 4", {0x08}, U'\u2808'},
      {"pixel (0, 2): dot 2", {0, 0, 0x80}, U'\u2802'},
      {"pixel (7, 5): dot 6", {0, 0, 0, 0, 0, 0x01}, U'\u2820'},
      {"pixel (2, 6): dot 7", {0, 0, 0, 0, 0, 0, 0x20}, U'\u2840'},
      {"bottom-right pixel: dot 8", {0, 0, 0, 0, 0, 0, 0, 0x01}, U'\u2880'},
      {"left half", {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}, U'\u2847'},
      {"a row across the middle", {0, 0, 0, 0xFF}, U'\u2812'},
      {"everything", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, U'\u28FF'},
      {"the glyph A", kGlyphA, U'\u28FF'},
  };
  for (const Case& c : cases) EXPECT_EQ(brailleForCell(c.pixels), c.expected) << c.what;
  EXPECT_EQ(brailleUtf8({}), " ");
  EXPECT_EQ(brailleUtf8({0x80}), "\u2801");
  EXPECT_EQ(brailleUtf8({0, 0, 0, 0, 0, 0, 0, 0x01}), "\u2880");
}

TEST_F(GraphicsText, DumpShowsTextCellsAsCharactersAndPicturesAsBraille) {
  drawLine(s.graphics, 0, 8, 15, 8);  // the top pixel row of cells (2,1) and (2,2)
  locate(s, 1, 3);
  printText(s, "OK");
  const std::string dump = graphicsDump(s);
  EXPECT_EQ(dump.substr(0, dump.find('\n')), "  OK");
  const std::size_t row2 = dump.find('\n') + 1;
  EXPECT_EQ(dump.substr(row2, dump.find('\n', row2) - row2), "\u2809\u2809");
}
