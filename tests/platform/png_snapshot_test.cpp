// SPDX-License-Identifier: GPL-3.0-or-later
// PNG snapshots: the exact 640 x 200 pixels in black and the foreground of
// the colour select register, read back through libpng. Also leaves a
// snapshot of the sample map with a station circle and marks in the build
// directory to look at.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/files.h"
#include "platform/png_snapshot.h"
#include "platform/screen.h"

using namespace platform;

namespace {

constexpr std::uint32_t kLightGreen = 0x55FF55;

struct Snapshots : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("graphics-png-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
};

}  // namespace

TEST_F(Snapshots, WrittenAndReadBackPixelForPixel) {
  GraphicsScreen g;
  setColorSelect(g, 10);
  struct Lit {
    int x, y;
  } lit[] = {{0, 0}, {639, 199}, {1, 1}, {320, 67}, {7, 100}, {8, 101}};
  for (const Lit& p : lit) pset(g, p.x, p.y);
  const auto path = dir / "screen.png";
  ASSERT_TRUE(writePngSnapshot(g, path));
  const auto image = readPng(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width, 640);
  EXPECT_EQ(image->height, 200);
  for (const Lit& p : lit) EXPECT_EQ(rgbAt(*image, p.x, p.y), kLightGreen) << p.x << "," << p.y;
  int litCount = 0;
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 640; ++x) {
      const std::uint32_t rgb = rgbAt(*image, x, y);
      EXPECT_TRUE(rgb == 0 || rgb == kLightGreen);
      litCount += rgb == kLightGreen;
      ASSERT_EQ(rgb == kLightGreen, pointAt(g, x, y) == 1) << x << "," << y;
    }
  EXPECT_EQ(litCount, static_cast<int>(std::size(lit)));
}

TEST_F(Snapshots, ForegroundFollowsTheColourSelectRegister) {
  struct Case {
    std::uint8_t colorSelect;
    std::uint32_t rgb;
  } cases[] = {{10, kLightGreen}, {0x3F, 0xFFFFFF}, {14, 0xFFFF55}, {6, 0xAA5500}};
  for (const Case& c : cases) {
    GraphicsScreen g;
    setColorSelect(g, c.colorSelect);
    pset(g, 3, 4);
    ASSERT_TRUE(writePngSnapshot(g, dir / "c.png"));
    const auto image = readPng(dir / "c.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(rgbAt(*image, 3, 4), c.rgb) << int(c.colorSelect);
  }
}

TEST_F(Snapshots, UnwritablePlaceFailsWithoutAFile) {
  GraphicsScreen g;
  EXPECT_FALSE(writePngSnapshot(g, dir / "no-such-dir" / "x.png"));
  EXPECT_FALSE(readPng(dir / "missing.png"));
  std::ofstream(dir / "not.png") << "not a png";
  EXPECT_FALSE(readPng(dir / "not.png"));
}

// The sample map as the GRAPH screen shows it: the map, the station circle
// at 52.5 N 13.4 E (x 500, y 30 in the map's projection), a large cross
// and a track of small crosses, and text rows; written to the build tree.
TEST(SampleMapSnapshot, MapWithStationCircleMarksAndText) {
  TextScreen s;
  initTextScreen(s);
  setScreenMode(s, kGraphicsMode);
  setColorSelect(s.graphics, 10);
  DosFiles files;
  files.workDir = std::filesystem::path(SOURCE_DIR) / "sample";
  bload(s.graphics, files, "SATMAP.DAT");
  drawCircle(s.graphics, 500, 30, 2, 1, 107.0 / 256.0);
  drawLine(s.graphics, 4, 0, 4, 4);
  drawLine(s.graphics, 0, 2, 8, 2);
  const GraphicsImage icon = getBlock(s.graphics, 0, 0, 8, 4);
  putBlock(s.graphics, 0, 0, icon, PutAction::Xor);
  drawLine(s.graphics, 4, 1, 4, 3);
  drawLine(s.graphics, 3, 2, 5, 2);
  const GraphicsImage track = getBlock(s.graphics, 0, 0, 8, 4);
  putBlock(s.graphics, 0, 0, track, PutAction::Xor);
  for (int i = 0; i < 8; ++i) putBlock(s.graphics, 300 + 12 * i - 4, 40 + 5 * i - 2, track, PutAction::Or);
  putBlock(s.graphics, 300 + 12 * 8 - 4, 40 + 40 - 2, icon, PutAction::Xor);
  locate(s, 1, 1);
  printText(s, "[ESC]=END     [F7]=SPEED 5    [F8]=BEEP  ON");
  locate(s, 20, 2);
  printText(s, "Calculated for     DL0XYZ BERLIN     on 15.04.1990 at 12:00:00 h-UTC");
  const auto path = std::filesystem::path(SNAPSHOT_DIR) / "sample-map.png";
  ASSERT_TRUE(writePngSnapshot(s.graphics, path));
  const auto image = readPng(path);
  ASSERT_TRUE(image);
  EXPECT_EQ(rgbAt(*image, 498, 30), kLightGreen) << "the circle's left point";
  EXPECT_EQ(rgbAt(*image, 500, 30), pointAt(s.graphics, 500, 30) ? kLightGreen : 0u);
  EXPECT_EQ(rgbAt(*image, 300 + 96, 80), kLightGreen) << "the large cross's centre";
}
