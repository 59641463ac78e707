// SPDX-License-Identifier: GPL-3.0-or-later
// A user's road to a pass table: in a fresh folder with the sample
// bulletin, name list, station and map, `bulsel` prepares the bulletin and
// runs `elconv`; then `vellor` in an 80 x 25 terminal (a private tmux
// server) takes key P and a request for the ISS to the file on drive C.
// The SATDATA.TXT it writes must match the golden file; then a second
// request goes to the screen, and N leads back to the menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace fs = std::filesystem;

namespace {

using test_support::readFile;
using Folder = test_support::TempFolder;

// The programs in one pane of a private tmux server, started by a script
// that notes each program's exit status in the folder. bulsel finds elconv
// beside itself in the build's bin folder, as it does in an installation.
struct Terminal {
  const Folder& dir;
  test_support::TmuxSession session;

  explicit Terminal(const Folder& d)
      : dir(d),
        session("'" + std::string(BULSEL_PATH) + "' > bulsel.log 2>&1; echo $? > bulsel.status\n" + "'" + VELLOR_PATH +
                    "'; echo $? > vellor.status\n" + "sleep 60\n",
                {.env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = d.path}) {}

  std::string screen() const { return session.screen(); }
  void keys(const std::string& literal) const { session.type(literal); }
  void key(const std::string& name) const { session.press(name); }

  bool waitForText(const std::string& s, int seconds = 20) const {
    return session.waitForText(s, std::chrono::seconds(seconds));
  }
  // Waits for the prompt (a captured row has no trailing blanks), then
  // types the answer and Enter.
  bool answer(std::string prompt, const std::string& text) const {
    while (!prompt.empty() && prompt.back() == ' ') prompt.pop_back();
    if (!waitForText(prompt)) {
      ADD_FAILURE() << "no prompt '" << prompt << "':\n" << screen();
      return false;
    }
    if (!text.empty()) keys(text);
    key("Enter");
    return true;
  }
  std::string status(const std::string& name) const { return session.waitForFile(dir.path / name); }
};

// One request: start date and time, span, step and minimum elevation.
bool typeRequest(const Terminal& t, const std::string& hour, const std::string& spanHours,
                 const std::string& spanMinutes, const std::string& step, const std::string& minElevation) {
  return t.answer("Start  Year (19YY) = ", "2018") && t.answer("Month  (1-12) = ", "1") && t.answer("Day = ", "21") &&
         t.answer("Start  UTC Time (HH) = ", hour) && t.answer("Min. = ", "0") &&
         t.answer("Timespan in Hours    = ", spanHours) && t.answer("+ Min. = ", spanMinutes) &&
         t.answer("Timestep    in Min.  = ", step) &&
         t.answer("MINIMUM ELEVATION ? (Default  0) dgr. = ", minElevation) &&
         t.waitForText("OUTPUT to Printer (P), to the SCREEN (S) or to FILE (F) ?-->");
}

TEST(PredictionRoad, BulletinToPassTableInATerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed: the prediction road is not tested in a terminal";
  Folder dir;
  const fs::path sample = fs::path(SOURCE_DIR) / "sample";
  for (const char* name : {"NASADATA.ORB", "satnames.ORB", "SATBODN.DAT", "SATMAP.DAT"})
    fs::copy_file(sample / name, dir.path / name);

  Terminal t(dir);
  ASSERT_EQ(t.status("bulsel.status"), "0\n") << readFile(dir.path / "bulsel.log");
  ASSERT_TRUE(fs::exists(dir.path / "SATKEPN.DAT")) << readFile(dir.path / "bulsel.log");
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();

  // The ISS over one day at 1-minute steps, to SATDATA.TXT on drive C.
  t.keys("P");
  ASSERT_TRUE(typeRequest(t, "0", "24", "0", "1", "")) << t.screen();
  t.keys("F");
  ASSERT_TRUE(t.waitForText("SATELLITE No.")) << t.screen();
  const std::string list = t.screen();
  ASSERT_NE(list.find("ENTER No.: 3  for ISS"), std::string::npos) << list;
  ASSERT_TRUE(t.answer("SATELLITE No.", "3"));
  ASSERT_TRUE(t.answer("Enter changed Frequ. or <CR> for Default ", ""));
  ASSERT_TRUE(t.answer("==> enter drive identifier (A.....J): ? ", "C"));
  ASSERT_TRUE(t.waitForText("Another REQUEST ?  (Y/N)", 60)) << t.screen();
  const std::string done = t.screen();
  EXPECT_NE(done.find("END OF CALCULATION!"), std::string::npos) << done;
  EXPECT_NE(done.find("*** DATA SAVED in SATDATA.TXT ON DRIVE C: ***"), std::string::npos) << done;

  const std::string report = readFile(dir.path / "SATDATA.TXT");
  const fs::path golden = fs::path(SOURCE_DIR) / "tests/golden/prediction/e2e_iss_day.TXT";
  if (const char* update = std::getenv("VELLOR_UPDATE_GOLDEN")) {
    fs::path target = update[0] == '/' ? fs::path(update) / golden.filename() : golden;
    std::ofstream(target, std::ios::binary) << report;
  } else {
    EXPECT_EQ(report, readFile(golden)) << "SATDATA.TXT differs from " << golden;
  }

  // Another request, to the screen: the report scrolls up the terminal.
  t.keys("Y");
  ASSERT_TRUE(typeRequest(t, "10", "0", "30", "5", "-90")) << t.screen();
  t.keys("S");
  ASSERT_TRUE(t.answer("SATELLITE No.", "3"));
  ASSERT_TRUE(t.answer("Enter changed Frequ. or <CR> for Default ", ""));
  ASSERT_TRUE(t.waitForText("Another REQUEST ?  (Y/N)", 60)) << t.screen();
  const std::string onScreen = t.screen();
  int pagesBefore = 0;
  for (std::size_t at = report.find("Page  "); at != std::string::npos; at = report.find("Page  ", at + 1))
    ++pagesBefore;
  EXPECT_NE(onScreen.find("Page   " + std::to_string(pagesBefore + 1) + "\n"), std::string::npos)
      << "page numbers go on:\n"
      << onScreen;
  EXPECT_NE(onScreen.find(" U.T.C.    AZ    EL  DOPPLER   RANGE   HEIGHT  LAT.  LONG.  PHASE"), std::string::npos)
      << onScreen;
  EXPECT_EQ(onScreen.find("DATA SAVED"), std::string::npos) << onScreen;

  // N: back to the main menu; Esc ends the program with status 0.
  t.keys("N");
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.key("Escape");
  EXPECT_EQ(t.status("vellor.status"), "0\n") << t.screen();
  EXPECT_EQ(readFile(dir.path / "SATDATA.TXT"), report) << "the screen request left the file alone";
}

}  // namespace
