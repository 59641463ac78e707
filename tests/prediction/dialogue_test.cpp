// SPDX-License-Identifier: GPL-3.0-or-later
// The request dialogue and the whole prediction path on the headless PC:
// keys from a script, the element and station files in a temporary
// folder, a print service model in place of CUPS. When a script ends
// while the dialogue waits, the test looks at the screen of that moment.
#include <gtest/gtest.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "support/prediction_entries.h"
#include "platform/error.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "prediction/prediction.h"

namespace fs = std::filesystem;
using namespace test_support;

namespace {

// 15 April 1990 from 0h for 24 hours at 1-minute steps, minimum elevation
// left empty: the request of the golden low-orbit report.
constexpr const char* kLowOrbitDay = "1990\r4\r15\r0\r0\r24\r0\r1\r\r";

struct Dialogue : ::testing::Test {
  fs::path dir;
  std::unique_ptr<platform::HeadlessPc> h;
  std::unique_ptr<state::Vellor> v;
  std::deque<platform::PrinterPort> ports;  // what the print service answers, in turn
  std::vector<std::string> jobs;            // what it was sent
  prediction::PrinterService printer;

  void SetUp() override {
    char tmpl[] = "/tmp/vellor-dialogue-XXXXXX";
    dir = ::mkdtemp(tmpl);
    fs::copy_file(fs::path(SOURCE_DIR) / "sample/SATBODN.DAT", dir / "SATBODN.DAT");
    writeElementFile(dir, {lowOrbit(), highEccentricity()});
    h = std::make_unique<platform::HeadlessPc>(dir);
    v = std::make_unique<state::Vellor>(h->pc);
    printer.readPort = [this] {
      platform::PrinterPort p = ports.empty() ? platform::PrinterPort{} : ports.front();
      if (ports.size() > 1) ports.pop_front();
      return p;
    };
    printer.printJob = [this](const std::string&, std::string_view bytes) { jobs.emplace_back(bytes); };
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
  }

  void run(const std::string& keys) {
    h->type(keys);
    prediction::runPrediction(*v, printer);
  }
  // Runs until the script is used up; the screen then shows where it waits.
  void runUntilWaiting(const std::string& keys) {
    h->type(keys);
    EXPECT_THROW(prediction::runPrediction(*v, printer), platform::ScriptExhausted);
  }
  std::string row(int r) const {
    std::string s = platform::rowText(h->pc.screen, r);
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string at(int r, int c, std::size_t n) const {
    return platform::rowText(h->pc.screen, r).substr(static_cast<std::size_t>(c - 1), n);
  }
  std::string dump() const { return platform::screenDump(h->pc.screen); }
  std::string golden(const std::string& name) const {
    return readFile(fs::path(SOURCE_DIR) / "tests/golden/prediction" / name);
  }
  bool errorBeepSounded() const {
    for (const platform::Tone& t : h->pc.speaker.log)
      if (t.frequencyHz == 990) return true;
    return false;
  }
};

TEST_F(Dialogue, AFileRequestWritesTheReportAndSaysWhereItIs) {
  run(std::string(kLowOrbitDay) + "F" + "1\r" + "\r" + "C\r" + "N");
  EXPECT_EQ(readFile(dir / "SATDATA.TXT"), golden("low_orbit_day.TXT"));
  EXPECT_EQ(at(19, 60, 19), "END OF CALCULATION!") << dump();
  EXPECT_EQ(platform::foregroundAt(h->pc.screen, 19, 60), 10);
  EXPECT_EQ(at(20, 33, 45), "*** DATA SAVED in SATDATA.TXT ON DRIVE C: ***");
  EXPECT_EQ(row(21), "");
  EXPECT_EQ(at(22, 33, 25), "Another REQUEST ?  (Y/N) ");
  EXPECT_EQ(platform::foregroundAt(h->pc.screen, 22, 33), 14);
  EXPECT_EQ(at(23, 33, 38), "enter <N> to return to the MAIN MENU !");
  EXPECT_EQ(v->page, 1);
}

TEST_F(Dialogue, TheCreditsNameTheProgramAndWhatItDoes) {
  runUntilWaiting("");
  EXPECT_EQ(row(5), "      VELLOR  -  satellite pass prediction and tracking for radio amateurs") << dump();
  EXPECT_EQ(row(5).find("C++"), std::string::npos) << "words for users, not for developers";
}

TEST_F(Dialogue, DateEntriesOutOfRangeAreAskedAgainWithTheirMessage) {
  struct Case {
    const char* keys;
    const char* message;  // row 12
    int cursorCol;        // on row 13, waiting for the entry again
  };
  const std::vector<Case> cases = {
      {"1989\r", " enter YEAR 1990 or later !", 22},       {"90\r", " enter YEAR 1990 or later !", 22},
      {"1990\r13\r", " MONTHS INVALID, ENTER 1-12 !", 44}, {"1990\r0\r", " MONTHS INVALID, ENTER 1-12 !", 43},
      {"1990\r4\r32\r", " DAY INVALID, ENTER 1-31 !", 54}, {"1990\r4\r0\r", " DAY INVALID, ENTER 1-31 !", 53},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    runUntilWaiting(c.keys);
    EXPECT_EQ(row(12), c.message) << c.keys << "\n" << dump();
    EXPECT_EQ(platform::foregroundAt(h->pc.screen, 12, 2), 12) << c.keys;
    EXPECT_EQ(h->pc.screen.cursorRow, 13) << c.keys;
    EXPECT_EQ(h->pc.screen.cursorCol, c.cursorCol) << c.keys << "\n" << dump();
    EXPECT_TRUE(errorBeepSounded()) << c.keys;
  }
}

TEST_F(Dialogue, AYearMessageFollowsThePromptAfterRedoFromStart) {
  runUntilWaiting("19x0\r1989\r");
  EXPECT_EQ(row(14), " enter YEAR 1990 or later !") << dump();
  EXPECT_EQ(h->pc.screen.cursorRow, 15);
  EXPECT_EQ(h->pc.screen.cursorCol, 22);
}

TEST_F(Dialogue, TheDateTimeAndStepRowsShowTheDayNumbers) {
  // 31 April is taken: the day is not tested against the month
  runUntilWaiting("1990\r4\r31\r");
  EXPECT_EQ(row(12), "") << "no message";
  EXPECT_EQ(row(13), "Start  Year (19YY) = 1990  Month  (1-12) = 4   Day = 31   Day No.=  121");
  TearDown();
  SetUp();
  runUntilWaiting("1990\r4\r15\r12\r30\r24\r0\r5\r");
  EXPECT_EQ(row(13), "Start  Year (19YY) = 1990  Month  (1-12) = 4   Day = 15   Day No.=  105");
  EXPECT_EQ(row(14), "");
  EXPECT_EQ(row(15), "Start  UTC Time (HH) = 12    Min. = 30");
  EXPECT_EQ(row(16), "Timespan in Hours    = 24  + Min. = 0");
  EXPECT_EQ(row(17), "Timestep    in Min.  = 5   from 105.5208333  to 106.5208333");
  EXPECT_EQ(row(18), "");
  EXPECT_EQ(row(19), "MINIMUM ELEVATION ? (Default  0) dgr. =");
}

TEST_F(Dialogue, AStepOfNoMinutesIsRefused) {
  for (const char* step : {"0\r", "-5\r"}) {
    TearDown();
    SetUp();
    runUntilWaiting(std::string("1990\r4\r15\r12\r30\r24\r0\r") + step);
    EXPECT_EQ(row(17), "Timestep    in Min.  =") << dump();
    EXPECT_EQ(row(18), " TIMESTEP INVALID, ENTER MORE THAN 0 MIN. !");
    EXPECT_TRUE(errorBeepSounded());
  }
  TearDown();
  SetUp();
  runUntilWaiting("1990\r4\r15\r12\r30\r24\r0\r0\r5\r");
  EXPECT_EQ(row(17), "Timestep    in Min.  = 5   from 105.5208333  to 106.5208333") << dump();
  EXPECT_EQ(row(18), "");
  EXPECT_EQ(row(19), "MINIMUM ELEVATION ? (Default  0) dgr. =");
}

// Entries the request cannot run with: each refused with its message and
// asked again, where before they hung the run, looped in the page-header
// year walk or stopped the program with error 5 at the start label.
TEST_F(Dialogue, EntriesTheRunCannotUseAreRefusedAndAskedAgain) {
  struct Case {
    const char* what;
    std::string keys;
    int row;  // where the message stands
    const char* message;
    int promptRow;  // the prompt asked again, the cursor after it
    const char* prompt;
  };
  const std::string date = "1990\r4\r15\r";
  const std::vector<Case> cases = {
      {"a step below a second", date + "12\r30\r24\r0\r1e-20\r", 18, " TIMESTEP INVALID, ENTER 1/60 MIN. OR MORE !", 17,
       "Timestep    in Min.  ="},
      {"a step of 1e15 minutes", date + "12\r30\r24\r0\r1e15\r", 18, " TIMESTEP INVALID, ENTER AT MOST 52596000 MIN. !",
       17, "Timestep    in Min.  ="},
      {"a span of 1e15 hours", date + "12\r30\r1e15\r0\r", 17, "enter a SPAN of at most 876600 HOURS !", 16,
       "Timespan in Hours    ="},
      {"a span just over 100 years", date + "12\r30\r876600\r1\r", 17, "enter a SPAN of at most 876600 HOURS !", 16,
       "Timespan in Hours    ="},
      {"a start hour of 2080", date + "2080\r", 14, "enter HOUR 0-23 !", 15, "Start  UTC Time (HH) ="},
      {"a start hour of -500", date + "-500\r", 14, "enter HOUR 0-23 !", 15, "Start  UTC Time (HH) ="},
      {"a start minute of 5000", date + "12\r5000\r", 14, "enter MINUTE 0-59 !", 15,
       "Start  UTC Time (HH) = 12    Min. ="},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    runUntilWaiting(c.keys);
    EXPECT_EQ(row(c.row), c.message) << c.what << "\n" << dump();
    EXPECT_EQ(platform::foregroundAt(h->pc.screen, c.row, 2), 12) << c.what;
    EXPECT_EQ(row(c.promptRow), c.prompt) << c.what << "\n" << dump();
    EXPECT_EQ(h->pc.screen.cursorRow, c.promptRow) << c.what;
    EXPECT_EQ(h->pc.screen.cursorCol, static_cast<int>(std::string(c.prompt).size()) + 2) << c.what;
    EXPECT_TRUE(errorBeepSounded()) << c.what;
  }
}

// After a refusal the next good answer goes on as usual and the message is
// gone; an hour of 25 keeps its meaning, 1 o'clock the next day. (Each
// script stays within the 15 keys the keyboard buffer holds while the
// error beep sounds.)
TEST_F(Dialogue, AGoodAnswerAfterARefusalGoesOn) {
  struct Case {
    const char* what;
    const char* keys;
    const char* time;
    const char* span;
    const char* step;
  };
  const std::vector<Case> cases = {
      {"hour", "1990\r4\r15\r2080\r25\r30\r24\r0\r5\r", "Start  UTC Time (HH) = 25    Min. = 30",
       "Timespan in Hours    = 24  + Min. = 0", "Timestep    in Min.  = 5   from 106.0625000  to 107.0625000"},
      {"minute", "1990\r4\r15\r12\r5000\r30\r24\r0\r5\r", "Start  UTC Time (HH) = 12    Min. = 30",
       "Timespan in Hours    = 24  + Min. = 0", "Timestep    in Min.  = 5   from 105.5208333  to 106.5208333"},
      {"span", "1990\r4\r15\r12\r30\r1e15\r0\r24\r0\r5\r", "Start  UTC Time (HH) = 12    Min. = 30",
       "Timespan in Hours    = 24  + Min. = 0", "Timestep    in Min.  = 5   from 105.5208333  to 106.5208333"},
      {"step", "1990\r4\r15\r12\r30\r24\r0\r1e-20\r5\r", "Start  UTC Time (HH) = 12    Min. = 30",
       "Timespan in Hours    = 24  + Min. = 0", "Timestep    in Min.  = 5   from 105.5208333  to 106.5208333"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    runUntilWaiting(c.keys);
    EXPECT_EQ(row(14), "") << c.what << "\n" << dump();
    EXPECT_EQ(row(15), c.time) << c.what << "\n" << dump();
    EXPECT_EQ(row(16), c.span) << c.what << "\n" << dump();
    EXPECT_EQ(row(17), c.step) << c.what << "\n" << dump();
    EXPECT_EQ(row(18), "") << c.what;
    EXPECT_EQ(row(19), "MINIMUM ELEVATION ? (Default  0) dgr. =") << c.what;
  }
}

// A satellite whose elements cannot give a position is refused where the
// run would start; the list comes again and another satellite runs.
TEST_F(Dialogue, ASatelliteWithUnusableElementsIsRefused) {
  records::ElementRecord bad = lowOrbit();
  bad.name = "BROKEN";
  bad.meanMotion = 0;  // line 2 cut at column 52
  writeElementFile(dir, {lowOrbit(), bad});
  h->exhaustedAfterMs = 1000;  // the script ends during the pause after the message
  runUntilWaiting(std::string(kLowOrbitDay) + "F" + "2\r");
  EXPECT_NE(dump().find("ELEMENTS of SATELLITE BROKEN NOT USABLE"), std::string::npos) << dump();
  EXPECT_TRUE(errorBeepSounded());

  TearDown();
  SetUp();
  writeElementFile(dir, {lowOrbit(), bad});
  run(std::string(kLowOrbitDay) + "F" + "2\r" + "1\r" + "\r" + "C\r" + "N");
  EXPECT_EQ(readFile(dir / "SATDATA.TXT"), golden("low_orbit_day.TXT"));
}

TEST_F(Dialogue, AKeyNotOfferedBlinksTheQuestionTwoRowsHigher) {
  runUntilWaiting(std::string(kLowOrbitDay) + "x");
  const std::string question = "OUTPUT to Printer (P), to the SCREEN (S) or to FILE (F) ?-->";
  EXPECT_EQ(row(20), question);
  EXPECT_EQ(row(18), question) << dump();
  EXPECT_EQ(platform::foregroundAt(h->pc.screen, 18, 1), 28);
  EXPECT_TRUE(errorBeepSounded());
  TearDown();
  SetUp();
  // many wrong keys walk the question up to the top row, never off the screen
  runUntilWaiting(std::string(kLowOrbitDay) + "xxxxxxxxxxxxxxx");
  EXPECT_EQ(row(1), question) << dump();
}

TEST_F(Dialogue, APrinterNotReadyIsNamedAndTheQuestionAskedAgain) {
  ports = {platform::PrinterPort{true, 128, "lpt1"}};
  runUntilWaiting(std::string(kLowOrbitDay) + "P");
  EXPECT_EQ(at(12, 20, 29), "PRINTER IS NOT SWITCHED ON ! ") << dump();
  EXPECT_EQ(at(14, 20, 29), "CORRECT SITUATION AND REENTER");
  EXPECT_EQ(platform::foregroundAt(h->pc.screen, 14, 20), 12);
  EXPECT_EQ(row(15), "OUTPUT to Printer (P), to the SCREEN (S) or to FILE (F) ?-->");
  EXPECT_EQ(platform::foregroundAt(h->pc.screen, 15, 1), 12);
  EXPECT_EQ(v->printerMessage, "PRINTER IS NOT SWITCHED ON ! ");
  EXPECT_TRUE(jobs.empty());
}

TEST_F(Dialogue, AReadyPrinterGetsTheReportAsOneJobWithFormFeeds) {
  ports = {platform::PrinterPort{true, 96, "lpt1"}, platform::PrinterPort{true, 192, "lpt1"}};
  run(std::string(kLowOrbitDay) + "P" + "P" + "1\r" + "\r" + "N");
  ASSERT_EQ(jobs.size(), 1u);
  std::string want = golden("low_orbit_day.TXT");
  const std::string fileBreak = "\r\n\n\n\n\n", printerBreak = "\r\n\x0c\x07";
  for (std::size_t at = want.find(fileBreak); at != std::string::npos; at = want.find(fileBreak, at))
    want.replace(at, fileBreak.size(), printerBreak);
  EXPECT_EQ(jobs[0], want);
  EXPECT_EQ(at(19, 60, 19), "END OF CALCULATION!") << dump();
  EXPECT_EQ(row(20), "") << "no file, no saved notice";
  EXPECT_FALSE(fs::exists(dir / "SATDATA.TXT"));
}

TEST_F(Dialogue, FailedYearTestsGoBackToTheMenu) {
  struct Case {
    const char* year;
    std::vector<records::ElementRecord> elements;
    const char* message;
  };
  records::ElementRecord old = lowOrbit();
  old.name = "OLD-1";
  old.epochYear = 88;
  const std::vector<Case> cases = {
      {"1990", {lowOrbit(), old}, "ELEMENTS of SATELLITE OLD-1 NOT FROM CURRENT or PRECEEDING YEAR"},
      {"2057", {lowOrbit()}, "CURRENT AND/OR PRECEEDING YEAR NOT IN SIEDERAL TIMETABLES"},
      {"1990", {}, " NO SATELLITE IN THE ELEMENT FILE SATKEPN.DAT"},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    writeElementFile(dir, c.elements);
    run(std::string(c.year) + "\r4\r15\r0\r0\r24\r0\r1\r\r" + "S");
    EXPECT_EQ(row(1), c.message) << c.year << "\n" << dump();
  }
}

TEST_F(Dialogue, ASatelliteNumberOutOfRangeShowsTheListAgain) {
  runUntilWaiting(std::string(kLowOrbitDay) + "S" + "3\r");
  EXPECT_EQ(row(1), " SELECT ONE OF THE FOLLOWING:");
  EXPECT_EQ(row(3), "ENTER No.: 1  for UO-14");
  EXPECT_EQ(row(4), "ENTER No.: 2  for AO-13");
  EXPECT_EQ(row(5), "");
  EXPECT_EQ(row(6), "SATELLITE No.") << dump();
}

TEST_F(Dialogue, AFullCatalogueListsTwentyRowsAndAsksOnRow24) {
  std::vector<records::ElementRecord> twenty;
  for (int k = 1; k <= 20; ++k) {
    records::ElementRecord e = lowOrbit();
    e.name = "SAT-" + std::to_string(k);
    twenty.push_back(e);
  }
  writeElementFile(dir, twenty);
  runUntilWaiting(std::string(kLowOrbitDay) + "S");
  EXPECT_EQ(row(3), "ENTER No.: 1  for SAT-1") << dump();
  EXPECT_EQ(row(22), "ENTER No.: 20  for SAT-20");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), "SATELLITE No.");
}

TEST_F(Dialogue, AChangedFrequencyServesThisRequestOnly) {
  runUntilWaiting(std::string(kLowOrbitDay) + "F" + "1\r");
  EXPECT_EQ(at(12, 33, 43), "Doppler Frequency calculated for 435.07 MHz") << dump();
  EXPECT_EQ(at(14, 33, 41), "Enter changed Frequ. or <CR> for Default ");
  TearDown();
  SetUp();
  run(std::string(kLowOrbitDay) + "F" + "1\r" + "145.5\r" + "C\r" + "N");
  std::string report = readFile(dir / "SATDATA.TXT");
  EXPECT_NE(report.find("Freq.,MHz           145.5 \r\n"), std::string::npos);
  EXPECT_EQ(v->catalogue.entries[0].beaconFreq, 145.5f);
  EXPECT_EQ(readFile(dir / "SATKEPN.DAT").size(), 3u * records::kRecordBytes) << "file untouched";
}

TEST_F(Dialogue, DriveEntriesAreCheckedAndTheFileGoesToTheMappedFolder) {
  struct Case {
    std::string entries;  // drive answers, the last one valid
    char letter;
    bool mapD;
  };
  const std::vector<Case> cases = {
      {"c\r", 'c', false},
      {"K\rAB\r\rC\r", 'C', false},
      {"D\rC\r", 'C', false},  // D unmapped: the file cannot be opened there
      {"d\r", 'd', true},
  };
  for (const Case& c : cases) {
    TearDown();
    SetUp();
    fs::path other = dir / "drive-d";
    if (c.mapD) {
      fs::create_directory(other);
      h->pc.files.drives['D'] = other;
    }
    run(std::string(kLowOrbitDay) + "F" + "1\r" + "\r" + c.entries + "N");
    fs::path where = (c.mapD ? other : dir) / "SATDATA.TXT";
    EXPECT_EQ(readFile(where), golden("low_orbit_day.TXT")) << c.entries;
    EXPECT_EQ(at(20, 33, 45), std::string("*** DATA SAVED in SATDATA.TXT ON DRIVE ") + c.letter + ": ***") << dump();
  }
}

TEST_F(Dialogue, AnInvalidDriveAsksAgain) {
  runUntilWaiting(std::string(kLowOrbitDay) + "F" + "1\r" + "\r" + "AB\r");
  EXPECT_EQ(at(16, 33, 44), "WHICH DRIVE SHOULD BE USED FOR DATA-OUTPUT ?") << dump();
  EXPECT_EQ(at(17, 36, 35), std::string(35, ' ')) << "the notice is gone after its pause";
  EXPECT_EQ(at(18, 36, 40), "==> enter drive identifier (A.....J): ? ");
  EXPECT_EQ(h->pc.screen.cursorCol, 76);
  EXPECT_FALSE(fs::exists(dir / "SATDATA.TXT"));
}

TEST_F(Dialogue, AFullDiskEndsInTheTrapAndNothingIsReportedSaved) {
  fs::create_symlink("/dev/full", dir / "SATDATA.TXT");
  h->type(std::string(kLowOrbitDay) + "F" + "1\r" + "\r" + "C\r" + "N");
  try {
    prediction::runPrediction(*v, printer);
    ADD_FAILURE() << "a report on a full disk ended as saved";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code, platform::kDiskFull);
  }
  EXPECT_EQ(dump().find("DATA SAVED"), std::string::npos) << dump();
}

TEST_F(Dialogue, AnotherRequestGoesOnWithThePageNumbers) {
  h->type(std::string(kLowOrbitDay) + "F" + "1\r" + "\r" + "C\r");
  h->idle(5000);  // the end tune sounds; keys typed during it would pile up ahead
  run(std::string("Y") + "1990\r4\r16\r6\r0\r0\r10\r2\r-90\r" + "S" + "1\r" + "\r" + "q" + "n");
  EXPECT_EQ(v->page, 2);
  EXPECT_NE(dump().find("Page   2"), std::string::npos) << dump();
  EXPECT_EQ(at(22, 33, 25), "Another REQUEST ?  (Y/N) ");
  EXPECT_EQ(readFile(dir / "SATDATA.TXT"), golden("low_orbit_day.TXT")) << "the file stays";
}

}  // namespace
