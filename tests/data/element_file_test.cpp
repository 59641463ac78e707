// SPDX-License-Identifier: GPL-3.0-or-later
// The record operations of catalogue maintenance and the catalogue screen,
// on real element files: where a listing and a name search end, what a
// write and a deletion leave in the file.
#include "data/element_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <string>
#include <vector>

#include "platform/error.h"
#include "support/element_files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "console/console.h"

namespace {

namespace fs = std::filesystem;
using test_support::blankSlot;
using test_support::converterFile;
using test_support::record;
using test_support::slotOf;
using test_support::terminator;
using test_support::zeroSlot;

std::string twentyNames() {
  std::string bytes;
  for (int i = 1; i <= 20; ++i) bytes += record("SAT-" + std::to_string(i));
  return bytes;
}

struct ElementFile : ::testing::Test {
  test_support::TempFolder dir;
  platform::HeadlessPc h{dir.path};
  platform::Pc& pc = h.pc;
  data::MaintenanceState m;

  void open(const std::string& bytes) {
    dir.write("SATKEPN.DAT", bytes);
    data::openElementFile(pc, m);
  }
  std::string file() const { return dir.read("SATKEPN.DAT"); }
  // Slot n chosen for a change, as the dialogues choose it: what it holds now
  // is what the change begins from.
  void choose(int n) {
    data::readSlot(m, n);
    m.editedFrom = m.buffer;
  }
  std::string cells(int row, int col, int width) const {
    return platform::rowText(pc.screen, row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
  }
  void TearDown() override { data::closeElementFile(m); }
};

// --- listing ---

struct ListingCase {
  const char* what;
  std::string file;
  std::vector<std::string> listed;  // full 10-character names, rows 3 on
};

TEST_F(ElementFile, ListingShowsTheNamesUpToTheFirstThatEndsIt) {
  const std::vector<ListingCase> cases = {
      {"converter file: the terminator is listed",
       converterFile({"AO-10", "UO-11", "RS-10"}),
       {"AO-10     ", "UO-11     ", "RS-10     ", "END       "}},
      {"empty file", "", {}},
      {"short file without terminator", record("AO-10") + record("UO-11"), {"AO-10     ", "UO-11     "}},
      {"a blank slot ends the list", record("AO-10") + blankSlot() + record("UO-11"), {"AO-10     "}},
      {"digits, ! and Z lie within 33 to 90",
       record("3C") + record("!X") + record("ZZ") + terminator(),
       {"3C        ", "!X        ", "ZZ        ", "END       "}},
      {"a lower-case first letter ends the list", record("AO-10") + record("ao-13"), {"AO-10     "}},
      {"[ (code 91) ends the list", record("AO-10") + record("[X"), {"AO-10     "}},
      {"only 20 slots are read", twentyNames() + record("SAT-21"), {}},
  };
  for (const ListingCase& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> want = c.listed;
    if (want.empty() && c.file.size() > 20 * records::kRecordBytes) {
      for (int i = 1; i <= 20; ++i) {
        std::string n = "SAT-" + std::to_string(i);
        n.resize(10, ' ');
        want.push_back(n);
      }
    }
    open(c.file);
    platform::setColor(pc.screen, 7, 0);
    platform::cls(pc.screen);
    m.searchName = "LEFT OVER";
    data::showCatalogue(pc, m, data::CatalogueEntry::ListingOnly);
    EXPECT_EQ(cells(2, 16, 51), "ELEMENTS of the following SATELLITES are AVAILABLE:");
    EXPECT_EQ(platform::foregroundAt(pc.screen, 2, 16), 14);
    EXPECT_EQ(platform::backgroundAt(pc.screen, 2, 16), 1);
    for (std::size_t i = 0; i < want.size(); ++i) {
      const int row = static_cast<int>(i) + 3;
      EXPECT_EQ(cells(row, 10, 10), want[i]) << "row " << row;
      EXPECT_EQ(platform::foregroundAt(pc.screen, row, 10), 14);
    }
    const int after = static_cast<int>(want.size()) + 3;
    if (after <= 22) {
      EXPECT_EQ(cells(after, 10, 10), std::string(10, ' ')) << "row " << after;
    }
    EXPECT_TRUE(m.searchName.empty());
    data::closeElementFile(m);
  }
}

TEST_F(ElementFile, FullEntryDrawsTheFooterAndCreatesAMissingFile) {
  ASSERT_FALSE(dir.has("SATKEPN.DAT"));
  pc.screen.keyLineVisible = true;
  platform::setScreenMode(pc.screen, platform::kGraphicsMode);
  data::showCatalogue(pc, m, data::CatalogueEntry::Full);
  EXPECT_FALSE(platform::inGraphicsMode(pc.screen)) << "the 80 x 25 text mode is selected";
  EXPECT_FALSE(pc.screen.keyLineVisible);
  EXPECT_TRUE(dir.has("SATKEPN.DAT"));
  EXPECT_EQ(file(), "");
  EXPECT_EQ(pc.screen.border, 0);
  EXPECT_EQ(platform::foregroundAt(pc.screen, 1, 1), 14);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 1, 1), 1);
  for (int row = 23; row <= 25; ++row) {
    EXPECT_EQ(platform::foregroundAt(pc.screen, row, 5), 1) << row;
    EXPECT_EQ(platform::backgroundAt(pc.screen, row, 5), 2) << row;
  }
  EXPECT_EQ(cells(3, 10, 10), std::string(10, ' ')) << "an empty file lists nothing";
}

// --- name search ---

struct SearchCase {
  const char* what;
  std::string file;
  std::string searchName;
  int stopSlot;
  bool hit;
};

TEST_F(ElementFile, FindByNameStopsAtTheNameOrTheEndOfTheList) {
  const std::string converter = converterFile({"AO-10", "UO-11", "RS-10"});
  const std::vector<SearchCase> cases = {
      {"exact name", converter, "UO-11", 2, true},
      {"lower case finds upper case", converter, "uo-11", 2, true},
      {"the terminator is a name", converter, "end", 4, true},
      {"a miss stops past the terminator, past the end", converter, "XX", 5, false},
      {"a prefix is no hit", converter, "AO", 5, false},
      {"empty name: the first slot past the end", converter, "", 5, false},
      {"empty name: the first blank slot", record("A") + blankSlot() + record("B"), "", 2, true},
      {"short file without terminator", record("AO-10") + record("UO-11"), "XX", 3, false},
      {"a lower-case name stops the search", record("AO-10") + record("ao-13"), "ao-13", 2, false},
      {"a name of 12 is cut to 10", record("ABCDEFGHIJ"), "abcdefghijkl", 1, true},
      {"20 slots without a stop", twentyNames(), "NONE", 21, false},
      {"slot 20 found", twentyNames(), "sat-20", 20, true},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.file);
    m.searchName = c.searchName;
    data::findByName(m);
    EXPECT_EQ(m.currentSlot, c.stopSlot);
    std::string key = m.searchName.substr(0, 10);
    key.resize(10, ' ');
    EXPECT_EQ(records::nameField(m.buffer) == key, c.hit) << records::nameField(m.buffer);
    for (char ch : m.searchName) EXPECT_FALSE(ch >= 'a' && ch <= 'z') << m.searchName;
    const int inBuffer = c.stopSlot > 20 ? 20 : c.stopSlot;
    EXPECT_EQ(test_support::text(m.buffer), slotOf(c.file, inBuffer));
    data::closeElementFile(m);
  }
}

// --- writing ---

TEST_F(ElementFile, WriteSlotPadsOrCutsTheNameRoundsTheYearAndClearsTheScreen) {
  struct Case {
    std::string name;
    float year;
    std::string storedName;
    int storedYear;
  };
  const std::vector<Case> cases = {
      {"AO-10", 90, "AO-10     ", 90},         {"ABCDEFGHIJ", 90, "ABCDEFGHIJ", 90},
      {"ABCDEFGHIJKLM", 90, "ABCDEFGHIJ", 90}, {"X", 89.5f, "X         ", 90},  // a half goes to the even neighbour
      {"X", 90.5f, "X         ", 90},          {"X", 90.6f, "X         ", 91},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::to_string(c.year));
    open(converterFile({"AO-10"}));
    console::printAt(pc, 5, 5, "OLD TEXT");
    m.working = test_support::satellite(c.name, c.year);
    choose(4);
    EXPECT_TRUE(data::writeSlot(pc, m, 4));  // past the end: the file grows, slot 3 reads as zeros
    const std::string bytes = file();
    ASSERT_EQ(bytes.size(), 4u * records::kRecordBytes);
    EXPECT_EQ(slotOf(bytes, 3), zeroSlot());
    const std::string slot = slotOf(bytes, 4);
    EXPECT_EQ(slot.substr(0, 10), c.storedName);
    const int year =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(slot[10]) | (static_cast<std::uint8_t>(slot[11]) << 8));
    EXPECT_EQ(year, c.storedYear);
    EXPECT_EQ(slot.substr(12), test_support::record("X", static_cast<float>(c.storedYear)).substr(12))
        << "the other fields at their own widths";
    EXPECT_EQ(test_support::text(m.buffer), slot);
    EXPECT_EQ(cells(5, 5, 8), std::string(8, ' ')) << "the screen is cleared";
    data::closeElementFile(m);
  }
}

TEST_F(ElementFile, DeleteSlotClosesTheGapAndLeavesABlankSlot20) {
  struct Case {
    const char* what;
    std::string file;
    int slot;
    std::string want;  // the first 20 slots afterwards
  };
  std::string afterFirst;
  for (int i = 2; i <= 20; ++i) afterFirst += record("SAT-" + std::to_string(i));
  afterFirst += blankSlot();
  std::string afterLast = twentyNames().substr(0, 19 * records::kRecordBytes) + blankSlot();
  std::string shortAfter = record("A") + record("C") + terminator();
  for (int i = 4; i <= 19; ++i) shortAfter += zeroSlot();
  shortAfter += blankSlot();
  const std::vector<Case> cases = {
      {"slot 1 of a full catalogue", twentyNames(), 1, afterFirst},
      {"slot 20 writes only the blank record", twentyNames(), 20, afterLast},
      {"a short file grows to 20 slots", converterFile({"A", "B", "C"}), 2, shortAfter},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    open(c.file);
    console::printAt(pc, 5, 5, "OLD TEXT");
    m.working = test_support::satellite("LEFT");
    choose(c.slot);
    EXPECT_TRUE(data::deleteSlot(pc, m, c.slot));
    EXPECT_EQ(file().substr(0, 20 * records::kRecordBytes), c.want);
    EXPECT_EQ(m.currentSlot, 20);
    EXPECT_EQ(m.working.name, std::string(10, ' '));
    EXPECT_EQ(m.working.epochYear, 0);
    EXPECT_EQ(m.working.meanMotion, 0);
    EXPECT_EQ(cells(5, 5, 8), std::string(8, ' ')) << "the screen is cleared";
    data::closeElementFile(m);
  }
}

// --- the element file replaced while maintenance runs ---

// elconv replaces SATKEPN.DAT by renaming a new file over it. Every write
// of maintenance opens the file by name under the lock, so it lands in the
// file that stands there now, never in one renamed away.
TEST_F(ElementFile, WriteAfterTheFileWasReplacedLandsInTheNewFile) {
  open(converterFile({"AO-10", "UO-11"}));
  dir.write("NEW.DAT", converterFile({"RS-10"}));
  fs::rename(dir.path / "NEW.DAT", dir.path / "SATKEPN.DAT");  // as elconv does
  m.searchName.clear();
  data::findByName(m);
  EXPECT_EQ(m.currentSlot, 3);  // past the new file's END record
  m.working = test_support::satellite("AO-13");
  data::writeSlot(pc, m, m.currentSlot);
  EXPECT_EQ(slotOf(file(), 1), record("RS-10"));
  EXPECT_EQ(slotOf(file(), 3), record("AO-13"));
  EXPECT_FALSE(dir.has("SATKEPN.LCK"));
}

TEST_F(ElementFile, DeletionIsOneChangeOfTheFileThatStandsNow) {
  open(converterFile({"AO-10", "UO-11"}));
  dir.write("NEW.DAT", converterFile({"RS-10", "RS-11", "RS-12"}));
  fs::rename(dir.path / "NEW.DAT", dir.path / "SATKEPN.DAT");
  choose(1);
  EXPECT_TRUE(data::deleteSlot(pc, m, 1));
  EXPECT_EQ(slotOf(file(), 1), record("RS-11"));
  EXPECT_EQ(slotOf(file(), 2), record("RS-12"));
  EXPECT_EQ(slotOf(file(), 20), blankSlot());
}

// The file replaced between the choice of a slot and its change: the slot
// no longer holds what the user chose, and nothing is written.
TEST_F(ElementFile, ChangeOfASlotThatWasChangedMeanwhileIsNotWritten) {
  for (const bool deletion : {false, true}) {
    SCOPED_TRACE(deletion ? "delete" : "write");
    open(converterFile({"AO-10", "UO-11"}));
    choose(1);
    const std::string replaced = converterFile({"RS-10", "RS-11", "RS-12"});
    dir.write("NEW.DAT", replaced);
    fs::rename(dir.path / "NEW.DAT", dir.path / "SATKEPN.DAT");
    m.working = test_support::satellite("AO-13");
    console::printAt(pc, 5, 5, "OLD TEXT");
    EXPECT_FALSE(deletion ? data::deleteSlot(pc, m, 1) : data::writeSlot(pc, m, 1));
    EXPECT_EQ(file(), replaced);
    EXPECT_EQ(cells(5, 5, 8), std::string(8, ' ')) << "the screen is cleared as after a change";
    EXPECT_FALSE(dir.has("SATKEPN.LCK"));
  }
}

// A deletion and an insertion write the file whole: a temporary beside it,
// renamed over it, so the file under the name is a new one (another inode)
// and no temporary is left.
TEST_F(ElementFile, DeletionAndInsertionReplaceTheFileWhole) {
  for (const bool deletion : {false, true}) {
    SCOPED_TRACE(deletion ? "delete" : "insert");
    open(twentyNames() + record("PAST-20"));  // slot 21 stays as it was
    struct stat before {};
    ::stat((dir.path / "SATKEPN.DAT").c_str(), &before);
    if (deletion) {
      choose(3);
      EXPECT_TRUE(data::deleteSlot(pc, m, 3));
    } else {
      data::openGap(m, 3);
      EXPECT_EQ(test_support::text(m.buffer), record("SAT-3"));
    }
    struct stat after {};
    ::stat((dir.path / "SATKEPN.DAT").c_str(), &after);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"SATKEPN.DAT"}));
    EXPECT_EQ(slotOf(file(), 21), record("PAST-20"));
    EXPECT_EQ(slotOf(file(), 3), deletion ? record("SAT-4") : record("SAT-3"));
    EXPECT_EQ(slotOf(file(), 4), deletion ? record("SAT-5") : record("SAT-3"));
    EXPECT_EQ(slotOf(file(), 20), deletion ? blankSlot() : record("SAT-19"));
  }
}

// While another program holds the lock past the wait, the change is not
// filed: the write fails with "Permission denied" (70), which the
// program-wide trap shows, and the file is as it was.
TEST_F(ElementFile, WriteWhileTheLockIsHeldIsNotFiled) {
  const std::string before = converterFile({"AO-10"});
  open(before);
  int held = ::open((dir.path / "SATKEPN.LCK").c_str(), O_RDWR | O_CREAT, 0644);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  m.working = test_support::satellite("AO-13");
  int code = 0;
  try {
    data::writeSlot(pc, m, 3);
  } catch (const platform::DosError& e) {
    code = e.code;
  }
  ::close(held);
  EXPECT_EQ(code, platform::kPermissionDenied);
  EXPECT_EQ(file(), before);
}

}  // namespace
