// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/countdown.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace cli {

namespace {

// Entry i is centred on i * 45 degrees clockwise from north, the order pointIndex counts in;
// kPointWords must keep the same order and length.
constexpr std::array<const char*, 8> kPoints{"N", "NE", "E", "SE", "S", "SW", "W", "NW"};
constexpr std::array<const char*, 8> kPointWords{"north", "north-east", "east", "south-east",
                                                 "south", "south-west", "west", "north-west"};

// Any finite azimuth will do: -10 becomes 350, and (350 + 22.5) / 45 floors to 8, which the
// remainder by 8 wraps round to 0, north.
std::size_t pointIndex(double azimuthDeg) {
  double a = std::fmod(azimuthDeg, 360.0);
  if (a < 0) a += 360.0;
  return static_cast<std::size_t>(std::floor((a + 22.5) / 45.0)) % kPoints.size();
}

}  // namespace

std::string clockSpan(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  char text[32];
  const long long s = seconds;
  // 3599 gives "59:59" and 3600 gives "1:00:00"; hours are not carried into days, so two days read
  // "48:00:00".
  if (s >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  else
    std::snprintf(text, sizeof text, "%lld:%02lld", s / 60, s % 60);
  return text;
}

std::string countdownText(std::int64_t nowUnix, std::int64_t aosUnix, std::int64_t losUnix) {
  // At the second of AOS itself the pass is already up; after LOS the difference is negative and
  // clockSpan shows "0:00".
  if (nowUnix < aosUnix) return "in " + clockSpan(aosUnix - nowUnix);
  return "up, LOS in " + clockSpan(losUnix - nowUnix);
}

std::string compassPoint(double azimuthDeg) { return kPoints[pointIndex(azimuthDeg)]; }
std::string compassWords(double azimuthDeg) { return kPointWords[pointIndex(azimuthDeg)]; }

std::string announcementText(const std::string& satellite, int minutesBefore, double aosAzimuthDeg,
                             double maxElevationDeg) {
  const std::string when = minutesBefore <= 0   ? std::string("now")
                           : minutesBefore == 1 ? std::string("in 1 minute")
                                                : "in " + std::to_string(minutesBefore) + " minutes";
  // lround takes halves away from zero, so 44.5 is spoken as 45.
  return satellite + " rises " + when + " in the " + compassWords(aosAzimuthDeg) + ", maximum elevation " +
         std::to_string(std::lround(maxElevationDeg)) + " degrees";
}

}  // namespace cli
