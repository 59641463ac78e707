// SPDX-License-Identifier: GPL-3.0-or-later
// The catalogue reload: where it ends, what it stores, the epoch test with
// its message and pause, and the file closed whichever way it ends.
#include "data/catalogue.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/element_files.h"
#include "platform/headless.h"
#include "platform/screen.h"

namespace {

using test_support::blankSlot;
using test_support::converterFile;
using test_support::record;
using test_support::terminator;
using test_support::zeroSlot;

struct Catalogue : ::testing::Test {
  test_support::TempFolder dir;
  platform::HeadlessPc h{dir.path};
  platform::Pc& pc = h.pc;
  records::ElementCatalogue catalogue;

  std::string row(int r) const {
    std::string s = platform::rowText(pc.screen, r);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
};

std::string manyRecords(int count, float year = 90) {
  std::string bytes;
  for (int i = 1; i <= count; ++i) bytes += record("S" + std::to_string(i), year);
  return bytes;
}

struct ReloadCase {
  const char* what;
  std::string file;
  float currentYear;
  int count;
  std::string stopName;
  std::vector<std::string> names;
};

TEST_F(Catalogue, ReloadPassesUpToTheEndOfTheList) {
  // What the maintenance path leaves after a deletion in a short file:
  // zero records copied down inside the file.
  const std::string afterDeletion = record("AO-10") + zeroSlot() + zeroSlot() + blankSlot();
  const std::vector<ReloadCase> cases = {
      {"converter file", converterFile({"AO-10", "UO-11", "RS-10"}), 90, 3, "END", {"AO-10", "UO-11", "RS-10"}},
      {"the preceding year passes", record("AO-10", 89) + terminator(), 90, 1, "END", {"AO-10"}},
      {"first record END", terminator() + record("AO-10"), 90, 0, "END", {}},
      {"END cut before its first blank", record("END") + record("X"), 90, 0, "END", {}},
      {"a name beginning END is a satellite", record("ENDEAVOUR") + terminator(), 90, 1, "END", {"ENDEAVOUR"}},
      {"a blank slot ends it", record("AO-10") + blankSlot() + record("UO-11"), 90, 1, "", {"AO-10"}},
      {"more than 20 records: the first 20", manyRecords(25), 90, 20, "", {}},
      {"exactly 20 records", manyRecords(20), 90, 20, "", {}},
      {"short file without terminator ends past its end",
       record("AO-10") + record("UO-11"),
       90,
       2,
       "",
       {"AO-10", "UO-11"}},
      {"empty file", "", 90, 0, "", {}},
      {"zero records inside the file end it", afterDeletion, 90, 1, "", {"AO-10"}},
      {"a lower-case name does not end it", record("ao-13") + terminator(), 90, 1, "END", {"ao-13"}},
      {"a name of 10 is taken whole", record("ABCDEFGHIJ") + terminator(), 90, 1, "END", {"ABCDEFGHIJ"}},
      {"cut before the first blank", record("OSCAR 13") + terminator(), 90, 1, "END", {"OSCAR"}},
      {"the year before 00 is 99",
       record("AO-10", 99) + record("UO-11", 0) + terminator(),
       0,
       2,
       "END",
       {"AO-10", "UO-11"}},
  };
  for (const ReloadCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("SATKEPN.DAT", c.file);
    catalogue.entries[5].name = "STALE";
    const int descriptors = test_support::openDescriptors();
    EXPECT_TRUE(data::reloadForYear(pc, catalogue, c.currentYear));
    EXPECT_EQ(test_support::openDescriptors(), descriptors) << "the element file is closed";
    EXPECT_TRUE(catalogue.passed);
    EXPECT_EQ(catalogue.count(), c.count);
    EXPECT_EQ(catalogue.stopSlot, c.count + 1);
    EXPECT_EQ(catalogue.stopName, c.stopName);
    for (std::size_t i = 0; i < c.names.size(); ++i)
      EXPECT_EQ(catalogue.entries[i].name, c.names[i]) << "entry " << i + 1;
    EXPECT_EQ(row(1), "") << "nothing is shown";
  }
}

TEST_F(Catalogue, ReloadStoresEveryFieldOfTheRecord) {
  dir.write("SATKEPN.DAT", record("AO-10", 89) + terminator());
  ASSERT_TRUE(data::reloadForYear(pc, catalogue, 90));
  const records::ElementRecord want = test_support::satellite("AO-10", 89);
  const records::ElementRecord& got = catalogue.entries[0];
  EXPECT_EQ(got.name, "AO-10");
  EXPECT_EQ(got.epochYear, 89.0f);
  EXPECT_EQ(got.epochDay, want.epochDay);
  EXPECT_EQ(got.inclination, want.inclination);
  EXPECT_EQ(got.raan, want.raan);
  EXPECT_EQ(got.eccentricity, want.eccentricity);
  EXPECT_EQ(got.argPerigee, want.argPerigee);
  EXPECT_EQ(got.meanAnomaly, want.meanAnomaly);
  EXPECT_EQ(got.meanMotion, want.meanMotion);
  EXPECT_EQ(got.epochOrbit, want.epochOrbit);
  EXPECT_EQ(got.beaconFreq, want.beaconFreq);
}

TEST_F(Catalogue, AnOldEpochFailsWithTheMessageAndAPauseOf3Seconds) {
  struct Case {
    float year;
    float currentYear;
  };
  const std::vector<Case> cases = {{88, 90}, {91, 90}, {0, 90}, {98, 0}, {87, 89}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.year) + " in " + std::to_string(c.currentYear));
    platform::cls(pc.screen);
    platform::locate(pc.screen, 4, 1);
    dir.write("SATKEPN.DAT",
              record("AO-10", c.currentYear) + record("RS-10", c.year) + record("UO-11", c.currentYear) + terminator());
    const std::int64_t before = h.monotonicMs;
    const int descriptors = test_support::openDescriptors();
    EXPECT_FALSE(data::reloadForYear(pc, catalogue, c.currentYear));
    EXPECT_EQ(test_support::openDescriptors(), descriptors) << "the element file is closed";
    EXPECT_EQ(row(4), "ELEMENTS of SATELLITE RS-10 NOT FROM CURRENT or PRECEEDING YEAR");
    EXPECT_EQ(pc.screen.cursorRow, 5);
    EXPECT_EQ(h.monotonicMs - before, 3000);
    EXPECT_FALSE(catalogue.passed);
    EXPECT_EQ(catalogue.entries[0].name, "AO-10");
    EXPECT_EQ(catalogue.entries[1].name, "RS-10") << "the failing entry stays in memory";
    EXPECT_EQ(catalogue.entries[2].name, "") << "records after the failing one are not read";
  }
}

TEST_F(Catalogue, AKeyEndsThePauseAndStaysForTheNextPrompt) {
  dir.write("SATKEPN.DAT", record("RS-10", 80) + terminator());
  h.idle(500);
  h.type("x");
  const std::int64_t before = h.monotonicMs;
  EXPECT_FALSE(data::reloadForYear(pc, catalogue, 90));
  EXPECT_EQ(h.monotonicMs - before, 500);
  ASSERT_TRUE(platform::peekKey(pc.keyboard));
  EXPECT_EQ(platform::peekKey(pc.keyboard)->code, 'x');
}

TEST_F(Catalogue, AMissingFileIsCreatedEmptyAndReloadsNothing) {
  EXPECT_TRUE(data::reloadForYear(pc, catalogue, 90));
  EXPECT_EQ(catalogue.count(), 0);
  EXPECT_TRUE(dir.has("SATKEPN.DAT"));
}

// The reload marks the entries whose elements cannot give a position, and
// goes on with the others: one bad entry no longer ends the program later.
TEST_F(Catalogue, ReloadMarksElementsThatCannotGiveAPosition) {
  struct Case {
    const char* what;
    void (*change)(records::ElementRecord&);
    bool usable;
  };
  const std::vector<Case> cases = {
      {"as it comes", [](records::ElementRecord&) {}, true},
      {"mean motion 0.05", [](records::ElementRecord& e) { e.meanMotion = 0.05; }, true},
      {"mean motion 20", [](records::ElementRecord& e) { e.meanMotion = 20; }, true},
      {"eccentricity 0 and 0.99", [](records::ElementRecord& e) { e.eccentricity = 0.99f; }, true},
      {"inclination 0", [](records::ElementRecord& e) { e.inclination = 0; }, true},
      {"inclination 180", [](records::ElementRecord& e) { e.inclination = 180; }, true},
      {"mean motion 0", [](records::ElementRecord& e) { e.meanMotion = 0; }, false},
      {"mean motion 0.04", [](records::ElementRecord& e) { e.meanMotion = 0.04; }, false},
      {"mean motion 1e300", [](records::ElementRecord& e) { e.meanMotion = 1e300; }, false},
      {"mean motion 1e-300", [](records::ElementRecord& e) { e.meanMotion = 1e-300; }, false},
      {"eccentricity 1.5", [](records::ElementRecord& e) { e.eccentricity = 1.5f; }, false},
      {"eccentricity -0.1", [](records::ElementRecord& e) { e.eccentricity = -0.1f; }, false},
      {"inclination 180.5", [](records::ElementRecord& e) { e.inclination = 180.5f; }, false},
      {"inclination -1", [](records::ElementRecord& e) { e.inclination = -1; }, false},
      {"NaN epoch day", [](records::ElementRecord& e) { e.epochDay = std::numeric_limits<double>::quiet_NaN(); },
       false},
      {"infinite node", [](records::ElementRecord& e) { e.raan = std::numeric_limits<float>::infinity(); }, false},
      {"NaN perigee", [](records::ElementRecord& e) { e.argPerigee = std::numeric_limits<float>::quiet_NaN(); }, false},
      {"NaN mean anomaly", [](records::ElementRecord& e) { e.meanAnomaly = std::numeric_limits<float>::quiet_NaN(); },
       false},
      {"infinite orbit", [](records::ElementRecord& e) { e.epochOrbit = -std::numeric_limits<float>::infinity(); },
       false},
      {"NaN beacon", [](records::ElementRecord& e) { e.beaconFreq = std::numeric_limits<float>::quiet_NaN(); }, false},
  };
  for (const Case& c : cases) {
    records::ElementRecord e = test_support::satellite("TEST", 90);
    c.change(e);
    EXPECT_EQ(records::elementsUsable(e), c.usable) << c.what;
    dir.write("SATKEPN.DAT",
              record("GOOD") + test_support::text(records::encodeRecord(e)) + record("ALSO") + terminator());
    ASSERT_TRUE(data::reloadForYear(pc, catalogue, 90)) << c.what;
    EXPECT_EQ(catalogue.count(), 3) << c.what;
    EXPECT_TRUE(catalogue.usable(1)) << c.what;
    EXPECT_EQ(catalogue.usable(2), c.usable) << c.what;
    EXPECT_TRUE(catalogue.usable(3)) << c.what;
  }
}

}  // namespace
