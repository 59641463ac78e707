// SPDX-License-Identifier: GPL-3.0-or-later
// The main program started as a user starts it, in an 80 x 25 terminal
// (tmux, TERM=xterm-256color) in a folder with its three data files: the
// menu's text and colours, the end on Esc with status 0, the halt on a
// missing file with a non-zero status, and the terminal restored after.
#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "records/element_record.h"
#include "records/station.h"
#include "platform/terminal/palette.h"
#include "support/elements.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"
#include "support/x_server.h"

namespace {

namespace fs = std::filesystem;

using test_support::Cell;
using test_support::haveTmux;
using RunFolder = test_support::TempFolder;

void writeDataFiles(const RunFolder& dir) {
  using test_support::text;
  const records::ElementRecord r = test_support::elementSet("AO-10", 90, 105.5, 0, 0, 0, 0, 0, 2.05, 0, 0);
  dir.write("SATKEPN.DAT", text(records::encodeRecord(r)) + text(records::terminatorRecord()));
  dir.write("SATBODN.DAT",
            text(records::encodeStation(test_support::groundStation("DK1XY", "BONN", 60, 352.9f, 50.73f))));
  dir.write("SATMAP.DAT", std::string(7 + 16384, '\0'));
}

// vellor in a pane of a private tmux server. When it ends, the pane's
// shell writes its exit status and the terminal modes into the folder.
struct Terminal {
  const RunFolder& dir;
  test_support::TmuxSession session;

  explicit Terminal(const RunFolder& d, int rows = 25, const std::string& redirect = "")
      : dir(d),
        session(
            "'" + std::string(VELLOR_PATH) + "'" + redirect + "; echo EXIT=$? > exit.txt; stty -a > stty.txt; sleep 60",
            {.rows = rows, .env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = d.path}) {}

  std::string screen() const { return session.screen(); }
  std::vector<std::vector<Cell>> cells() const { return test_support::cellsOf(session.screenWithColours()); }
  void press(const std::string& key) const { session.press(key); }
  std::string format(const std::string& f) const { return session.format(f); }
  bool waitForText(const std::string& s) const { return session.waitForText(s); }
  // The status line the pane's shell writes when vellor has ended.
  std::string exitLine() const {
    std::string line;
    session.waitFor([&] {
      line = dir.read("exit.txt");
      return !line.empty() && fs::exists(dir.path / "stty.txt") && !dir.read("stty.txt").empty();
    });
    return line;
  }
  // The terminal as the shell found it again: line editing and echo on,
  // the normal screen, a visible cursor.
  void expectRestored() const {
    std::istringstream modes(dir.read("stty.txt"));
    std::vector<std::string> words;
    for (std::string w; modes >> w;) words.push_back(w.back() == ';' ? w.substr(0, w.size() - 1) : w);
    auto has = [&](const std::string& w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    EXPECT_TRUE(has("icanon")) << dir.read("stty.txt");
    EXPECT_TRUE(has("echo")) << dir.read("stty.txt");
    EXPECT_EQ(format("#{alternate_on}"), "0\n");
    EXPECT_EQ(format("#{cursor_flag}"), "1\n");
  }
};

std::u32string textAt(const std::vector<std::vector<Cell>>& rows, int row, int col, std::size_t n) {
  return test_support::textOf(rows.at(static_cast<std::size_t>(row - 1)), col, n);
}

std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

int colour(int pc) { return platform::terminalColourOf(pc, platform::ColourDepth::Full256); }

TEST(VellorInATerminal, ShowsTheMenuAndEndsOnEscWithStatus0) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  Terminal t(dir);
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  const auto rows = t.cells();
  ASSERT_GE(rows.size(), 25u) << t.screen();

  struct Check {
    int row, col;
    std::string text;
    int fg, bg;
  };
  const std::vector<Check> checks = {
      {3, 20, "  SELECT ONE of the FOLLOWING ", 10, 4},
      {7, 20, "<P> Prediction for ONE satellite", 14, 1},
      {9, 20, "<R> Realtime tracking of satellites GRAPH or TABLE", 14, 1},
      {11, 20, "<U> Update/add/delete satellite elements", 14, 1},
      {13, 20, "<G> change/enter Groundstation data", 14, 1},
      {15, 20, "<Esc> RETURN TO DOS", 12, 1},
      {19, 20, " SELECT    <P,R,U,G,Esc>--> ", 10, 4},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textAt(rows, c.row, c.col, c.text.size()), u32(c.text));
    const auto& row = rows[static_cast<std::size_t>(c.row - 1)];
    ASSERT_GE(row.size(), static_cast<std::size_t>(c.col - 1) + c.text.size());
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      const Cell& cell = row[static_cast<std::size_t>(c.col - 1) + i];
      if (cell.fg != colour(c.fg) || cell.bg != colour(c.bg) || cell.blink) {
        ADD_FAILURE() << "column " << c.col + static_cast<int>(i) << ": fg " << cell.fg << " bg " << cell.bg
                      << (cell.blink ? " blinking" : "");
        break;
      }
    }
  }
  // The key marker: two light shades, blinking yellow on red.
  ASSERT_GE(rows[18].size(), 49u);
  EXPECT_EQ(textAt(rows, 19, 48, 2), U"\u2591\u2591");
  for (int col : {48, 49}) {
    const Cell& cell = rows[18][static_cast<std::size_t>(col - 1)];
    EXPECT_EQ(cell.fg, colour(14)) << col;
    EXPECT_EQ(cell.bg, colour(4)) << col;
    EXPECT_TRUE(cell.blink) << col;
  }
  // The screen is cleared in blue (a cleared cell before a text shows as a
  // blank in the capture), the footer blue on green.
  ASSERT_GE(rows[22].size(), 5u);
  EXPECT_EQ(rows[2][0].bg, colour(1));
  EXPECT_EQ(rows[22][4].fg, colour(1));
  EXPECT_EQ(rows[22][4].bg, colour(2));

  t.press("Escape");
  EXPECT_EQ(t.exitLine(), "EXIT=0\n");
  t.expectRestored();
}

TEST(VellorInATerminal, AMissingStationFileHaltsWithANonZeroStatus) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  fs::remove(dir.path / "SATBODN.DAT");
  Terminal t(dir);
  ASSERT_TRUE(t.waitForText("Hit any key to return to system")) << t.screen();
  const std::string shown = t.screen();
  EXPECT_NE(shown.find("SATBODN.DAT NOT FOUND\nFiles SATKEPN, SATBODN and SATMAP must be in default drive !\n"
                       "STOP at location 90, error code 53\n"),
            std::string::npos)
      << shown;
  t.press("x");
  const std::string exit = t.exitLine();
  EXPECT_EQ(exit.rfind("EXIT=", 0), 0u) << exit;
  EXPECT_NE(exit, "EXIT=0\n");
  t.expectRestored();
  // Back on the normal screen, what stopped the program is written once
  // more (standard error), so it stays readable.
  const std::string after = t.screen();
  EXPECT_NE(after.find("SATBODN.DAT NOT FOUND\nFiles SATKEPN, SATBODN and SATMAP must be in default drive !\n"
                       "STOP at location 90, error code 53\n"),
            std::string::npos)
      << after;
  EXPECT_EQ(after.find("Hit any key"), std::string::npos) << after;
}

// The halt's lines go to standard error, once, after the terminal is
// restored: a user can also keep them in a file.
TEST(VellorInATerminal, TheHaltsTextGoesToStandardErrorOnce) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  fs::remove(dir.path / "SATMAP.DAT");
  Terminal t(dir, 25, " 2> err.txt");
  ASSERT_TRUE(t.waitForText("Hit any key to return to system")) << t.screen();
  EXPECT_EQ(dir.read("err.txt"), "") << "nothing before the terminal is given back";
  t.press("x");
  EXPECT_EQ(t.exitLine(), "EXIT=1\n");
  EXPECT_EQ(dir.read("err.txt"),
            "SATMAP.DAT NOT FOUND\nFiles SATKEPN, SATBODN and SATMAP must be in default drive !\n"
            "STOP at location 100, error code 53\n");
}

// Started in a folder that is no data folder, vellor halts as it always
// did and waits for the key; only after it does standard error say how a
// data folder is made.
TEST(VellorInATerminal, AFolderWithoutAnElementFileHaltsThenSaysHowToMakeADataFolder) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  Terminal t(dir, 25, " 2> err.txt");
  ASSERT_TRUE(t.waitForText("Hit any key to return to system")) << t.screen();
  EXPECT_NE(t.screen().find("SATKEPN.DAT NOT FOUND\n"), std::string::npos) << t.screen();
  EXPECT_EQ(t.screen().find("--init"), std::string::npos) << t.screen();
  EXPECT_EQ(dir.read("err.txt"), "") << "nothing before the key";
  t.press("x");
  EXPECT_EQ(t.exitLine(), "EXIT=1\n");
  const std::string err = dir.read("err.txt");
  EXPECT_EQ(err.rfind("SATKEPN.DAT NOT FOUND\nFiles SATKEPN, SATBODN and SATMAP must be in default drive !\n"
                      "STOP at location 80, error code 53\n",
                      0),
            0u)
      << err;
  EXPECT_NE(err.find("\n  vellor --init DIR "), std::string::npos) << err;
  EXPECT_NE(err.find("then cd DIR and start vellor there"), std::string::npos) << err;
}

// A paste arrives faster than the program reads it: the 15-key buffer takes
// it in turn from the platform's queue, and the whole text is stored.
TEST(VellorInATerminal, APastedLocationIsStoredWhole) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  Terminal t(dir);
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.press("g");
  ASSERT_TRUE(t.waitForText("CHANGE ? (Y/N)")) << t.screen();
  t.press("y");
  ASSERT_TRUE(t.waitForText("CALLSIGN (max. 10 Characters)")) << t.screen();
  t.press("Enter");
  ASSERT_TRUE(t.waitForText("LOCATION (max. 20 Characters)")) << t.screen();
  const std::string location = "Twenty chars of town";
  ASSERT_EQ(location.size(), 20u);
  t.session.tmux("set-buffer -b paste " + test_support::shellQuote(location));
  t.session.tmux("paste-buffer -b paste -t main");
  ASSERT_TRUE(t.waitForText(": " + location)) << "echoed whole\n" << t.screen();
  for (int field = 0; field < 4; ++field) t.press("Enter");  // the rest unchanged
  ASSERT_TRUE(t.waitForText("Do YOU want to CHANGE AGAIN ? (Y/N)")) << t.screen();
  t.press("n");
  ASSERT_TRUE(t.waitForText("DATA is saved in file SATBODN.DAT")) << t.screen();
  const std::string bytes = dir.read("SATBODN.DAT");
  records::StationBytes record{};
  ASSERT_GE(bytes.size(), record.size());
  std::copy_n(bytes.begin(), record.size(), record.begin());
  EXPECT_EQ(records::decodeStation(record).location, location);
  t.press("Escape");
}

// In an 80 x 24 terminal (a common default) one line asks for 80 x 25; once
// the terminal has it, the whole menu is there, row 25 included.
TEST(VellorInATerminal, TooSmallATerminalAsksForRoomThenTheMenuIsWhole) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  Terminal t(dir, 24);
  ASSERT_TRUE(t.waitForText("at least 80 x 25 characters (it is 80 x 24)")) << t.screen();
  EXPECT_EQ(t.screen().find("SELECT"), std::string::npos) << t.screen();
  t.session.resize(80, 25);
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  const auto rows = t.cells();
  ASSERT_GE(rows.size(), 25u) << t.screen();
  EXPECT_EQ(textAt(rows, 3, 20, 30), u32("  SELECT ONE of the FOLLOWING "));
  EXPECT_EQ(rows[24][4].fg, colour(1)) << "the third footer line on row 25";
  EXPECT_EQ(rows[24][4].bg, colour(2));
  EXPECT_EQ(t.screen().find("at least 80 x 25"), std::string::npos) << t.screen();
  t.press("Escape");
  EXPECT_EQ(t.exitLine(), "EXIT=0\n");
}

struct NoTerminalCase {
  const char* what;
  const char* redirect;
};

// The interactive program needs a terminal for its keys: from a file, a
// pipe or a closed input it says so in one line and ends with status 2,
// at once.
TEST(VellorInATerminal, WithoutATerminalForItsKeysItSaysSoAndEndsWithStatus2) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  const NoTerminalCase cases[] = {
      {"input from a file", " < SATKEPN.DAT 2> err.txt"},
      {"input from a pipe", " 2> err.txt < /dev/zero"},
      {"input closed", " 2> err.txt <&-"},
  };
  for (const NoTerminalCase& c : cases) {
    RunFolder dir;
    writeDataFiles(dir);
    Terminal t(dir, 25, c.redirect);
    EXPECT_EQ(t.exitLine(), "EXIT=2\n") << c.what;
    EXPECT_EQ(dir.read("err.txt"),
              "vellor: standard input is not a terminal: the program reads its keys from a terminal\n")
        << c.what;
    EXPECT_EQ(t.format("#{alternate_on}"), "0\n") << c.what << ": nothing was drawn";
  }
}

TEST(VellorInATerminal, ATerminalThatCannotPlaceTheCursorEndsBeforeDrawing) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  test_support::TmuxSession session(
      "TERM=dumb '" + std::string(VELLOR_PATH) + "' 2> err.txt; echo EXIT=$? > exit.txt; sleep 60",
      {.env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = dir.path});
  std::string exit;
  session.waitFor([&] { return !(exit = dir.read("exit.txt")).empty(); });
  EXPECT_EQ(exit, "EXIT=2\n");
  EXPECT_EQ(dir.read("err.txt"),
            "vellor: the terminal TERM=dumb cannot place the cursor; the screens need one that can\n");
}

// The pane's shell records the size of its terminal before vellor, every
// 50 ms while it runs (stty size on /dev/tty: rows and columns), and after
// (once the terminal has followed the last request, at most 2 s on).
const char* const kSizeWatcher =
    "stty size > before.txt; (while :; do stty size < /dev/tty; sleep 0.05; done) > sizes.txt & watcher=$!; ";
const char* const kSizeAfter =
    "; echo EXIT=$? > exit.txt; kill $watcher; "
    "for i in $(seq 40); do [ \"$(stty size)\" = \"$(cat before.txt)\" ] && break; sleep 0.05; done; "
    "stty size > after.txt; sleep 60";

// In tmux, which ignores the window operation, an 80 x 24 pane stays so:
// the notice shows, and the pane is 80 x 24 after the end as before.
TEST(VellorInATerminal, ATerminalThatIgnoresTheSizeRequestShowsTheNoticeAndKeepsItsSize) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  test_support::TmuxSession t(kSizeWatcher + ("'" + std::string(VELLOR_PATH) + "'") + kSizeAfter,
                              {.rows = 24, .env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = dir.path});
  ASSERT_TRUE(t.waitForText("at least 80 x 25 characters (it is 80 x 24)")) << t.screen();
  EXPECT_EQ(t.format("#{pane_width} x #{pane_height}"), "80 x 24\n");
  t.press("Escape");
  EXPECT_EQ(t.waitForFile(dir.path / "after.txt"), "24 80\n");
  EXPECT_EQ(dir.read("exit.txt"), "EXIT=0\n");
  EXPECT_EQ(dir.read("before.txt"), "24 80\n");
  EXPECT_EQ(dir.read("sizes.txt").find("25 80"), std::string::npos) << dir.read("sizes.txt");
}

bool onCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

std::string missingXtermTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xterm", "xdotool"})
    if (test_support::commandOutput(std::string("command -v ") + tool).empty()) missing += std::string(" ") + tool;
  return missing;
}

// xterm with its window operations allowed, started at 80 x 24 on a private
// X server: vellor asks it for 80 x 25 and gets it (so no notice), and
// after Esc at the menu xterm is 80 x 24 again.
TEST(VellorInATerminal, XtermAt80x24BecomesThePcScreenAndGetsItsSizeBack) {
  if (const std::string missing = missingXtermTools(); !missing.empty()) {
    if (onCi()) FAIL() << "missing on CI:" << missing;
    GTEST_SKIP() << "not installed:" << missing;
  }
  test_support::XServer x;
  ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
  RunFolder dir;
  writeDataFiles(dir);
  dir.write("run.sh", kSizeWatcher + ("'" + std::string(VELLOR_PATH) + "' 2> err.txt") + kSizeAfter + "\n");
  const pid_t xterm = ::fork();
  if (xterm == 0) {
    if (::chdir(dir.path.c_str()) != 0) ::_exit(126);
    ::setenv("DISPLAY", x.display.c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::freopen("/dev/null", "w", stderr);  // xterm's complaints about missing fonts
    ::execlp("xterm", "xterm", "-geometry", "80x24", "-xrm", "*allowWindowOps: true", "-e", "sh", "run.sh",
             static_cast<char*>(nullptr));
    ::_exit(127);
  }
  struct EndXterm {
    pid_t pid;
    ~EndXterm() { test_support::endChild(pid); }
  } endXterm{xterm};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (dir.read("sizes.txt").find("25 80") == std::string::npos && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_NE(dir.read("sizes.txt").find("25 80"), std::string::npos) << dir.read("sizes.txt") << dir.read("err.txt");
  EXPECT_EQ(dir.read("before.txt"), "24 80\n");
  const std::string window = x.run("xdotool search --class xterm | head -n 1");
  ASSERT_FALSE(window.empty());
  x.run("xdotool windowfocus --sync " + window.substr(0, window.find('\n')) + " key Escape");
  while (dir.read("after.txt").empty() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(dir.read("exit.txt"), "EXIT=0\n") << dir.read("err.txt");
  EXPECT_EQ(dir.read("after.txt"), "24 80\n");
}

}  // namespace
