// SPDX-License-Identifier: GPL-3.0-or-later
// The sample SATMAP.DAT and SATBODN.DAT as the main program reads them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "records/station.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const fs::path kSample = fs::path(SOURCE_DIR) / "sample";
constexpr int kHeaderBytes = 7;
constexpr int kImageBytes = 16384;

struct MapImage {
  std::vector<std::uint8_t> file = readAll(kSample / "SATMAP.DAT");
  // CGA 640 x 200: even rows at 80*(y/2), odd rows at 2000h + 80*(y/2),
  // the leftmost pixel in the top bit.
  bool pixel(int x, int y) const {
    const int offset = (y % 2 ? 0x2000 : 0) + 80 * (y / 2) + x / 8;
    return (file[kHeaderBytes + offset] >> (7 - x % 8)) & 1;
  }
  bool pixelNear(int x, int y, int radius) const {
    for (int dy = -radius; dy <= radius; ++dy) {
      for (int dx = -radius; dx <= radius; ++dx) {
        if (pixel(x + dx, y + dy)) return true;
      }
    }
    return false;
  }
};

int roundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

// The projection of the map marks; east longitude in, pixel out.
std::pair<int, int> project(double latDeg, double eastDeg) {
  double w = std::fmod(-eastDeg, 360.0);
  if (w < 0) w += 360.0;
  const int x = roundHalfEven(w <= 270 ? 477 - 1.7444 * w : 1105 - 1.7444 * w);
  const int y = roundHalfEven((90 - latDeg) * 0.7111 + 3);
  return {x, y};
}

TEST(SampleMap, IsAFullScreenMemoryImage) {
  const MapImage map;
  ASSERT_EQ(map.file.size(), static_cast<std::size_t>(kHeaderBytes + kImageBytes));
  const std::vector<std::uint8_t> header(map.file.begin(), map.file.begin() + kHeaderBytes);
  EXPECT_EQ(header, (std::vector<std::uint8_t>{0xFD, 0x00, 0xB8, 0x00, 0x00, 0x00, 0x40}));
}

TEST(SampleMap, LeavesTheTextRowsOfTheDisplayClear) {
  const MapImage map;
  // Text row 1 (pixel rows 0-7) and rows 19-25 (from pixel row 145: the
  // saved map area ends at 144), and the columns outside the projection.
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 640; ++x) {
      const bool clearRow = y < 8 || y > 144;
      const bool clearColumn = x < 6 || x > 634;
      if (clearRow || clearColumn) {
        ASSERT_FALSE(map.pixel(x, y)) << "pixel " << x << "," << y;
      }
    }
  }
}

struct Place {
  const char* name;
  double lat, east;
  bool coast;  // a coastline passes within 2 pixels; else open sea or inland
};

class SampleMapPlaces : public ::testing::TestWithParam<Place> {};

TEST_P(SampleMapPlaces, CoastlinesLieWhereTheProjectionPutsThem) {
  const MapImage map;
  const auto [x, y] = project(GetParam().lat, GetParam().east);
  EXPECT_EQ(map.pixelNear(x, y, 2), GetParam().coast) << GetParam().name << " at " << x << "," << y;
}

INSTANTIATE_TEST_SUITE_P(
    World, SampleMapPlaces,
    ::testing::Values(Place{"Cape_Verde", 14.7, -17.5, true}, Place{"Gibraltar", 36.0, -5.6, true},
                      Place{"Cape_of_Good_Hope", -34.4, 18.5, true}, Place{"Cape_Horn", -56.0, -67.3, true},
                      Place{"Cape_York", -10.7, 142.5, true}, Place{"Florida_tip", 25.1, -80.9, true},
                      Place{"Gulf_of_Guinea", 0.0, 0.0, false}, Place{"mid_Atlantic", 0.0, -30.0, false},
                      Place{"mid_Pacific", 0.0, -150.0, false}, Place{"Sahara", 23.0, 10.0, false},
                      Place{"Brazil_inland", -10.0, -50.0, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SampleStation, IsTheMunichClubStation) {
  const std::vector<std::uint8_t> file = readAll(kSample / "SATBODN.DAT");
  ASSERT_EQ(file.size(), static_cast<std::size_t>(records::kStationBytes));
  records::StationBytes bytes{};
  std::copy(file.begin(), file.end(), bytes.begin());
  const records::GroundStation s = records::decodeStation(bytes);
  EXPECT_EQ(s.callSign, "DL0XYZ    ");
  EXPECT_EQ(s.location, "Munich              ");
  EXPECT_EQ(s.label, "DL0XYZ Munich");
  EXPECT_EQ(s.height, 520.0);
  EXPECT_EQ(s.westLongitude, 348.42f);
  EXPECT_EQ(s.latitude, 48.14f);
}

}  // namespace
