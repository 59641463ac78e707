// SPDX-License-Identifier: GPL-3.0-or-later
// The main program on the headless PC: the file checks with their halt,
// the menu's cells, colours and sounds, the keys it takes and refuses, the
// restart after maintenance, the program-wide trap and the end on Esc.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/element_files.h"
#include "platform/graphics.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "shell/startup.h"

namespace {

using platform::asciiKey;
using platform::extendedKey;
using platform::Key;
using platform::Tone;
namespace scan = platform::scan;

const std::string kStation = test_support::stationFile("DK1XY", "BONN", 60, 352.9f, 50.73f);

std::vector<Tone> chimeTones() {
  return {{990, 3}, {platform::kRestFrequencyHz, 1}, {990, 1}, {platform::kRestFrequencyHz, 1}, {990, 4}};
}
std::vector<Tone> errorBeepTones() {
  std::vector<Tone> t;
  for (int i = 0; i < 8; ++i) {
    t.push_back({990, 1});
    t.push_back({platform::kRestFrequencyHz, 1});
  }
  return t;
}
std::vector<Tone> joined(std::initializer_list<std::vector<Tone>> parts) {
  std::vector<Tone> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

struct Shell : ::testing::Test {
  test_support::TempFolder dir;
  platform::HeadlessPc h{dir.path};
  platform::Pc& pc = h.pc;

  void SetUp() override {
    dir.write("SATKEPN.DAT", test_support::converterFile({"AO-10", "UO-11"}));
    dir.write("SATBODN.DAT", kStation);
    dir.write("SATMAP.DAT", std::string(7 + 16384, '\0'));
  }
  // The whole program; every scripted key must have been taken.
  int run() {
    const int status = shell::runVellor(pc);
    EXPECT_TRUE(h.script.empty()) << "keys left over: " << h.script.size();
    return status;
  }
  // The key that ends the stop notice: keys that arrive before it (during
  // the tune, say) are discarded with the type-ahead.
  void keyAfterHalt() {
    h.idle(10000);
    h.type("q");
  }
  // The program up to the point where it waits for a key the script lacks.
  void runUntilItWaits() { EXPECT_THROW(shell::runVellor(pc), platform::ScriptExhausted); }
  std::string rowFrom(int row, int col) const {
    std::string s = platform::rowText(pc.screen, row).substr(static_cast<std::size_t>(col - 1));
    return s.substr(0, s.find_last_not_of(' ') + 1);
  }
  std::string cells(int row, int col, int width) const {
    return platform::rowText(pc.screen, row).substr(static_cast<std::size_t>(col - 1), static_cast<std::size_t>(width));
  }
  void expectColour(int row, int col, int fg, int bg) const {
    EXPECT_EQ(platform::foregroundAt(pc.screen, row, col), fg) << "row " << row << " col " << col;
    EXPECT_EQ(platform::backgroundAt(pc.screen, row, col), bg) << "row " << row << " col " << col;
  }
  // Runs `action` once, at the first wait for input that shows `text` at
  // (row, col): the user's side of the machine while the program waits.
  void whenShown(int row, int col, std::string text, std::function<void()> action) {
    auto done = std::make_shared<bool>(false);
    pc.host.present = [=, this](const platform::Pc&) {
      if (!*done && cells(row, col, static_cast<int>(text.size())) == text) {
        *done = true;
        action();
      }
    };
  }
};

// --- start-up checks ---

// The sounding parts of "L3 O2 G L5 A L4 GFED L2 C": note numbers of
// octave 2 and lengths in ticks (a whole note is 2 s, 36.4 ticks, and each
// note sounds for seven eighths of its length).
void expectMissingFilesTune(const std::vector<Tone>& log) {
  const std::vector<int> notes = {32, 34, 32, 30, 29, 27, 25};
  const double whole = 36.4, sounding = 7.0 / 8.0;
  const std::vector<double> ticks = {whole / 3 * sounding, whole / 5 * sounding, whole / 4 * sounding,
                                     whole / 4 * sounding, whole / 4 * sounding, whole / 4 * sounding,
                                     whole / 2 * sounding};
  std::vector<Tone> played;
  for (const Tone& t : log)
    if (t.frequencyHz > 0) played.push_back(t);
  ASSERT_EQ(played.size(), notes.size());
  for (std::size_t i = 0; i < notes.size(); ++i) {
    EXPECT_NEAR(played[i].frequencyHz, platform::noteFrequencyHz(notes[i]), 1e-9) << i;
    EXPECT_NEAR(played[i].ticks, ticks[i], 1e-9) << i;
    EXPECT_FALSE(played[i].background);
  }
}

TEST_F(Shell, AMissingDataFileHaltsWithItsMessageAndTheTune) {
  struct Case {
    std::vector<std::string> missing;
    std::string message;
    int location;
  };
  const std::vector<Case> cases = {
      {{"SATKEPN.DAT"}, "SATKEPN.DAT NOT FOUND", 80},
      {{"SATBODN.DAT"}, "SATBODN.DAT NOT FOUND", 90},
      {{"SATMAP.DAT"}, "SATMAP.DAT NOT FOUND", 100},
      {{"SATBODN.DAT", "SATMAP.DAT"}, "SATBODN.DAT NOT FOUND", 90},
      {{"SATKEPN.DAT", "SATBODN.DAT", "SATMAP.DAT"}, "SATKEPN.DAT NOT FOUND", 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    SetUp();
    for (const std::string& name : c.missing) std::filesystem::remove(dir.path / name);
    pc.speaker.log.clear();
    h.typeAhead("xy");  // typed before the halt: discarded, not taken as the key
    keyAfterHalt();
    EXPECT_NE(run(), 0);
    EXPECT_EQ(rowFrom(1, 1), c.message);
    EXPECT_EQ(rowFrom(2, 1), "Files SATKEPN, SATBODN and SATMAP must be in default drive !");
    EXPECT_EQ(rowFrom(3, 1), "STOP at location " + std::to_string(c.location) + ", error code 53");
    EXPECT_EQ(rowFrom(4, 1), "Hit any key to return to system");
    EXPECT_EQ(rowFrom(5, 1), "");
    expectMissingFilesTune(pc.speaker.log);
    EXPECT_TRUE(pc.keyboard.typeAhead.empty());
  }
}

// The halt's screen is the old one; what is written after the key (the
// last words, on standard error) adds, where the element file is missing,
// how a data folder is made.
TEST_F(Shell, WithoutAnElementFileTheLastWordsSayHowToMakeADataFolder) {
  struct Case {
    std::vector<std::string> missing;
    bool hint;
  };
  const std::vector<Case> cases = {
      {{"SATKEPN.DAT"}, true},
      {{"SATKEPN.DAT", "SATBODN.DAT", "SATMAP.DAT"}, true},
      {{"SATBODN.DAT"}, false},
      {{"SATMAP.DAT"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing.front());
    SetUp();
    for (const std::string& name : c.missing) std::filesystem::remove(dir.path / name);
    keyAfterHalt();
    EXPECT_NE(run(), 0);
    ASSERT_GE(pc.lastWords.size(), 3u);
    EXPECT_EQ(pc.lastWords[2].rfind("STOP at location ", 0), 0u);
    const bool hinted = pc.lastWords.size() == 4 && pc.lastWords[3].find("  vellor --init DIR ") != std::string::npos;
    EXPECT_EQ(hinted, c.hint) << pc.lastWords.back();
    EXPECT_EQ(rowFrom(4, 1), "Hit any key to return to system");
    EXPECT_EQ(rowFrom(5, 1), "") << "the screen is the old one";
  }
}

TEST_F(Shell, AnotherFailureOfACheckFallsToTheTrapWithTheCheckLocation) {
  std::filesystem::remove(dir.path / "SATBODN.DAT");
  std::filesystem::create_directory(dir.path / "SATBODN.DAT");
  keyAfterHalt();
  EXPECT_NE(run(), 0);
  // PRINT 90, 75: the code starts at the next 14-column print zone.
  EXPECT_EQ(rowFrom(1, 1), " 90" + std::string(11, ' ') + " 75");
  EXPECT_EQ(rowFrom(2, 1), "STOP at location 90, error code 75");
  EXPECT_EQ(rowFrom(3, 1), "Hit any key to return to system");
  EXPECT_TRUE(pc.speaker.log.empty()) << "no tune";
}

// A FIFO where the station file should be blocked the check's open for
// ever on a blank screen; a link to a device was read as the station. Both
// are now the check's "Path/File access error".
TEST_F(Shell, StationFileThatIsAFifoOrADeviceIsRefusedAtTheCheck) {
  for (bool fifo : {true, false}) {
    std::filesystem::remove(dir.path / "SATBODN.DAT");
    if (fifo) {
      ASSERT_EQ(::mkfifo((dir.path / "SATBODN.DAT").c_str(), 0644), 0);
    } else {
      std::filesystem::create_symlink("/dev/zero", dir.path / "SATBODN.DAT");
    }
    keyAfterHalt();
    EXPECT_NE(run(), 0) << fifo;
    EXPECT_EQ(rowFrom(2, 1), "STOP at location 90, error code 75") << fifo;
  }
}

TEST_F(Shell, AFailureInAPathFallsToTheTrapWithLocation180) {
  // The check opens the station for reading, which a running program's own
  // file allows; the editor's random-access open refuses it ("Text file
  // busy", 75).
  std::filesystem::remove(dir.path / "SATBODN.DAT");
  std::filesystem::create_symlink(std::filesystem::read_symlink("/proc/self/exe"), dir.path / "SATBODN.DAT");
  h.type("g");
  keyAfterHalt();
  EXPECT_NE(run(), 0);
  // The trap line is written at the cursor, behind the editor's heading.
  EXPECT_EQ(rowFrom(3, 51), " 180" + std::string(2, ' ') + " 75");
  EXPECT_EQ(rowFrom(4, 1), "STOP at location 180, error code 75");
  EXPECT_EQ(rowFrom(5, 1), "Hit any key to return to system");
}

// --- the main menu ---

TEST_F(Shell, TheMenuShowsItsTextsColoursAndPromptAndChimes) {
  for (int i = 0; i < platform::kTrapKeys; ++i) platform::setTrap(pc.keyboard, i, platform::TrapState::On);
  pc.screen.keyLineVisible = true;
  platform::setScreenMode(pc.screen, platform::kGraphicsMode);
  runUntilItWaits();
  EXPECT_FALSE(platform::inGraphicsMode(pc.screen)) << "the menu selects the text mode";
  EXPECT_EQ(cells(3, 20, 30), "  SELECT ONE of the FOLLOWING ");
  expectColour(3, 20, 10, 4);
  expectColour(3, 49, 10, 4);
  struct Line {
    int row;
    std::string text;
    int fg;
  };
  const std::vector<Line> lines = {
      {7, "<P> Prediction for ONE satellite", 14},
      {9, "<R> Realtime tracking of satellites GRAPH or TABLE", 14},
      {11, "<U> Update/add/delete satellite elements", 14},
      {13, "<G> change/enter Groundstation data", 14},
      {15, "<Esc> RETURN TO DOS", 12},
  };
  for (const Line& l : lines) {
    EXPECT_EQ(rowFrom(l.row, 20), l.text);
    EXPECT_EQ(rowFrom(l.row, 1).size(), 19 + l.text.size()) << "nothing left of column 20";
    expectColour(l.row, 20, l.fg, 1);
  }
  EXPECT_EQ(cells(19, 20, 28), " SELECT    <P,R,U,G,Esc>--> ");
  expectColour(19, 20, 10, 4);
  EXPECT_EQ(cells(19, 48, 2), "\xB0\xB0");
  expectColour(19, 48, 30, 4);
  expectColour(19, 49, 30, 4);
  EXPECT_EQ(rowFrom(19, 50), "");
  for (int row = 23; row <= 25; ++row) expectColour(row, 5, 1, 2);
  expectColour(1, 1, 14, 1);  // the cleared screen
  expectColour(21, 1, 14, 1);
  EXPECT_EQ(pc.screen.border, 1) << "a blue border while the menu waits";
  EXPECT_FALSE(pc.screen.cursorVisible);
  EXPECT_EQ(pc.screen.cursorRow, 20);
  EXPECT_EQ(pc.screen.cursorCol, 1);
  EXPECT_FALSE(pc.screen.keyLineVisible);
  for (int i = 0; i < platform::kTrapKeys; ++i)
    EXPECT_EQ(pc.keyboard.trap[static_cast<std::size_t>(i)], platform::TrapState::Off) << i;
  EXPECT_EQ(pc.speaker.log, chimeTones());
}

TEST_F(Shell, AnInvalidKeyBeepsAndTheMenuChimesAndPromptsAgain) {
  const std::vector<Key> keys = {
      extendedKey(scan::kF1), extendedKey(scan::kUp),  extendedKey(scan::kLeft),
      extendedKey(scan::kF7), extendedKey(scan::kF10), asciiKey('\r'),
      asciiKey('x'),          asciiKey('1'),           asciiKey(' '),
  };
  for (Key k : keys) {
    SCOPED_TRACE("code " + std::to_string(k.code) + " scan " + std::to_string(k.scan));
    pc.speaker.log.clear();
    platform::cls(pc.screen);
    h.press(k);
    runUntilItWaits();
    EXPECT_EQ(pc.speaker.log, joined({chimeTones(), errorBeepTones(), chimeTones()}));
    EXPECT_EQ(cells(19, 20, 30), " SELECT    <P,R,U,G,Esc>--> \xB0\xB0");
    EXPECT_EQ(cells(3, 20, 30), "  SELECT ONE of the FOLLOWING ") << "the menu stays";
    // The choice set border 0; the prompt is drawn again without the menu.
    EXPECT_EQ(pc.screen.border, 0);
  }
}

TEST_F(Shell, EachMenuKeyInEitherCaseOpensItsPath) {
  struct Case {
    char key;
    int row, col;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {'G', 3, 29, "  GROUNDSTATION DATA  "},
      {'g', 3, 29, "  GROUNDSTATION DATA  "},
      {'U', 2, 16, "ELEMENTS of the following SATELLITES are AVAILABLE:"},
      {'u', 2, 16, "ELEMENTS of the following SATELLITES are AVAILABLE:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.key));
    h.type(std::string(1, c.key));
    runUntilItWaits();
    EXPECT_EQ(cells(c.row, c.col, static_cast<int>(c.shown.size())), c.shown);
    EXPECT_EQ(pc.speaker.log, chimeTones()) << "no error beep";
    pc.speaker.log.clear();
  }
}

TEST_F(Shell, PredictionIsOpenedByPAndp) {
  for (char key : {'P', 'p'}) {
    SCOPED_TRACE(std::string(1, key));
    h.type(std::string(1, key));
    runUntilItWaits();
    EXPECT_NE(cells(3, 20, 30), "  SELECT ONE of the FOLLOWING ") << "the menu has gone";
    EXPECT_EQ(pc.speaker.log, chimeTones()) << "no error beep";
    pc.speaker.log.clear();
  }
}

TEST_F(Shell, TrackingComesBackToTheMenu) {
  for (char key : {'R', 'r'}) {
    SCOPED_TRACE(std::string(1, key));
    pc.speaker.log.clear();
    h.type(std::string(1, key) + "\r\r\x1b");  // date and time kept, ESC ends tracking
    runUntilItWaits();
    EXPECT_EQ(pc.speaker.log, joined({chimeTones(), chimeTones()}));
    EXPECT_EQ(cells(3, 20, 30), "  SELECT ONE of the FOLLOWING ");
  }
}

TEST_F(Shell, LeavingMaintenanceRunsTheFileChecksAgain) {
  // The map goes while the maintenance menu is on the screen.
  whenShown(11, 35, "(R) Return to MAIN MENUE", [this] { std::filesystem::remove(dir.path / "SATMAP.DAT"); });
  h.type("ur");
  keyAfterHalt();
  EXPECT_NE(run(), 0);
  EXPECT_EQ(rowFrom(1, 1), "SATMAP.DAT NOT FOUND");
  EXPECT_EQ(rowFrom(3, 1), "STOP at location 100, error code 53");
}

TEST_F(Shell, LeavingTheStationEditorOnlyRedrawsTheMenu) {
  whenShown(3, 29, "  GROUNDSTATION DATA  ", [this] { std::filesystem::remove(dir.path / "SATMAP.DAT"); });
  h.type("gn");
  h.idle(6000);
  h.type("\x1b");
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(pc.speaker.log, joined({chimeTones(), chimeTones()}));
}

TEST_F(Shell, AKeyTypedAheadIsTheMenuChoice) {
  h.typeAhead("g");
  runUntilItWaits();
  EXPECT_EQ(cells(3, 29, 22), "  GROUNDSTATION DATA  ");
}

TEST_F(Shell, TheKeyThatCutsAPathsLastPauseIsTheNextMenuChoice) {
  h.type("gn");
  h.idle(300);
  h.type("\x1b");  // ends both notice pauses, then leaves the program
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(h.monotonicMs < 6000, true) << h.monotonicMs;
}

TEST_F(Shell, EscLeavesAClearedBlueScreenAndStatus0) {
  h.type("\x1b");
  EXPECT_EQ(run(), 0);
  for (int row = 1; row <= platform::kTextRows; ++row) {
    EXPECT_EQ(rowFrom(row, 1), "") << "row " << row;
    for (int col = 1; col <= platform::kTextCols; ++col) {
      if (platform::attributeAt(pc.screen, row, col) != platform::makeAttribute(14, 1)) {
        ADD_FAILURE() << "row " << row << " col " << col << " attribute "
                      << int(platform::attributeAt(pc.screen, row, col));
        return;
      }
    }
  }
  EXPECT_EQ(pc.screen.cursorRow, 1);
  EXPECT_EQ(pc.screen.cursorCol, 1);
  EXPECT_EQ(dir.read("SATBODN.DAT"), kStation) << "nothing written";
}

}  // namespace
