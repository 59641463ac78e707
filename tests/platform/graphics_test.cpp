// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics screen model: the interlaced buffer, the drawing statements,
// GET and PUT as the map display uses them, memory images, the mode and
// the adapter's registers.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <utility>

#include "platform/error.h"
#include "platform/files.h"
#include "platform/graphics.h"
#include "platform/screen.h"

using namespace platform;

namespace {

using Pixel = std::pair<int, int>;

std::set<Pixel> litPixels(const GraphicsScreen& g) {
  std::set<Pixel> lit;
  for (int y = 0; y < kGraphicsHeight; ++y)
    for (int x = 0; x < kGraphicsWidth; ++x)
      if (pointAt(g, x, y) == 1) lit.insert({x, y});
  return lit;
}

int expectDosError(const std::function<void()>& f) {
  try {
    f();
  } catch (const DosError& e) {
    return e.code;
  }
  return 0;
}

struct GraphicsFixture : ::testing::Test {
  GraphicsScreen g;  // all pixels off
};

}  // namespace

TEST(CgaAddressing, EvenRowsInTheFirstBankOddRowsFrom2000h) {
  struct Case {
    int x, y;
    std::size_t offset;
    std::uint8_t mask;
  } cases[] = {
      {0, 0, 0x0000, 0x80},     {7, 0, 0x0000, 0x01},
      {8, 0, 0x0001, 0x80},     {0, 1, 0x2000, 0x80},
      {0, 2, 0x0050, 0x80},     {0, 3, 0x2050, 0x80},
      {639, 0, 0x004F, 0x01},   {639, 198, 0x1F3F, 0x01},
      {639, 199, 0x3F3F, 0x01}, {477, 67, 0x2000 + 80 * 33 + 59, 0x04},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixelOffset(c.x, c.y), c.offset) << c.x << "," << c.y;
    EXPECT_EQ(pixelMask(c.x), c.mask) << c.x;
    GraphicsScreen g;
    pset(g, c.x, c.y);
    EXPECT_EQ(g.video[c.offset], c.mask) << c.x << "," << c.y;
    EXPECT_EQ(pointAt(g, c.x, c.y), 1);
    preset(g, c.x, c.y);
    EXPECT_EQ(g.video[c.offset], 0);
  }
}

TEST_F(GraphicsFixture, PointsOffTheScreenAreClippedAndReadAsMinusOne) {
  for (Pixel p : {Pixel{-1, 0}, Pixel{0, -1}, Pixel{640, 0}, Pixel{0, 200}}) {
    pset(g, p.first, p.second);
    EXPECT_EQ(pointAt(g, p.first, p.second), -1);
  }
  EXPECT_TRUE(litPixels(g).empty());
}

TEST(Lines, EndPointsIncludedOnePixelPerStepOfTheLongerAxisAndCloseToTheTrueLine) {
  struct Case {
    int x1, y1, x2, y2;
  } cases[] = {
      {4, 0, 4, 4},     {0, 2, 8, 2},   {8, 2, 0, 2},   {10, 10, 10, 10}, {0, 0, 639, 199},
      {639, 199, 0, 0}, {5, 5, 25, 15}, {25, 15, 5, 5}, {3, 40, 10, 0},   {100, 50, 90, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "(" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")");
    GraphicsScreen g;
    drawLine(g, c.x1, c.y1, c.x2, c.y2);
    const auto lit = litPixels(g);
    EXPECT_TRUE(lit.count({c.x1, c.y1}));
    EXPECT_TRUE(lit.count({c.x2, c.y2}));
    const int dx = std::abs(c.x2 - c.x1), dy = std::abs(c.y2 - c.y1);
    EXPECT_EQ(lit.size(), static_cast<std::size_t>(std::max(dx, dy) + 1));
    std::set<int> majors;
    for (auto [x, y] : lit) {
      majors.insert(dx >= dy ? x : y);
      // Distance from the true line, measured along the shorter axis.
      const double along = dx >= dy ? (dx ? double(x - c.x1) / (c.x2 - c.x1) : 0.0) : double(y - c.y1) / (c.y2 - c.y1);
      const double ideal = dx >= dy ? c.y1 + along * (c.y2 - c.y1) : c.x1 + along * (c.x2 - c.x1);
      EXPECT_LE(std::abs((dx >= dy ? y : x) - ideal), 0.5 + 1e-9) << x << "," << y;
    }
    EXPECT_EQ(majors.size(), lit.size()) << "two pixels in one step of the longer axis";
  }
}

TEST_F(GraphicsFixture, LineOffTheScreenDrawsOnlyItsVisiblePart) {
  drawLine(g, -10, -10, 5, 5);
  std::set<Pixel> expected;
  for (int i = 0; i <= 5; ++i) expected.insert({i, i});
  EXPECT_EQ(litPixels(g), expected);
  drawLine(g, 0, 0, 5, 5, 0);
  EXPECT_TRUE(litPixels(g).empty()) << "colour 0 clears";
}

TEST(Circles, StationCircleOfTheMapIsASmallRing) {
  GraphicsScreen g;
  drawCircle(g, 320, 67, 2, 1, 107.0 / 256.0);
  const std::set<Pixel> expected = {{319, 66}, {320, 66}, {321, 66}, {318, 67},
                                    {322, 67}, {319, 68}, {320, 68}, {321, 68}};
  EXPECT_EQ(litPixels(g), expected);
}

TEST(Circles, EllipsesAreSymmetricAndReachTheirRadii) {
  struct Case {
    int r;
    double aspect;
    int rx, ry;  // pixels
  } cases[] = {
      {2, 107.0 / 256.0, 2, 1}, {50, 5.0 / 12.0, 50, 21}, {20, 1.0, 20, 20}, {20, 2.0, 10, 20}, {1, 1.0, 1, 1},
  };
  const int cx = 320, cy = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "r=" << c.r << " aspect=" << c.aspect);
    GraphicsScreen g;
    drawCircle(g, cx, cy, c.r, 1, c.aspect);
    const auto lit = litPixels(g);
    for (auto [x, y] : lit) {
      EXPECT_TRUE(lit.count({2 * cx - x, y}) && lit.count({x, 2 * cy - y})) << x << "," << y;
      EXPECT_LE(std::abs(x - cx), c.rx);
      EXPECT_LE(std::abs(y - cy), c.ry);
      EXPECT_FALSE(x == cx && y == cy) << "the centre stays dark";
    }
    for (Pixel p : {Pixel{cx + c.rx, cy}, Pixel{cx - c.rx, cy}, Pixel{cx, cy + c.ry}, Pixel{cx, cy - c.ry}})
      EXPECT_TRUE(lit.count(p)) << p.first << "," << p.second;
    // Closed: every lit pixel has a lit neighbour on each side of the ring.
    for (auto [x, y] : lit) {
      int neighbours = 0;
      for (int ddx = -1; ddx <= 1; ++ddx)
        for (int ddy = -1; ddy <= 1; ++ddy)
          if ((ddx || ddy) && lit.count({x + ddx, y + ddy})) ++neighbours;
      EXPECT_GE(neighbours, 2) << x << "," << y;
    }
  }
}

TEST(Circles, BadRadiusOrAspectIsAnIllegalFunctionCall) {
  GraphicsScreen g;
  EXPECT_EQ(expectDosError([&] { drawCircle(g, 10, 10, -1); }), kIllegalFunctionCall);
  EXPECT_EQ(expectDosError([&] { drawCircle(g, 10, 10, 5, 1, 0.0); }), kIllegalFunctionCall);
}

// The mark images of the map display, made as the tracking screen makes
// them: drawn, captured, put back with XOR.
struct MarkImages : GraphicsFixture {
  GraphicsImage icon, track;
  void SetUp() override {
    drawLine(g, 4, 0, 4, 4);
    drawLine(g, 0, 2, 8, 2);
    icon = getBlock(g, 0, 0, 8, 4);
    putBlock(g, 0, 0, icon, PutAction::Xor);
    EXPECT_TRUE(litPixels(g).empty()) << "XOR of the icon clears it again";
    drawLine(g, 4, 1, 4, 3);
    drawLine(g, 3, 2, 5, 2);
    track = getBlock(g, 0, 0, 8, 4);
    putBlock(g, 0, 0, track, PutAction::Xor);
    EXPECT_TRUE(litPixels(g).empty());
  }
  // The 9 x 5 block at (x, y) as 5 rows of 9 bits, leftmost the top bit.
  std::array<int, 5> block(int x, int y) const {
    std::array<int, 5> rows{};
    for (int r = 0; r < 5; ++r)
      for (int c = 0; c < 9; ++c) rows[static_cast<std::size_t>(r)] |= pointAt(g, x + c, y + r) << (8 - c);
    return rows;
  }
};

TEST_F(MarkImages, ArePlusSignsInBasicArrayForm) {
  EXPECT_EQ(icon.width, 9);
  EXPECT_EQ(icon.height, 5);
  EXPECT_EQ(icon.rows, (std::vector<std::uint8_t>{0x08, 0, 0x08, 0, 0xFF, 0x80, 0x08, 0, 0x08, 0}));
  EXPECT_EQ(track.rows, (std::vector<std::uint8_t>{0, 0, 0x08, 0, 0x1C, 0, 0x08, 0, 0, 0}));
}

TEST_F(MarkImages, FlashRestoreAndRetireSequenceOverAMap) {
  // A piece of "map" under the mark: a diagonal and a full row.
  drawLine(g, 100, 50, 108, 54);
  drawLine(g, 100, 53, 108, 53);
  const auto map = block(100, 50);
  const GraphicsImage background = getBlock(g, 100, 50, 108, 54);
  constexpr std::array<int, 5> kIcon = {0x010, 0x010, 0x1FF, 0x010, 0x010};
  constexpr std::array<int, 5> kTrack = {0, 0x010, 0x038, 0x010, 0};
  struct Step {
    const char* what;
    const GraphicsImage* image;
    PutAction action;
    std::array<int, 5> expected;
  } steps[] = {
      {"flash: PRESET lights all but the cross",
       &icon,
       PutAction::Preset,
       {~kIcon[0] & 0x1FF, ~kIcon[1] & 0x1FF, 0, ~kIcon[3] & 0x1FF, ~kIcon[4] & 0x1FF}},
      {"XOR of the icon lights the whole block", &icon, PutAction::Xor, {0x1FF, 0x1FF, 0x1FF, 0x1FF, 0x1FF}},
      {"PSET of the background restores the map", &background, PutAction::Pset, map},
      {"XOR of the icon stands it over the map",
       &icon,
       PutAction::Xor,
       {map[0] ^ kIcon[0], map[1] ^ kIcon[1], map[2] ^ kIcon[2], map[3] ^ kIcon[3], map[4] ^ kIcon[4]}},
      {"retiring: XOR removes the large cross", &icon, PutAction::Xor, map},
      {"OR leaves the small cross",
       &track,
       PutAction::Or,
       {map[0] | kTrack[0], map[1] | kTrack[1], map[2] | kTrack[2], map[3] | kTrack[3], map[4] | kTrack[4]}},
      {"AND keeps only the small cross's own pixels", &track, PutAction::And, kTrack},
  };
  for (const Step& s : steps) {
    putBlock(g, 100, 50, *s.image, s.action);
    EXPECT_EQ(block(100, 50), s.expected) << s.what;
  }
  // Nothing outside the block was touched.
  for (auto [x, y] : litPixels(g)) EXPECT_TRUE(x >= 100 && x <= 108 && y >= 50 && y <= 54) << x << "," << y;
}

TEST_F(MarkImages, GetAndPutOutsideTheScreenAreIllegalFunctionCalls) {
  EXPECT_EQ(expectDosError([&] { getBlock(g, 635, 0, 640, 4); }), kIllegalFunctionCall);
  EXPECT_EQ(expectDosError([&] { getBlock(g, 0, -1, 8, 3); }), kIllegalFunctionCall);
  EXPECT_EQ(expectDosError([&] { putBlock(g, 632, 0, icon, PutAction::Pset); }), kIllegalFunctionCall);
  EXPECT_EQ(expectDosError([&] { putBlock(g, 0, 196, icon, PutAction::Xor); }), kIllegalFunctionCall);
  EXPECT_EQ(expectDosError([&] { putBlock(g, 0, 0, GraphicsImage{}, PutAction::Or); }), kIllegalFunctionCall);
  EXPECT_NO_THROW(putBlock(g, 631, 195, icon, PutAction::Pset)) << "the last place it fits";
}

TEST_F(GraphicsFixture, GetTakesCornersInAnyOrderAndTheWholeMapArea) {
  drawLine(g, 0, 0, 639, 144);
  const GraphicsImage a = getBlock(g, 0, 0, 639, 144), b = getBlock(g, 639, 144, 0, 0);
  EXPECT_EQ(a.width, 640);
  EXPECT_EQ(a.height, 145);
  EXPECT_EQ(a.rows, b.rows);
  GraphicsScreen other;
  putBlock(other, 0, 0, a, PutAction::Pset);
  EXPECT_EQ(other.video, g.video);
}

struct MemoryImages : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("graphics-bload-" + std::to_string(::getpid()));
  DosFiles files;
  GraphicsScreen g;
  void SetUp() override {
    std::filesystem::create_directories(dir);
    files.workDir = dir;
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
};

TEST_F(MemoryImages, BloadCopiesTheImageFromOffsetZeroWhateverTheHeaderSays) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> file;
    std::vector<std::uint8_t> expectedStart;
  } cases[] = {
      {"three bytes", {0xFD, 0, 0xB8, 0, 0, 3, 0, 0xAA, 0xBB, 0xCC, 0xDD}, {0xAA, 0xBB, 0xCC, 0}},
      {"other type, segment and offset", {0x00, 0x34, 0x12, 0x10, 0x00, 2, 0, 0x11, 0x22}, {0x11, 0x22, 0}},
      {"a file shorter than its length", {0xFD, 0, 0xB8, 0, 0, 0, 0x40, 0x55}, {0x55, 0}},
      {"length zero", {0xFD, 0, 0xB8, 0, 0, 0, 0, 0x77}, {0}},
  };
  for (const Case& c : cases) {
    GraphicsScreen fresh;
    write("satmap.dat", c.file);  // found whatever the case of its name
    bload(fresh, files, "SATMAP.DAT");
    for (std::size_t i = 0; i < c.expectedStart.size(); ++i) EXPECT_EQ(fresh.video[i], c.expectedStart[i]) << c.what;
  }
}

TEST_F(MemoryImages, BsaveFormRoundTripsAndNeverWritesPastTheBuffer) {
  drawLine(g, 0, 0, 639, 199);
  std::vector<std::uint8_t> image = memoryImage(g);
  ASSERT_EQ(image.size(), kBloadHeaderBytes + kCgaBufferBytes);
  image[5] = 0xFF;  // claims 65535 bytes
  image[6] = 0xFF;
  image.resize(image.size() + 100, 0xEE);
  GraphicsScreen back;
  loadMemoryImage(back, image);
  EXPECT_EQ(back.video, g.video);
}

TEST_F(MemoryImages, MissingOrHeaderlessFilesFail) {
  EXPECT_EQ(expectDosError([&] { bload(g, files, "SATMAP.DAT"); }), kFileNotFound);
  write("SATMAP.DAT", {0xFD, 0, 0xB8});
  EXPECT_EQ(expectDosError([&] { bload(g, files, "SATMAP.DAT"); }), 54) << "Bad file mode";
}

TEST_F(MemoryImages, SampleMapFillsTheBufferAndLeavesTheTextRowsClear) {
  files.workDir = std::filesystem::path(SOURCE_DIR) / "sample";
  bload(g, files, "SATMAP.DAT");
  EXPECT_GT(litPixels(g).size(), 1000u);
  // Text row 1 (the key legend) and rows 20-25 (status, header, data) stay dark.
  for (int y : {0, 7, 152, 159, 168, 199})
    for (int x = 0; x < kGraphicsWidth; ++x) ASSERT_EQ(pointAt(g, x, y), 0) << x << "," << y;
}

TEST(ScreenMode, Screen2ClearsPixelsAndCellsAndSetsTheAdapterUp) {
  TextScreen s;
  initTextScreen(s);
  printText(s, "HELLO");
  pset(s.graphics, 5, 5);
  setCrtRegister(s.graphics, kCrtHorizontalSyncRegister, 85);
  setScreenMode(s, kGraphicsMode);
  EXPECT_TRUE(inGraphicsMode(s));
  EXPECT_EQ(litPixels(s.graphics).size(), 0u);
  EXPECT_EQ(charAt(s, 1, 1), ' ');
  EXPECT_EQ(s.cursorRow, 1);
  EXPECT_EQ(s.cursorCol, 1);
  EXPECT_EQ(foregroundColor(s.graphics), 15) << "the mode set leaves a white foreground";
  EXPECT_EQ(s.graphics.crtRegisters[2], 85) << "a sync shift written before SCREEN stays";
  setScreenMode(s, kTextMode);
  EXPECT_FALSE(inGraphicsMode(s));
  EXPECT_EQ(expectDosError([&] { setScreenMode(s, 1); }), kIllegalFunctionCall);
}

TEST(AdapterPorts, ColourSelectAndCrtRegistersTakeWhatIsWritten) {
  GraphicsScreen g;
  writePort(g, kColorSelectPort, 10);
  EXPECT_EQ(foregroundColor(g), 10);
  writePort(g, kColorSelectPort, 0x3A);
  EXPECT_EQ(foregroundColor(g), 10) << "bits 4-5 are no colour";
  writePort(g, kCrtIndexPort, kCrtHorizontalSyncRegister);
  writePort(g, kCrtDataPort, 85);
  EXPECT_EQ(g.crtRegisters[2], 85);
  writePort(g, kCrtIndexPort, 25);
  writePort(g, kCrtDataPort, 9);  // no register there: nothing changes
  EXPECT_EQ(g.crtRegisters[2], 85);
  writePort(g, 0x378, 1);  // another device's port
  EXPECT_EQ(g.colorSelect, 0x3A);
}
