// SPDX-License-Identifier: GPL-3.0-or-later
// The station of --station as radio amateurs give it: decimal degrees,
// hemisphere letters, Maidenhead locators (their centres worked by hand),
// and the messages for bad ones.
#include <gtest/gtest.h>

#include <string>

#include "cli/command.h"
#include "cli/options.h"

namespace {

// Feeds --station texts to parseStation from two tables: good values are checked field by field in
// the returned record, bad ones by the message of the UsageError they raise. Each row runs under a
// trace of its own text, so a failure names the input. The tolerance below covers single
// precision: between 256 and 360 degrees neighbouring floats lie about 3e-5 apart.
constexpr double kDegreesOfAFloat = 5e-5;  // the record keeps 32-bit degrees

struct StationCase {
  const char* text;
  double latitude, eastLongitude;  // degrees
  double height_m;
  const char* callSign;  // trimmed
};

// Locator centres by hand: field (20 x 10 degrees) + square (2 x 1) +
// subsquare (5' x 2.5') + extended square (0.5' x 0.25'), then half the
// last cell. FN31pr: lon -180 + 5*20 + 3*2 + 15*5/60 + 2.5/60 = -72.7083,
// lat -90 + 13*10 + 1 + 17*2.5/60 + 1.25/60 = 41.7292.
TEST(Station, EveryFormGivesItsPosition) {
  // The eight-character row goes on from the subsquare's corner with the extended square 45: lon
  // -72.75 + 4*0.5/60 + 0.25/60 = -72.7125, lat 41.708333 + 5*0.25/60 + 0.125/60 = 41.73125. Four
  // characters end at the middle of the square, 41.5 and -73.
  const StationCase cases[] = {
      {"48.14,11.58,520,DL0XYZ,Munich", 48.14, 11.58, 520, "DL0XYZ"},
      {"41.7,-72.7,30", 41.7, -72.7, 30, ""},
      {"41.7N,72.7W,30", 41.7, -72.7, 30, ""},
      {"41.7 n , 72.7 w ,30,W1AW", 41.7, -72.7, 30, "W1AW"},
      {"33.9S,151.2E,40,VK2XY", -33.9, 151.2, 40, "VK2XY"},
      {"0N,180E,0", 0, 180, 0, ""},
      {"90,-180,-1000", 90, 180, -1000, ""},  // 180 W is 180 E
      {"FN31,30", 41.5, -73.0, 30, ""},
      {"FN31pr,30,W1AW", 41.729167, -72.708333, 30, "W1AW"},
      {"fn31PR,30", 41.729167, -72.708333, 30, ""},
      {"FN31pr45,30", 41.73125, -72.7125, 30, ""},
      {"JO62qm,40,DL0ABC,Berlin", 52.520833, 13.375, 40, "DL0ABC"},
      {"QF56od,40", -33.854167, 151.208333, 40, ""},
      {"AA00aa,0", -89.979167, -179.958333, 0, ""},
      {"RR99xx99,0", 89.997917, 179.995833, 0, ""},  // the far corner of the grid
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const records::GroundStation st = cli::parseStation(c.text);
    EXPECT_NEAR(st.latitude, c.latitude, kDegreesOfAFloat);
    // The record counts longitude westward from 0 to below 360, so 11.58 E is held as 348.42 and
    // has to be turned back before it is compared.
    EXPECT_NEAR(cli::eastLongitudeOf(st.westLongitude), c.eastLongitude, kDegreesOfAFloat);
    EXPECT_GE(st.westLongitude, 0.0f);
    EXPECT_LT(st.westLongitude, 360.0f);
    EXPECT_EQ(st.height, c.height_m);
    // Call signs are filled with blanks to ten characters: DL0XYZ has six and gets four. A table
    // entry must not exceed ten, or the unsigned count of blanks wraps round.
    EXPECT_EQ(st.callSign, std::string(c.callSign) + std::string(10 - std::string(c.callSign).size(), ' '));
  }
  // Commas after the call sign belong to the location, whose 13 characters here are filled up to
  // 20.
  EXPECT_EQ(cli::parseStation("FN31pr,30,W1AW,Newington, CT").location, "Newington, CT       ");
}

TEST(Station, ABadValueIsNamedWithItsRange) {
  const std::pair<const char*, const char*> cases[] = {
      {"41.7,200,30", "longitude 200 E: must be -180 to 180"},
      {"41.7,200W,30", "longitude 200 W: must be -180 to 180"},
      {"41.7,-180.5,30", "longitude 180.5 W: must be -180 to 180"},
      {"95,11.6,500", "latitude 95 N: must be -90 to 90"},
      {"91S,11.6,500", "latitude 91 S: must be -90 to 90"},
      {"41.7,72.7,200000", "height 200000 m: must be -1000 to 100000"},
      {"41.7E,72.7W,30", "latitude \"41.7E\" is no number of degrees"},
      {"41.7N,72.7N,30", "longitude \"72.7N\" is no number of degrees"},
      {"-41.7N,72.7W,30", "latitude \"-41.7N\": a sign or N/S, not both"},
      {"41.7,72.7,high", "height \"high\" is no number of metres"},
      {"41.7,72.7", "needs at least latitude, longitude and height"},
      {"FN31pr", "needs a height after the locator"},
      {"FZ31,30", "locator \"FZ31\": no Maidenhead locator of 4, 6 or 8 characters"},
      {"FN31p,30", "locator \"FN31p\": no Maidenhead locator"},
      {"FN31py,30", "locator \"FN31py\": no Maidenhead locator"},  // subsquares run a-x
      {"FN3Apr,30", "locator \"FN3Apr\": no Maidenhead locator"},
      {"FN31pr4,30", "locator \"FN31pr4\": no Maidenhead locator"},
      {"FN31pr,30,W1AW-TOOLONG", "call sign has more than 10 characters"},
  };
  // The table holds fragments, looked for anywhere in the message; the option's name must stand at
  // its very start, which rfind from position 0 tests.
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      cli::parseStation(text);
      ADD_FAILURE() << "accepted";
    } catch (const cli::UsageError& e) {
      const std::string what = e.what();
      EXPECT_EQ(what.rfind("--station ", 0), 0u) << what;
      EXPECT_NE(what.find(message), std::string::npos) << what;
    }
  }
}

}  // namespace
