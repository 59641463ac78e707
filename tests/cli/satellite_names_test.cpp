// SPDX-License-Identifier: GPL-3.0-or-later
// --sat as users type it, against the names a data folder gives its
// satellites: the element file's, the catalogue's short ones, the saved
// bulletin's full ones, names in parentheses, catalogue numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command.h"
#include "cli/satellite_names.h"

namespace {

using cli::SatelliteNames;

// A folder after bulsel with the sample's name list on today's sets.
const std::vector<SatelliteNames> kFolder = {
    {"ISS", "ISS", "ISS (ZARYA)", 25544},
    {"SO-50", "SO-50", "SO-50", 27607},
    {"AO-91", "AO-91", "RADFXSAT (FOX-1B)", 43017},
    {"NOAA 15", "NOAA_15", "NOAA 15", 25338},
    {"NOAA 18", "NOAA_18", "NOAA 18", 28654},
    {"TO-123", "TO-123", "TESTSAT 6 (TO-123)", 100123},
    {"SAUDISAT 1C (SO-50)", "", "", 0},  // an old element file without numbers
};

TEST(SatelliteNames, EverySpellingFindsItsSatellite) {
  const std::pair<const char*, std::vector<std::size_t>> cases[] = {
      {"ISS (ZARYA)", {0}},        // full name
      {"iss (zarya)", {0}},        // any case
      {"  ISS  ", {0}},            // blanks around
      {"ISS", {0}},                // short and element name
      {"ZARYA", {0}},              // in parentheses
      {"25544", {0}},              // catalogue number
      {"RADFXSAT (FOX-1B)", {2}},  // today's name
      {"fox-1b", {2}},             // in parentheses of the full name
      {"AO-91", {2}},              // the name list's replacement
      {"43017", {2}},
      {"NOAA 15", {3}},  // element and full name; NOAA_15 in the catalogue
      {"noaa_15", {3}},  // as the catalogue writes it
      {"100123", {5}},   // six digits
      {"A0123", {5}},    // Alpha-5
      {"a0123", {5}},
      {"TO-123", {5}},
      {"SO-50", {1, 6}},  // two satellites: one numbered, one not
      {"NOAA", {}},       // no prefix matching
      {"NOAA 1", {}},
      {"(ZARYA)", {}},
      {"2554", {}},
      {"", {}},
  };
  for (const auto& [wanted, indices] : cases) EXPECT_EQ(cli::satellitesNamed(kFolder, wanted), indices) << wanted;
}

TEST(SatelliteNames, OneCatalogueNumberCountsOnce) {
  // The same satellite from two element files: found once, the first kept.
  const std::vector<SatelliteNames> twice = {{"ISS (ZARYA)", "", "", 25544}, {"ISS", "ISS", "", 25544}};
  EXPECT_EQ(cli::satellitesNamed(twice, "ISS"), (std::vector<std::size_t>{1}));
  EXPECT_EQ(cli::satellitesNamed(twice, "25544"), (std::vector<std::size_t>{0}));
  EXPECT_EQ(cli::selectSatellites(twice, {"25544", "ISS (ZARYA)"}), (std::vector<std::size_t>{0, 0}));
}

TEST(SatelliteNames, ShownNameIsTheFullestKnown) {
  EXPECT_EQ(cli::shownName(kFolder[2]), "RADFXSAT (FOX-1B)");
  EXPECT_EQ(cli::shownName({"AO-91", "AO-91", "", 43017}), "AO-91");
  EXPECT_EQ(cli::shownName({"", "NOAA_15   ", "", 0}), "NOAA_15");
}

TEST(SatelliteNames, SelectionInTheOrderAskedAndOneLineForEachFault) {
  EXPECT_EQ(cli::selectSatellites(kFolder, {}), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(cli::selectSatellites(kFolder, {"FOX-1B", "iss"}), (std::vector<std::size_t>{2, 0}));
  const std::pair<const char*, const char*> faults[] = {
      {"NO-SUCH-SAT", "--sat NO-SUCH-SAT: no such satellite in the element sets"},
      {"SO-50", "--sat SO-50: names 2 satellites: SO-50 (27607), SAUDISAT 1C (SO-50); give one of these"},
  };
  for (const auto& [wanted, message] : faults) {
    try {
      cli::selectSatellites(kFolder, {wanted});
      ADD_FAILURE() << wanted << " accepted";
    } catch (const cli::UsageError& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
}

}  // namespace
