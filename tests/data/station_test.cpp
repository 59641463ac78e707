// SPDX-License-Identifier: GPL-3.0-or-later
// The station file and its editor on the headless PC: the record shown
// with its masks, the five entries, the east-longitude rule, the rewrite of
// record 1, the blinking re-ask and the notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/station_editor.h"
#include "data/station_file.h"
#include "support/element_files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/screen.h"

namespace {

using platform::extendedKey;

const std::string kBonn = test_support::stationFile("DK1XY", "BONN", 987.6, 352.9f, 50.73f);

struct Station : ::testing::Test {
  test_support::TempFolder dir;
  platform::HeadlessPc h{dir.path};
  platform::Pc& pc = h.pc;

  void SetUp() override { dir.write("SATBODN.DAT", kBonn); }
  std::string cells(int row, int col, int width) const {
    return platform::rowText(pc.screen, row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
  }
  std::string rowFrom(int row, int col) const {
    std::string s = platform::rowText(pc.screen, row).substr(static_cast<std::size_t>(col - 1));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  records::GroundStation stored() const {
    const std::string bytes = dir.read("SATBODN.DAT");
    records::StationBytes b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    return records::decodeStation(b);
  }
  // Every wait for a key answered; what is left in the script is a fault.
  void run() {
    data::editStation(pc);
    EXPECT_TRUE(h.script.empty()) << "keys left over: " << h.script.size();
  }
};

TEST_F(Station, LoadStationReadsRecord1AndFormsTheLabel) {
  struct Case {
    std::string callSign, location, label;
  };
  const std::vector<Case> cases = {
      {"DK1", "BONN", "DK1 BONN"},
      {"DK1XYZABCD", "A LONG LOCATION NAME", "DK1XYZABCD A LONG LOCATION NAME"},
      {"dl0abc", "Bad Honnef", "dl0abc Bad Honnef"},
  };
  for (const Case& c : cases) {
    dir.write("SATBODN.DAT", test_support::stationFile(c.callSign, c.location, 60, 352.9f, 50.73f) +
                                 test_support::stationFile("SECOND", "RECORD", 1, 2, 3));
    const int descriptors = test_support::openDescriptors();
    const records::GroundStation s = data::loadStation(pc);
    EXPECT_EQ(test_support::openDescriptors(), descriptors) << "the station file is closed";
    EXPECT_EQ(s.label, c.label);
    EXPECT_EQ(s.callSign.size(), 10u);
    EXPECT_EQ(s.location.size(), 20u);
    EXPECT_EQ(s.height, 60.0);
    EXPECT_EQ(s.westLongitude, 352.9f);
    EXPECT_EQ(s.latitude, 50.73f);
  }
}

TEST_F(Station, LoadStationOfAMissingFileCreatesItEmpty) {
  std::filesystem::remove(dir.path / "SATBODN.DAT");
  const records::GroundStation s = data::loadStation(pc);
  EXPECT_TRUE(dir.has("SATBODN.DAT"));
  EXPECT_EQ(s.callSign, std::string(10, '\0'));
  EXPECT_EQ(s.height, 0.0);
  EXPECT_EQ(s.westLongitude, 0.0f);
}

TEST_F(Station, NoChangeShowsTheRecordAndTheUnchangedNotice) {
  pc.screen.keyLineVisible = true;
  platform::setScreenMode(pc.screen, platform::kGraphicsMode);
  h.type("n");
  run();
  EXPECT_FALSE(platform::inGraphicsMode(pc.screen)) << "the 80 x 25 text mode is selected";
  EXPECT_FALSE(pc.screen.keyLineVisible);
  EXPECT_EQ(cells(3, 29, 22), "  GROUNDSTATION DATA  ");
  EXPECT_EQ(rowFrom(5, 22), "CALLSIGN                   : DK1XY");
  EXPECT_EQ(rowFrom(6, 22), "LOCATION                   : BONN");
  EXPECT_EQ(rowFrom(7, 22), "HEIGHT above sealevel      :    988");
  EXPECT_EQ(rowFrom(8, 22), "WESTERN LONGITUDE (dgrs)   : 352.90");
  EXPECT_EQ(rowFrom(9, 22), "LATITUDE (dgrs)            : +50.73");
  EXPECT_EQ(rowFrom(12, 30), "  CHANGE ? (Y/N)");
  EXPECT_EQ(cells(15, 30, 19), "   DATA UNCHANGED  ");
  EXPECT_EQ(platform::foregroundAt(pc.screen, 15, 30), 10);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 15, 30), 4);
  EXPECT_EQ(platform::foregroundAt(pc.screen, 5, 22), 14);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 5, 22), 1);
  EXPECT_EQ(platform::foregroundAt(pc.screen, 23, 5), 1) << "the footer";
  EXPECT_EQ(platform::backgroundAt(pc.screen, 23, 5), 2);
  EXPECT_EQ(pc.screen.border, 0);
  EXPECT_EQ(pc.screen.foreground, 14);
  EXPECT_EQ(h.monotonicMs, 6000) << "2 and 4 seconds of pause";
  EXPECT_EQ(dir.read("SATBODN.DAT"), kBonn);
}

TEST_F(Station, AKeyCutsTheNoticePausesAndStaysForTheMenu) {
  h.type("N");
  h.idle(700);
  h.type("\x1b");
  data::editStation(pc);
  EXPECT_EQ(h.monotonicMs, 700);
  ASSERT_TRUE(platform::peekKey(pc.keyboard));
  EXPECT_EQ(platform::peekKey(pc.keyboard)->code, 27);
}

TEST_F(Station, EnterFiveTimesRewritesTheRecordUnchanged) {
  h.type("y\r\r\r\r\rn");
  run();
  EXPECT_EQ(dir.read("SATBODN.DAT"), kBonn);
  EXPECT_EQ(rowFrom(8, 22), "WESTERN LONGITUDE (dgrs)   : 352.90");
  EXPECT_EQ(rowFrom(13, 22), "Do YOU want to CHANGE AGAIN ? (Y/N)");
  EXPECT_EQ(cells(15, 22, 35), " DATA is saved in file SATBODN.DAT ");
  EXPECT_EQ(platform::foregroundAt(pc.screen, 15, 22), 10);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 15, 22), 4);
  EXPECT_EQ(rowFrom(16, 1), "") << "the entry area is blanked";
  EXPECT_EQ(rowFrom(20, 1), "");
  EXPECT_EQ(cells(12, 17, 18), std::string(18, ' ')) << "the heading is blanked";
  EXPECT_EQ(rowFrom(13, 1), std::string(21, ' ') + "Do YOU want to CHANGE AGAIN ? (Y/N)")
      << "nothing of the latitude hint is left beside the question";
  EXPECT_EQ(rowFrom(14, 1), "");
}

TEST_F(Station, TheEmptyFileOfAVanishedStationIsShownAsZeros) {
  std::filesystem::remove(dir.path / "SATBODN.DAT");
  h.type("n");
  run();
  EXPECT_EQ(cells(5, 51, 10), std::string(10, '\0'));
  EXPECT_EQ(rowFrom(7, 22), "HEIGHT above sealevel      :      0");
  EXPECT_EQ(rowFrom(8, 22), "WESTERN LONGITUDE (dgrs)   :   0.00");
  EXPECT_EQ(rowFrom(9, 22), "LATITUDE (dgrs)            :  +0.00");
}

struct EntryCase {
  const char* what;
  std::string keys;  // the five entries, each ended by Enter
  std::string callSign, location;
  double height_m;
  float westLongitude, latitude;
  int shownRow;
  std::string shown;  // row shownRow from column 22 afterwards
};

TEST_F(Station, EachEntryIsStoredAndShownAgain) {
  const std::vector<EntryCase> cases = {
      {"an east longitude adds 360", "\r\r\r-16\r\r", "DK1XY", "BONN", 987.6, 344, 50.73f, 8,
       "WESTERN LONGITUDE (dgrs)   : 344.00"},
      {"east 180 is west 180", "\r\r\r-180\r\r", "DK1XY", "BONN", 987.6, 180, 50.73f, 8,
       "WESTERN LONGITUDE (dgrs)   : 180.00"},
      {"370 is stored as typed", "\r\r\r370\r\r", "DK1XY", "BONN", 987.6, 370, 50.73f, 8,
       "WESTERN LONGITUDE (dgrs)   : 370.00"},
      {"a southern latitude", "\r\r\r\r-33.9\r", "DK1XY", "BONN", 987.6, 352.9f, -33.9f, 9,
       "LATITUDE (dgrs)            : -33.90"},
      {"95 is stored as typed", "\r\r\r\r95\r", "DK1XY", "BONN", 987.6, 352.9f, 95, 9,
       "LATITUDE (dgrs)            : +95.00"},
      {"too high for the mask", "\r\r123456\r\r\r", "DK1XY", "BONN", 123456, 352.9f, 50.73f, 7,
       "HEIGHT above sealevel      :  %123456"},
      {"a height rounds to whole metres", "\r\r12.4\r\r\r", "DK1XY", "BONN", 12.4, 352.9f, 50.73f, 7,
       "HEIGHT above sealevel      :     12"},
      {"the value of a text with a unit", "\r\r60 m\r\r\r", "DK1XY", "BONN", 60, 352.9f, 50.73f, 7,
       "HEIGHT above sealevel      :     60"},
      {"a call sign of 12 is cut to 10", "DL0ABCDEFGHI\r\r\r\r\r", "DL0ABCDEFG", "BONN", 987.6, 352.9f, 50.73f, 5,
       "CALLSIGN                   : DL0ABCDEFG"},
      {"lower case stays", "dl0xx\r\r\r\r\r", "dl0xx", "BONN", 987.6, 352.9f, 50.73f, 5,
       "CALLSIGN                   : dl0xx"},
      {"a location of 25 is cut to 20", "\rKOENIGSWINTER AM RHEIN\r\r\r\r", "DK1XY", "KOENIGSWINTER AM RHE", 987.6,
       352.9f, 50.73f, 6, "LOCATION                   : KOENIGSWINTER AM RHE"},
      {"blanks around a text are dropped", "  DK2AB  \r\r\r\r\r", "DK2AB", "BONN", 987.6, 352.9f, 50.73f, 5,
       "CALLSIGN                   : DK2AB"},
      {"a comma is refused, the quoted form taken", "\rBONN, BAD\r\"BONN, BAD\"\r\r\r\r", "DK1XY", "BONN, BAD", 987.6,
       352.9f, 50.73f, 6, "LOCATION                   : BONN, BAD"},
  };
  for (const EntryCase& c : cases) {
    SCOPED_TRACE(c.what);
    dir.write("SATBODN.DAT", kBonn);
    platform::cls(pc.screen);
    h.type("y" + c.keys + "n");
    run();
    const records::GroundStation s = stored();
    std::string callSign = c.callSign, location = c.location;
    callSign.resize(10, ' ');
    location.resize(20, ' ');
    EXPECT_EQ(s.callSign, callSign);
    EXPECT_EQ(s.location, location);
    EXPECT_EQ(s.height, static_cast<double>(static_cast<float>(c.height_m)));
    EXPECT_EQ(s.westLongitude, c.westLongitude);
    EXPECT_EQ(s.latitude, c.latitude);
    EXPECT_EQ(dir.read("SATBODN.DAT").size(), 42u);
    EXPECT_EQ(rowFrom(c.shownRow, 22), c.shown);
  }
}

TEST_F(Station, ACommaAnswersRedoFromStart) {
  h.type("y\rBONN, BAD\r");
  h.idle(1);
  try {
    data::editStation(pc);
    FAIL() << "the editor should wait for the entry again";
  } catch (const platform::ScriptExhausted&) {
  }
  h.script.clear();
  // Row 17 holds the refused entry; the answer and the prompt follow below.
  EXPECT_EQ(rowFrom(17, 17), "LOCATION (max. 20 Characters)   : BONN, BAD");
  EXPECT_EQ(rowFrom(18, 1), "Redo from start") << platform::screenDump(pc.screen);
}

TEST_F(Station, HintsAppearBeforeTheLongitudeAndTheLatitude) {
  h.type("y\r\r\r");
  try {
    data::editStation(pc);
  } catch (const platform::ScriptExhausted&) {
  }
  EXPECT_EQ(cells(13, 19, 40), "western +360.00 max.  east -180.00 max. ");
  EXPECT_EQ(platform::foregroundAt(pc.screen, 13, 19), 10);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 13, 19), 4);
  EXPECT_EQ(rowFrom(12, 17), "ENTER NEW DATA or \x11\xC4\xD9 for unchanged DATA");
  EXPECT_EQ(platform::foregroundAt(pc.screen, 12, 17), 12);
  EXPECT_EQ(rowFrom(19, 17), "LONGITUDE west with decimals     :");
  EXPECT_EQ(platform::foregroundAt(pc.screen, 19, 17), 14);
  EXPECT_EQ(platform::backgroundAt(pc.screen, 19, 17), 1);
}

TEST_F(Station, TheLatitudeHintReplacesTheLongitudeHint) {
  h.type("y\r\r\r\r");
  try {
    data::editStation(pc);
  } catch (const platform::ScriptExhausted&) {
  }
  EXPECT_EQ(cells(13, 19, 40), " NORTH of EQUATOR +XX.XX   SOUTH -XX.XX ");
  EXPECT_EQ(rowFrom(20, 17), "LATITUDE +/- (max.) 90 degrs    :");
}

// The error beep: eight times 990 Hz for a tick and a rest of a tick.
std::vector<platform::Tone> errorBeepTones() {
  std::vector<platform::Tone> t;
  for (int i = 0; i < 8; ++i) {
    t.push_back({990, 1});
    t.push_back({platform::kRestFrequencyHz, 1});
  }
  return t;
}

TEST_F(Station, AnotherKeyBeepsAndTheQuestionBlinksLightRed) {
  struct Case {
    const char* what;
    std::vector<platform::Key> keys;  // the wrong key comes first
    int row, col;
  };
  const std::vector<Case> cases = {
      {"a letter at CHANGE ?", {platform::asciiKey('x'), platform::asciiKey('n')}, 12, 32},
      {"an arrow at CHANGE ?", {extendedKey(platform::scan::kUp), platform::asciiKey('N')}, 12, 32},
      {"Enter at CHANGE AGAIN ?",
       {platform::asciiKey('y'), platform::asciiKey('\r'), platform::asciiKey('\r'), platform::asciiKey('\r'),
        platform::asciiKey('\r'), platform::asciiKey('\r'), platform::asciiKey('\r'), platform::asciiKey('n')},
       13,
       22},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    pc.speaker.log.clear();
    for (platform::Key k : c.keys) h.press(k);
    run();
    EXPECT_EQ(platform::foregroundAt(pc.screen, c.row, c.col), 28);
    EXPECT_EQ(platform::backgroundAt(pc.screen, c.row, c.col), 1);
    EXPECT_EQ(pc.speaker.log, errorBeepTones());
    EXPECT_EQ(dir.read("SATBODN.DAT"), kBonn);
  }
}

// Values no station has, which overflowed the map drawing and the observer
// set-up later: refused at the entry with "Overflow" below the form and
// asked again; the value typed next is stored. Up to 1e6 is stored as typed.
TEST_F(Station, ANumberBeyondAMillionIsRefusedWithOverflow) {
  struct Case {
    const char* what;
    std::string upToRefusal;  // the entries up to the refused one ("" when nothing is refused)
    std::string rest;         // the entries after it
    double height_m;
    float westLongitude, latitude;
  };
  const std::vector<Case> cases = {
      {"a longitude of 1e30", "\r\r\r1e30\r", "12\r\r", 987.6, 12, 50.73f},
      {"a longitude beyond the reals", "\r\r\r1e400\r", "12\r\r", 987.6, 12, 50.73f},
      {"a latitude of -2e6", "\r\r\r\r-2e6\r", "45\r", 987.6, 352.9f, 45},
      {"a height of 1e7", "\r\r1e7\r", "100\r\r\r", 100, 352.9f, 50.73f},
      {"a height of 1e6 is stored", "", "\r\r1e6\r\r\r", 1e6, 352.9f, 50.73f},
      {"a longitude of -1e6 is stored as west", "", "\r\r\r-1e6\r\r", 987.6, -1e6f + 360, 50.73f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.upToRefusal.empty()) {
      // The script ends at the second asking: "Overflow" stands below the form.
      dir.write("SATBODN.DAT", kBonn);
      platform::cls(pc.screen);
      h.type("y" + c.upToRefusal);
      EXPECT_THROW(data::editStation(pc), platform::ScriptExhausted);
      EXPECT_EQ(rowFrom(21, 17), "Overflow");
      EXPECT_EQ(platform::foregroundAt(pc.screen, 21, 17), 12);
      h.script.clear();
    }
    dir.write("SATBODN.DAT", kBonn);
    platform::cls(pc.screen);
    h.type("y" + c.upToRefusal + c.rest + "n");
    run();
    const records::GroundStation s = stored();
    EXPECT_EQ(s.height, static_cast<double>(static_cast<float>(c.height_m)));
    EXPECT_EQ(s.westLongitude, c.westLongitude);
    EXPECT_EQ(s.latitude, c.latitude);
  }
}

}  // namespace
