// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of tracking that need no scenario: the clock's day number on
// an epoch scale, the TABLE colour rule, the speed cycle, the date answer,
// the map projection, and the marks on the graphics screen.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <limits>
#include <filesystem>
#include <string>

#include "platform/headless.h"
#include "platform/screen.h"
#include "tracking/tracking.h"

namespace fs = std::filesystem;

namespace {

struct DayCase {
  platform::CivilTime clock;
  float epochYear;
  double want;
};

TEST(ClockDayNumber, MovesOntoTheEpochScale) {
  const DayCase cases[] = {
      {{1991, 1, 1, 0, 0, 0}, 90, 366.0},  // 1990 has 365 days
      {{1993, 1, 1, 0, 0, 0}, 92, 367.0},  // after a leap epoch year
      {{2001, 1, 1, 0, 0, 0}, 0, 367.0},   // 2000 is a leap year
      {{2000, 1, 1, 0, 0, 0}, 99, 366.0},  // the year before 00 is 99
      {{1990, 1, 1, 0, 0, 0}, 90, 1.0},    // same year: unchanged
      {{1990, 4, 15, 12, 30, 0}, 89, 470.5208333333333},
      {{1990, 1, 1, 6, 0, 36}, 90, 1.0 + 0.25 + 36.0 / 86400.0},  // seconds count
  };
  for (const DayCase& c : cases)
    EXPECT_NEAR(tracking::clockDayNumber(c.clock, c.epochYear), c.want, 1e-9)
        << c.clock.year << "-" << c.clock.month << "-" << c.clock.day << " epoch " << c.epochYear;
}

struct ColourCase {
  float elevation;
  int colour;
  bool beeps;
};

TEST(TableLine, ColourAndBeepByElevation) {
  const ColourCase cases[] = {
      {0.0f, 12, false},  {0.5f, 28, true},   {1.0f, 12, false},  {-0.1f, 3, false},
      {0.001f, 28, true}, {0.999f, 28, true}, {45.0f, 12, false}, {-90.0f, 3, false},
  };
  for (const ColourCase& c : cases) {
    EXPECT_EQ(tracking::tableLineColour(c.elevation), c.colour) << c.elevation;
    EXPECT_EQ(tracking::tableLineBeeps(c.elevation), c.beeps) << c.elevation;
  }
}

TEST(Speed, F7CyclesThroughTheDigits) {
  const double speeds[] = {25, 17, 9, 1, 73, 65, 57, 49, 41, 33, 25};
  const char digits[] = "3210987654";
  for (std::size_t i = 0; i + 1 < std::size(speeds); ++i) {
    EXPECT_EQ(tracking::speedDigit(speeds[i]), digits[i]) << speeds[i];
    EXPECT_EQ(tracking::nextSpeed(speeds[i]), speeds[i + 1]) << speeds[i];
  }
}

TEST(Names, CentredInColumnsOneToTwelve) {
  const std::pair<std::string, int> cases[] = {{"ISS", 6},       {"FO-29", 4},      {"NOAA_15", 4},
                                               {"METEOR-M2", 2}, {"ABCDEFGHIJ", 2}, {"AB", 6}};
  for (const auto& [name, col] : cases) EXPECT_EQ(tracking::nameColumn(name), col) << name;
}

TEST(DateAnswer, RearrangedIntoMonthDayYear) {
  const std::pair<std::string, std::string> cases[] = {
      {"25-04-90", "04-25-1990"},
      {"01-06-18", "06-01-2018"},
      {"31-12-56", "12-31-2056"},
      {"01-01-57", "01-01-1957"},
      {"25/04/90", "04/25/1990"},
      {"1-6-18", "-181-618"},  // not the layout: left as it stands, the clock refuses it
      {"x", "xx"},
  };
  for (const auto& [answer, want] : cases) EXPECT_EQ(tracking::clockDateFromAnswer(answer), want) << answer;
  EXPECT_EQ(tracking::shownDateOf("04-25-1990"), "25.04.1990");
}

struct ProjectionCase {
  float latitude, westLongitude;
  int x, y;
};

TEST(Projection, MapPixelOfLatitudeAndWestLongitude) {
  const ProjectionCase cases[] = {
      {0, 90, 320, 67},     {90, 360, 477, 3}, {-90, 90, 320, 131},   {0, 270, 6, 67},
      {0, 270.5f, 633, 67}, {0, 180, 163, 67}, {0, 270.01f, 634, 67}, {48.1f, 348.4f, 497, 33},
  };
  for (const ProjectionCase& c : cases) {
    const tracking::MapPixel p = tracking::projectToMap(c.latitude, c.westLongitude);
    EXPECT_EQ(p.x, c.x) << c.latitude << " " << c.westLongitude;
    EXPECT_EQ(p.y, c.y) << c.latitude << " " << c.westLongitude;
  }
}

// A graphics screen with a blank map (an all-zero SATMAP.DAT) and the marks.
struct Marks : ::testing::Test {
  fs::path dir;
  std::unique_ptr<platform::HeadlessPc> h;
  std::unique_ptr<state::Vellor> v;
  tracking::TrackingState t;

  void SetUp() override {
    char tmpl[] = "/tmp/vellor-marks-XXXXXX";
    dir = ::mkdtemp(tmpl);
    std::vector<std::uint8_t> image(platform::kBloadHeaderBytes + platform::kCgaBufferBytes, 0);
    image[0] = 0xFD;
    image[5] = 0x00;
    image[6] = 0x40;
    FILE* f = std::fopen((dir / "SATMAP.DAT").c_str(), "wb");
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
    h = std::make_unique<platform::HeadlessPc>(dir);
    v = std::make_unique<state::Vellor>(h->pc);
    v->catalogue.stopSlot = 3;  // two entries
    v->station.latitude = 0;
    v->station.westLongitude = 90;  // the station circle at (320, 67)
    t.beepOn = 0;
    platform::setScreenMode(h->pc.screen, platform::kGraphicsMode);
    tracking::prepareMarkImages(h->pc, v->map);
    tracking::buildGraphScreen(*v, t);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
  int pixel(int x, int y) const { return platform::pointAt(h->pc.screen.graphics, x, y); }
  // The 9 x 5 block centred on (x, y) as five rows of '#' and '.'.
  std::string block(int x, int y) const {
    std::string s;
    for (int r = y - 2; r <= y + 2; ++r) {
      for (int c = x - 4; c <= x + 4; ++c) s += pixel(c, r) ? '#' : '.';
      s += '\n';
    }
    return s;
  }
};

constexpr const char* kLargeCross =
    "....#....\n"
    "....#....\n"
    "#########\n"
    "....#....\n"
    "....#....\n";
constexpr const char* kSmallCross =
    ".........\n"
    "....#....\n"
    "...###...\n"
    "....#....\n"
    ".........\n";
constexpr const char* kEmpty =
    ".........\n"
    ".........\n"
    ".........\n"
    ".........\n"
    ".........\n";

TEST_F(Marks, ImagesArePlusSignsAndTheScreenIsLeftClear) {
  EXPECT_EQ(v->map.satelliteIcon.width, 9);
  EXPECT_EQ(v->map.satelliteIcon.height, 5);
  EXPECT_EQ(v->map.trackMark.width, 9);
  EXPECT_TRUE(v->map.mapLoaded);
  EXPECT_EQ(block(100, 100), kEmpty);
  EXPECT_EQ(pixel(322, 67), 1);  // the station circle's right end
  EXPECT_EQ(pixel(320, 67), 0);  // its centre stays free
}

TEST_F(Marks, MovedMarkLeavesASmallCrossBehind) {
  tracking::drawMark(*v, t, 1, {100, 100});
  EXPECT_EQ(block(100, 100), kLargeCross);
  tracking::drawMark(*v, t, 2, {200, 100});  // the last entry ends the first pass
  EXPECT_TRUE(v->map.firstPassDone);
  tracking::drawMark(*v, t, 1, {110, 100});
  EXPECT_EQ(block(100, 100), kSmallCross);
  EXPECT_EQ(block(110, 100), kLargeCross);
  EXPECT_EQ(block(200, 100), kLargeCross);  // the other satellite's cross stays
}

TEST_F(Marks, UnmovedMarkShowsOneLargeCross) {
  tracking::drawMark(*v, t, 1, {100, 100});
  tracking::drawMark(*v, t, 2, {200, 100});
  for (int pass = 0; pass < 3; ++pass) {
    tracking::drawMark(*v, t, 1, {100, 100});
    EXPECT_EQ(block(100, 100), kLargeCross) << "pass " << pass;
  }
}

TEST_F(Marks, TheFlashLightsTheBlockAroundTheCross) {
  std::vector<std::string> seen;  // the block at each pause of the animation
  std::vector<std::int64_t> pausesMs;
  h->pc.host.waitInput = [this, &seen, &pausesMs](platform::Pc&, std::int64_t timeoutMs) {
    seen.push_back(block(100, 100));
    pausesMs.push_back(timeoutMs);
    h->monotonicMs += timeoutMs;
  };
  tracking::drawMark(*v, t, 1, {100, 100});
  const std::vector<std::string> want = {kEmpty,
                                         "####.####\n"
                                         "####.####\n"
                                         ".........\n"
                                         "####.####\n"
                                         "####.####\n",
                                         kLargeCross};
  EXPECT_EQ(seen, want);
  // Speed 25: 10, 12 and 10 times 25 counting steps.
  const std::vector<std::int64_t> wantMs = {100, 120, 100};
  EXPECT_EQ(pausesMs, wantMs);
}

TEST_F(Marks, SavedMapComesBackWithItsTracks) {
  tracking::drawMark(*v, t, 1, {100, 100});
  tracking::drawMark(*v, t, 2, {200, 100});
  tracking::drawMark(*v, t, 1, {110, 100});
  tracking::saveMap(*v);
  const std::vector<std::uint8_t> saved = v->map.mapImage.rows;
  platform::setScreenMode(h->pc.screen, platform::kTextMode);
  v->map.firstPassDone = false;
  tracking::buildGraphScreen(*v, t);
  EXPECT_TRUE(v->map.firstPassDone);
  EXPECT_EQ(platform::getBlock(h->pc.screen.graphics, 0, 0, 639, 144).rows, saved);
  EXPECT_EQ(block(100, 100), kSmallCross);
  EXPECT_EQ(block(110, 100), kLargeCross);
  // The next mark of each satellite retires the cross the image still shows.
  tracking::drawMark(*v, t, 1, {120, 100});
  EXPECT_EQ(block(110, 100), kSmallCross);
  EXPECT_EQ(block(120, 100), kLargeCross);
}

// Whatever it is given, the projection answers a pixel at most a million
// off the map, so that no drawing overflows an int with it; NaN counts as 0.
TEST(Projection, ValuesFarOffTheMapAreClamped) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::pair<float, float> cases[] = {{0, 1e30f}, {0, -1e30f}, {1e30f, 0}, {-1e30f, 0},
                                           {nan, nan}, {inf, -inf}, {0, 1e6f},  {95, 370}};
  for (auto [lat, lon] : cases) {
    const tracking::MapPixel p = tracking::projectToMap(lat, lon);
    EXPECT_LE(std::abs(p.x), 1000000) << lat << " " << lon;
    EXPECT_LE(std::abs(p.y), 1000000) << lat << " " << lon;
  }
  EXPECT_EQ(tracking::projectToMap(95, 370).x, 460);  // on the map's scale as before
  EXPECT_EQ(tracking::projectToMap(95, 370).y, -1);
}

}  // namespace
