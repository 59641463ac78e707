// SPDX-License-Identifier: GPL-3.0-or-later
// Option values the subcommands share: times in ISO 8601, the station as
// LAT,LON,HEIGHT_M[,CALLSIGN[,LOCATION]], and how times are written back.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "records/station.h"

namespace cli {

// A UTC instant of the command line, whole seconds.
struct Instant {
  std::int64_t unixSeconds = 0;
};

// "2018-01-21T20:40:00Z", "2018-01-21T20:40Z", "2018-01-21 20:40:00",
// "2018-01-21T21:40:00+01:00", "2018-01-21". A time without a zone is UTC,
// or local time when `local` is set. Throws UsageError naming the option.
Instant parseInstant(std::string_view text, bool local, std::string_view option);

// The forms --station takes, for help texts and messages.
constexpr std::string_view kStationForms =
    "LAT,LON,HEIGHT_M[,CALLSIGN[,LOCATION]] or LOCATOR,HEIGHT_M[,CALLSIGN[,LOCATION]]";
constexpr std::string_view kStationHelp =
    "latitude north positive, longitude EAST positive\n(or with N/S/E/W: 41.7N,72.7W,30), or a Maidenhead locator of "
    "4, 6 or 8\ncharacters (FN31pr,30,W1AW: the centre of the square); height in metres";

// --sat as users type it (see satellite_names.h), for help texts.
constexpr std::string_view kSatHelp =
    "This satellite only: its name in any case (the element file's, the catalogue's short one,\n"
    "the full one, or a name in parentheses of it: SO-50, ZARYA) or its catalogue number (25544)";

// The station as radio amateurs give it: LAT,LON,HEIGHT_M[,CALLSIGN[,LOCATION]]
// with latitude north positive (-90 to 90) and longitude EAST positive (-180
// to 180), either also with a hemisphere letter in place of the sign
// ("41.7N,72.7W,30"); or a Maidenhead locator of 4, 6 or 8 characters in
// place of LAT,LON, any case ("FN31pr,30,W1AW": the centre of the square).
// Height in metres. The record keeps the west longitude 0-360, as
// SATBODN.DAT does. Throws UsageError naming the value and its range.
records::GroundStation parseStation(std::string_view text);

// East longitude of a record's west longitude, -180 < lon <= 180.
double eastLongitudeOf(float westLongitude);

// How the command line writes a time: ISO 8601 with "Z" in UTC, with the
// machine's offset ("+01:00") in local time; `separator` between date and time.
std::string formatInstant(std::int64_t unixSeconds, bool local, char separator = 'T');

// A number as text with `decimals` places, "-0.0" written "0.0".
std::string fixed(double value, int decimals);

}  // namespace cli
