// SPDX-License-Identifier: GPL-3.0-or-later
// The words of `vellor next` for people: how long until a pass, where it
// rises, and the sentence an announcement speaks.
#pragma once
#include <cstdint>
#include <string>

namespace cli {

// "1:02:33" from an hour on, "4:10" below it (minutes and seconds); a
// negative number of seconds is written as 0.
std::string clockSpan(std::int64_t seconds);

// The countdown of a pass at `nowUnix`: "in 1:02:33", "in 4:10", and while
// it is up (from AOS to LOS, both included) "up, LOS in 4:10".
std::string countdownText(std::int64_t nowUnix, std::int64_t aosUnix, std::int64_t losUnix);

// The eight points of the compass for an azimuth in degrees from north,
// each the 45 degrees around it: "N", "NE", ... "NW" (337.5 up to 22.5 is N).
std::string compassPoint(double azimuthDeg);
// The same point in words: "north", "north-east", ... "north-west".
std::string compassWords(double azimuthDeg);

// "ISS rises in 2 minutes in the north-west, maximum elevation 45 degrees";
// at AOS (`minutesBefore` 0) "ISS rises now in the north-west, ...".
std::string announcementText(const std::string& satellite, int minutesBefore, double aosAzimuthDeg,
                             double maxElevationDeg);

}  // namespace cli
