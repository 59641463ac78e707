// SPDX-License-Identifier: GPL-3.0-or-later
// The 42-byte record of SATBODN.DAT: call sign 0-9, location 10-29, then
// height (m), west longitude and latitude (degrees) as little-endian singles.
#include "records/station.h"

#include "basic/fields.h"

namespace records {

namespace {

constexpr std::size_t kCallSignBytes = 10;
constexpr std::size_t kLocationBytes = 20;
constexpr std::size_t kHeightOffset = 30;
constexpr std::size_t kLongitudeOffset = 34;
constexpr std::size_t kLatitudeOffset = 38;

void putText(StationBytes& b, std::size_t offset, std::size_t width, const std::string& text) {
  for (std::size_t i = 0; i < width; ++i) b[offset + i] = i < text.size() ? static_cast<std::uint8_t>(text[i]) : ' ';
}

std::string withoutTrailingBlanks(const std::string& text) {
  auto end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

}  // namespace

StationBytes encodeStation(const GroundStation& s) {
  StationBytes b{};
  putText(b, 0, kCallSignBytes, s.callSign);
  putText(b, kCallSignBytes, kLocationBytes, s.location);
  basic::putLittle<float>(b, kHeightOffset, static_cast<float>(s.height));
  basic::putLittle<float>(b, kLongitudeOffset, s.westLongitude);
  basic::putLittle<float>(b, kLatitudeOffset, s.latitude);
  return b;
}

GroundStation decodeStation(const StationBytes& b) {
  GroundStation s;
  s.callSign.assign(reinterpret_cast<const char*>(b.data()), kCallSignBytes);
  s.location.assign(reinterpret_cast<const char*>(b.data()) + kCallSignBytes, kLocationBytes);
  s.height = static_cast<double>(basic::getLittle<float>(b, kHeightOffset));
  s.westLongitude = basic::getLittle<float>(b, kLongitudeOffset);
  s.latitude = basic::getLittle<float>(b, kLatitudeOffset);
  s.label = stationLabel(s.callSign, s.location);
  return s;
}

// Only blanks (code 32) count as trailing: NUL bytes of an empty record stay.
std::string stationLabel(const std::string& callSign, const std::string& location) {
  return withoutTrailingBlanks(callSign) + " " + withoutTrailingBlanks(location);
}

}  // namespace records
