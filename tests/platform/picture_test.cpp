// SPDX-License-Identifier: GPL-3.0-or-later
// The monitor picture: text cells through the 8 x 16 face with colours,
// blinking, cursor and border; the CGA pixels with doubled rows; the blink
// phases of the 60 Hz display; the 8 x 16 font loader; snapshot files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/font.h"
#include "platform/graphics.h"
#include "platform/picture.h"
#include "platform/png_snapshot.h"
#include "platform/screen.h"
#include "platform/snapshot.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

constexpr int kB = kBorderPixels;

// A face whose 'A' has its top row's outer pixels set and its bottom row
// full, every other glyph empty.
Font8x16 testFace() {
  Font8x16 f;
  f.glyphs['A'][0] = 0x81;
  f.glyphs['A'][15] = 0xFF;
  return f;
}

// The picture's pixel (x, y) of text cell (row, col).
std::uint8_t cellPixel(const Picture& p, int row, int col, int x, int y) {
  return colourAt(p, kB + 8 * (col - 1) + x, kB + 16 * (row - 1) + y);
}

struct PictureFixture : ::testing::Test {
  TextScreen s;
  Font8x16 face = testFace();
  void SetUp() override {
    initTextScreen(s);
    showCursor(s, false);
  }
  void write(int row, int col, const char* text, int fg, int bg) {
    setColor(s, fg, bg);
    locate(s, row, col);
    printText(s, text);
  }
};

TEST_F(PictureFixture, TextCellsShowTheirGlyphInTheirColoursInsideTheBorder) {
  setColor(s, 7, 0, 9);  // light blue border
  write(2, 3, "A", 14, 1);
  const Picture p = rasterise(s, &face, {});
  ASSERT_EQ(p.width, 672);
  ASSERT_EQ(p.height, 432);
  EXPECT_EQ(cellPixel(p, 2, 3, 0, 0), 14);
  EXPECT_EQ(cellPixel(p, 2, 3, 1, 0), 1);
  EXPECT_EQ(cellPixel(p, 2, 3, 7, 0), 14);
  EXPECT_EQ(cellPixel(p, 2, 3, 4, 15), 14);
  EXPECT_EQ(cellPixel(p, 2, 3, 4, 7), 1);
  EXPECT_EQ(cellPixel(p, 2, 4, 0, 0), 0);  // the blank beside it, 7 on 0
  for (auto [x, y] : {std::pair{0, 0}, {kB - 1, 200}, {671, 431}, {300, kB + 400}}) EXPECT_EQ(colourAt(p, x, y), 9);
}

TEST_F(PictureFixture, ABlinkingCharacterIsDrawnInItsBackgroundWhileTheBlinkIsOff) {
  write(1, 1, "A", 30, 4);  // blinking yellow on red
  write(1, 2, "A", 14, 4);
  const Picture on = rasterise(s, &face, {.charactersOn = true, .cursorOn = true});
  const Picture off = rasterise(s, &face, {.charactersOn = false, .cursorOn = true});
  EXPECT_EQ(cellPixel(on, 1, 1, 0, 0), 14);
  EXPECT_EQ(cellPixel(off, 1, 1, 0, 0), 4);
  EXPECT_EQ(cellPixel(off, 1, 1, 3, 15), 4);
  EXPECT_EQ(cellPixel(off, 1, 2, 0, 0), 14);  // a steady character stays
}

TEST_F(PictureFixture, TheCursorCoversItsScanLinesTwiceOverInTheCellsForeground) {
  write(5, 10, " ", 12, 1);
  locate(s, 5, 10);
  showCursor(s, true);
  struct Case {
    int start, end;
    std::vector<int> rows;  // cell rows lit
  };
  for (const Case& c :
       {Case{6, 7, {12, 13, 14, 15}}, Case{0, 7, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}},
        Case{7, 0, {0, 1, 14, 15}}, Case{12, 13, {}}}) {
    setCursorShape(s, c.start, c.end);
    const Picture p = rasterise(s, &face, {});
    for (int y = 0; y < 16; ++y) {
      const bool lit = std::find(c.rows.begin(), c.rows.end(), y) != c.rows.end();
      EXPECT_EQ(cellPixel(p, 5, 10, 3, y), lit ? 12 : 1) << c.start << "-" << c.end << " row " << y;
    }
  }
  setCursorShape(s, 0, 7);
  EXPECT_EQ(cellPixel(rasterise(s, &face, {.charactersOn = true, .cursorOn = false}), 5, 10, 3, 3), 1);
  showCursor(s, false);
  EXPECT_EQ(cellPixel(rasterise(s, &face, {}), 5, 10, 3, 3), 1);
}

TEST_F(PictureFixture, GraphicsPixelsAreShownTwiceInTheColourSelectForegroundOnABlackBorder) {
  setColor(s, 7, 0, 9);
  setScreenMode(s, kGraphicsMode);
  showCursor(s, false);
  setColorSelect(s.graphics, 10);
  pset(s.graphics, 5, 3);
  pset(s.graphics, 639, 199);
  const Picture p = rasterise(s, &face, {});
  EXPECT_EQ(colourAt(p, kB + 5, kB + 6), 10);
  EXPECT_EQ(colourAt(p, kB + 5, kB + 7), 10);
  EXPECT_EQ(colourAt(p, kB + 5, kB + 5), 0);
  EXPECT_EQ(colourAt(p, kB + 5, kB + 8), 0);
  EXPECT_EQ(colourAt(p, kB + 639, kB + 399), 10);
  EXPECT_EQ(colourAt(p, 0, 0), 0);
  // A visible cursor inverts the bottom pixel row of its 8 x 8 cell, steadily.
  locate(s, 1, 1);
  showCursor(s, true);
  pset(s.graphics, 2, 7);
  const Picture withCursor = rasterise(s, &face, {.charactersOn = false, .cursorOn = false});
  EXPECT_EQ(colourAt(withCursor, kB + 0, kB + 14), 10);
  EXPECT_EQ(colourAt(withCursor, kB + 0, kB + 15), 10);
  EXPECT_EQ(colourAt(withCursor, kB + 2, kB + 14), 0);
  EXPECT_EQ(colourAt(withCursor, kB + 8, kB + 14), 0);
}

TEST(BlinkPhase, CharactersCycleEvery32FramesAndTheCursorEvery16) {
  struct Case {
    std::int64_t ms;
    BlinkPhase phase;
  };
  // Frame n starts at n * 1000 / 60 ms.
  for (const Case& c :
       {Case{0, {true, true}}, Case{133, {true, true}}, Case{134, {true, false}}, Case{267, {false, true}},
        Case{533, {false, false}}, Case{534, {true, true}}, Case{-1, {false, false}}}) {
    EXPECT_EQ(blinkPhaseAt(c.ms), c.phase) << c.ms << " ms";
  }
}

// PSF2 with 16-row glyphs, as console-data's default8x16 is built.
std::vector<std::uint8_t> psf2(std::uint32_t height) {
  std::vector<std::uint8_t> b = {0x72, 0xb5, 0x4a, 0x86};
  const auto le = [&b](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  for (std::uint32_t v : {0u, 32u, 0u, 256u, height, height, 8u}) le(v);
  b.resize(32 + 256 * height, 0);
  b[32 + 'A' * height + 15 % height] = 0x3C;
  return b;
}

TEST(Font8x16, APsf2FaceOf16RowsIsReadAndOtherHeightsAreNot) {
  const std::optional<Font8x16> face = parsePsf8x16(psf2(16));
  ASSERT_TRUE(face);
  EXPECT_EQ(face->glyphs['A'][15], 0x3C);
  EXPECT_FALSE(parsePsf8x16(psf2(8)));
  EXPECT_FALSE(parsePsf8x8(psf2(16)));
}

TEST(Font8x16, ConsoleDatasDefaultFaceHoldsTheCp437Shapes) {
  const std::shared_ptr<const Font8x16> face = loadCp437Font8x16();
  if (!face) GTEST_SKIP() << "console-data is not installed";
  for (int row = 0; row < 16; ++row) EXPECT_EQ(face->glyphs[219][row], 0xFF) << "full block, row " << row;
  for (int row = 0; row < 16; ++row) EXPECT_EQ(face->glyphs[' '][row], 0x00);
  EXPECT_EQ(face->glyphs[196][7] | face->glyphs[196][8], 0xFF);  // the single horizontal line
  EXPECT_EQ(face->glyphs[179][0] & 0x18, 0x18);                  // the single vertical line
}

TEST(Snapshot, APictureIsWrittenUnderItsDateAndTimeAndReadsBackAsShown) {
  std::string pattern = (fs::temp_directory_path() / "vellor-snapshot-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  TextScreen s;
  initTextScreen(s);
  setColor(s, 7, 0, 5);
  const Font8x16 face = testFace();
  locate(s, 1, 1);
  setColor(s, 14, 1);
  printText(s, "A");
  const Picture p = rasterise(s, &face, {});
  const std::int64_t at = 1527854400000 + 59000;  // 2018-06-01 12:00:59 UTC
  const auto first = saveSnapshot(p, dir, at);
  const auto second = saveSnapshot(p, dir, at);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(first->filename(), "vellor-20180601-120059.png");
  EXPECT_EQ(second->filename(), "vellor-20180601-120059-2.png");
  const std::optional<RgbImage> read = readPng(*first);
  ASSERT_TRUE(read);
  ASSERT_EQ(read->width, p.width);
  ASSERT_EQ(read->height, p.height);
  for (int y = 0; y < p.height; ++y)
    for (int x = 0; x < p.width; ++x) ASSERT_EQ(rgbAt(*read, x, y), pcColorRgb(colourAt(p, x, y))) << x << "," << y;
  EXPECT_FALSE(saveSnapshot(p, dir / "missing", at));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace platform
