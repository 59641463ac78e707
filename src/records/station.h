// SPDX-License-Identifier: GPL-3.0-or-later
// The ground station: SATBODN.DAT, one 42-byte record (call sign 10 and
// location 20 characters, height, west longitude and latitude as singles).
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace records {

constexpr int kStationBytes = 42;
using StationBytes = std::array<std::uint8_t, kStationBytes>;

struct GroundStation {
  std::string callSign;     // the 10-character field, blanks included
  std::string location;     // the 20-character field, blanks included
  double height = 0;        // metres above sea level (stored as a single)
  float westLongitude = 0;  // degrees west of Greenwich, 0-360
  float latitude = 0;       // degrees, north positive
  std::string label;        // call sign and location without trailing blanks, one blank between
};

StationBytes encodeStation(const GroundStation& station);  // fields padded with blanks or cut
GroundStation decodeStation(const StationBytes& bytes);    // label formed too
std::string stationLabel(const std::string& callSign, const std::string& location);

}  // namespace records
