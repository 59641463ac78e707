// SPDX-License-Identifier: GPL-3.0-or-later
// The full sets and names of a data folder: each SATKEPN.DAT entry matched
// to the NASADATA.ORB set it was made from, the saved bulletin's full names
// and catalogue numbers beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "cli/folder_sets.h"
#include "elements/readers.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the folder reader on a temporary copy of the sample, so a test can add or remove files
// first and must do so before calling read, which takes in whatever the folder then holds. read
// also expects an empty error stream. The tests go from the complete join of catalogue and
// bulletin, through a folder without the bulletin, to fullSetOf alone on sets built in memory.
struct Folder {
  test_support::TempFolder dir{fs::path(SOURCE_DIR) / "sample"};
  cli::DataFolder read() {
    platform::Pc pc;
    pc.files.workDir = dir.path;
    std::ostringstream err;
    cli::DataFolder f = cli::readDataFolder(pc, err);
    EXPECT_EQ(err.str(), "");
    return f;
  }
};

TEST(DataFolder, EveryEntryHasItsFullSetAndNames) {
  Folder folder;
  // As after bulsel's first run: the bulletin as received kept as NASADATA.SAV.
  folder.dir.write("NASADATA.SAV", folder.dir.read("NASADATA.ORB"));
  const cli::DataFolder f = folder.read();
  ASSERT_EQ(f.satellites.size(), 9u);
  EXPECT_TRUE(cli::anyFullSet(f));
  const struct {
    const char* shortName;
    long number;
    const char* fullName;
  } want[] = {
      {"FO-29", 24278, "JAS-2 (FO-29)"},       {"NOAA_15", 25338, "NOAA 15"},      {"ISS", 25544, "ISS (ZARYA)"},
      {"SO-50", 27607, "SAUDISAT 1C (SO-50)"}, {"NOAA_18", 28654, "NOAA 18"},      {"NOAA_19", 33591, "NOAA 19"},
      {"AO-73", 39444, "FUNCUBE-1 (AO-73)"},   {"METEOR-M2", 40069, "METEOR-M 2"}, {"AO-91", 43017, "FOX-1B (AO-91)"}};
  // The expected rows stand in the order of the folder's entries, so the match is by index; the
  // size assertion above keeps the indexing in range.
  for (std::size_t i = 0; i < 9; ++i) {
    const cli::FolderSatellite& s = f.satellites[i];
    SCOPED_TRACE(want[i].shortName);
    EXPECT_EQ(s.names.shortName, want[i].shortName);
    EXPECT_EQ(s.names.catalogueNumber, want[i].number);
    EXPECT_EQ(s.names.fullName, want[i].fullName);
    // Asserted, not expected, because the next lines dereference it.
    ASSERT_TRUE(s.full);
    EXPECT_EQ(s.full->catalogueNumber, want[i].number);
    EXPECT_EQ(s.full->epochDay, s.record.epochDay);
  }
  EXPECT_EQ(f.names.shortNames.at(43017), "AO-91");
  EXPECT_EQ(f.names.fullNames.at(43017), "FOX-1B (AO-91)");
  // The lookup goes by catalogue number: 43017 gives the folder's short and full names although
  // the set calls itself something else, and its own name survives as elementName.
  elements::ElementSet fromAFile;
  fromAFile.name = "RADFXSAT (FOX-1B)";
  fromAFile.catalogueNumber = 43017;
  const cli::SatelliteNames n = cli::namesOf(fromAFile, f.names);
  EXPECT_EQ(n.shortName, "AO-91");
  EXPECT_EQ(n.fullName, "FOX-1B (AO-91)");
  EXPECT_EQ(n.elementName, "RADFXSAT (FOX-1B)");
}

TEST(DataFolder, WithoutTheBulletinOnlyTheCatalogue) {
  Folder folder;
  fs::remove(folder.dir.path / "NASADATA.ORB");
  const cli::DataFolder f = folder.read();
  ASSERT_EQ(f.satellites.size(), 9u);
  EXPECT_FALSE(cli::anyFullSet(f));
  EXPECT_EQ(f.satellites[2].names.shortName, "ISS");
  // Zero stands for an unknown number; the short name is still there without the bulletin.
  EXPECT_EQ(f.satellites[2].names.catalogueNumber, 0);
  EXPECT_TRUE(f.names.fullNames.empty());
}

TEST(DataFolder, AnEntryEditedByHandHasNoFullSet) {
  elements::ElementSet set;
  set.name = "ISS (ZARYA)";
  set.epochYear = 2018;
  set.epochDay = 20.89808844;
  set.inclination = 51.6424;
  set.meanMotion = 15.54190080;
  records::ElementRecord iss = elements::toCatalogueRecord(set);
  iss.name = "ISS       ";
  const std::vector<elements::ElementSet> one = {set};
  // The result points into the vector passed in, so the address itself is compared. The names
  // differ, yet the equal elements are enough.
  EXPECT_EQ(cli::fullSetOf(iss, one), &one[0]) << "renamed by the name list: still its set";
  elements::ElementSet other = set;
  other.name = "ISS";
  const std::vector<elements::ElementSet> both = {set, other};
  EXPECT_EQ(cli::fullSetOf(iss, both)->name, "ISS") << "of two, the one of the same name";
  iss.inclination = 51.7f;  // typed anew in catalogue maintenance
  // 51.7 against 51.6424 in the set: one changed element ends the match.
  EXPECT_EQ(cli::fullSetOf(iss, one), nullptr);
}

}  // namespace
