// SPDX-License-Identifier: GPL-3.0-or-later
// The maintenance path end to end: `vellor` runs in a tmux terminal of
// 80 x 25 in a directory of its three data files; the test types a new
// satellite in full at U, A, returns with R and finds the satellite in the
// element file and in the satellite list of a prediction request.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "support/elements.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;

records::ElementRecord satellite(const char* name, double meanMotion) {
  return test_support::elementSet(name, 90, 100.5, 98.7f, 120.0f, 0.0011f, 80.0f, 280.0f, meanMotion, 5000.0f,
                                  145.825f);
}

records::ElementRecord typedSatellite() {
  return test_support::elementSet("AO-13", 90, 104.5, 57.4f, 251.3f, 0.6984f, 204.7f, 53.8f, 2.09701, 1234.0f,
                                  145.812f);
}

class MaintenanceInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path sample = fs::path(SOURCE_DIR) / "sample";
    fs::copy_file(sample / "SATBODN.DAT", dir_ / "SATBODN.DAT");
    fs::copy_file(sample / "SATMAP.DAT", dir_ / "SATMAP.DAT");
    // Two satellites as maintenance leaves them, a blank record after them.
    std::ofstream out(dir_ / "SATKEPN.DAT", std::ios::binary);
    for (const records::RecordBytes& r :
         {records::encodeRecord(satellite("NOAA-10", 14.2)), records::encodeRecord(satellite("UO-11", 14.6)),
          records::blankRecordBytes()}) {
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }
  }

  void start() {
    session_.emplace(test_support::shellQuote(VELLOR_PATH),
                     test_support::TerminalOptions{.env = {}, .folder = dir_, .wait = std::chrono::seconds(10)});
  }
  std::string screen() const { return session_->screen(); }
  // Waits until the screen shows `text`; false after 10 s.
  bool waitFor(const std::string& text) const { return session_->waitForText(text); }
  void sendText(const std::string& text) const { session_->type(text); }
  void sendEnter() const { session_->press("Enter"); }
  // Waits for the prompt, then types the answer and Enter.
  void answer(const std::string& prompt, const std::string& text) {
    ASSERT_TRUE(waitFor(prompt)) << "no prompt \"" << prompt << "\"; screen:\n" << screen();
    sendText(text);
    sendEnter();
  }
  void key(const std::string& prompt, const std::string& k) {
    ASSERT_TRUE(waitFor(prompt)) << "no prompt \"" << prompt << "\"; screen:\n" << screen();
    sendText(k);
  }

  records::RecordBytes slot(int n) const {
    std::ifstream in(dir_ / "SATKEPN.DAT", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    records::RecordBytes r{};
    const std::size_t at = static_cast<std::size_t>(n - 1) * records::kRecordBytes;
    for (std::size_t i = 0; i < r.size() && at + i < bytes.size(); ++i) r[i] = static_cast<std::uint8_t>(bytes[at + i]);
    return r;
  }

  test_support::TempFolder folder_;
  const fs::path dir_ = folder_.path;
  std::optional<test_support::TmuxSession> session_;
};

TEST_F(MaintenanceInTerminal, SatelliteTypedInFullIsFiledAndOfferedForPrediction) {
  start();
  key("SELECT    <P,R,U,G,Esc>", "U");
  key("(A) Add a satellite", "A");
  key("in a specific position (Y/N)", "N");
  answer("SATELLITE DESIGNATION  =", "ao-13");
  answer("EPOCH YEAR (YY)        =", "90");
  answer("EPOCH DAY (DD.DDDD-)   =", "104.5");
  answer("INCLINATION (DEG.)     =", "57.4");
  answer("R.A.A.N. (DEG.)        =", "251.3");
  answer("ECCENTRICITY           =", ".6984");
  answer("ARG. OF PERIGEE (DEG.) =", "204.7");
  answer("MEAN ANOMALY (DEG.)    =", "53.8");
  answer("MEAN MOTION (ORB/DAY)  =", "2.09701");
  answer("EPOCH ORBIT NO.        =", "1234");
  answer("BEACON FREQUENCY (Mhz) =", "145.812");
  key("ALL CORRECT ? (Y/N)", "Y");
  ASSERT_TRUE(waitFor("CHANGES are filed")) << screen();
  ASSERT_TRUE(waitFor("AO-13")) << "the listing shows the new name\n" << screen();

  // On disk at once, in the first free slot.
  EXPECT_EQ(slot(3), records::encodeRecord(typedSatellite()));
  EXPECT_EQ(slot(1), records::encodeRecord(satellite("NOAA-10", 14.2)));

  key("select    <A,D,C,L,R> -->", "R");
  // The restart checks the files again and shows the main menu.
  key("SELECT    <P,R,U,G,Esc>", "P");
  answer("Start  Year (19YY) =", "1990");
  answer("Month  (1-12) =", "4");
  answer("Day =", "15");
  answer("Start  UTC Time (HH) =", "12");
  answer("Min. =", "30");
  answer("Timespan in Hours    =", "1");
  answer("+ Min. =", "0");
  answer("Timestep    in Min.  =", "5");
  answer("MINIMUM ELEVATION", "");
  key("OUTPUT to Printer (P), to the SCREEN (S) or to FILE (F) ?-->", "S");
  ASSERT_TRUE(waitFor("SELECT ONE OF THE FOLLOWING")) << screen();
  const std::string list = screen();
  EXPECT_NE(list.find("ENTER No.: 1  for NOAA-10"), std::string::npos) << list;
  EXPECT_NE(list.find("ENTER No.: 3  for AO-13"), std::string::npos) << list;
}

// elconv run while the catalogue screen is open replaces SATKEPN.DAT under
// it; an addition answered Y afterwards is filed in the new file, not in
// the one renamed away.
TEST_F(MaintenanceInTerminal, AdditionAfterElconvRanMeanwhileIsInTheNewFile) {
  std::ofstream(dir_ / "NASADATA.ORB", std::ios::binary)
      << "- Current NASA Prediction *** \r\nRS-10\r\n"
         "1 19216U 88051B   91123.50000000  .00000000  00000-0  00000-0 0  9999\r\n"
         "2 19216  57.1234 123.4567 0012345 270.1234  10.5678  2.09712345 12349\r\n";
  start();
  key("SELECT    <P,R,U,G,Esc>", "U");
  ASSERT_TRUE(waitFor("UO-11")) << screen();
  ASSERT_EQ(test_support::runProcess(ELCONV_PATH, dir_).status, 0);
  key("(A) Add a satellite", "A");
  key("in a specific position (Y/N)", "N");
  answer("SATELLITE DESIGNATION  =", "ao-13");
  for (const char* prompt :
       {"EPOCH YEAR (YY)        =", "EPOCH DAY (DD.DDDD-)   =", "INCLINATION (DEG.)     =", "R.A.A.N. (DEG.)        =",
        "ECCENTRICITY           =", "ARG. OF PERIGEE (DEG.) =", "MEAN ANOMALY (DEG.)    =", "MEAN MOTION (ORB/DAY)  =",
        "EPOCH ORBIT NO.        =", "BEACON FREQUENCY (Mhz) ="})
    answer(prompt, "");
  key("ALL CORRECT ? (Y/N)", "Y");
  ASSERT_TRUE(waitFor("CHANGES are filed")) << screen();
  // The new file: RS-10, END, and the addition in the first free slot after them.
  const records::RecordBytes added = slot(3);
  EXPECT_EQ(std::string(added.begin(), added.begin() + 10), "AO-13     ");
  const records::RecordBytes first = slot(1);
  EXPECT_EQ(std::string(first.begin(), first.begin() + 10), "RS-10     ");
  EXPECT_FALSE(fs::exists(dir_ / "SATKEPN.LCK"));
}

// The issue's case as a user meets it: U, C, FO-29, Y, and while the form
// is typed elconv puts another bulletin's ISS in slot 1; the change, Y,
// is not written over ISS, and the notice says so in place of the other.
TEST(MaintenanceMeanwhile, ChangeAfterElconvReplacedTheSlotIsNotFiled) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "no tmux";
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  test_support::TmuxSession t(test_support::shellQuote(VELLOR_PATH),
                              test_support::TerminalOptions{.env = {}, .folder = dir.path});
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>")) << t.screen();
  t.type("U");
  ASSERT_TRUE(t.waitForText("(C) Change elements")) << t.screen();
  t.type("C");
  ASSERT_TRUE(t.waitForText("WHICH SATELLITE ?")) << t.screen();
  t.type("FO-29");
  t.press("Enter");
  ASSERT_TRUE(t.waitForText("CHANGE ELEMENTS OF THIS SATELLITE ? (Y/N)")) << t.screen();
  t.type("Y");
  ASSERT_TRUE(t.waitForText("SATELLITE DESIGNATION  =")) << t.screen();
  for (int field = 0; field < 11; ++field) t.press("Enter");
  ASSERT_TRUE(t.waitForText("ALL CORRECT ? (Y/N)")) << t.screen();
  dir.write("NASADATA.ORB",
            "- Current NASA Prediction *** \r\nISS\r\n"
            "1 25544U 98067A   18020.87500000  .00000000  00000-0  00000-0 0  9999\r\n"
            "2 25544  51.6412 300.1234 0003456  90.1234 270.5678 15.54123456 12349\r\n");
  ASSERT_EQ(test_support::runProcess(ELCONV_PATH, dir.path).status, 0);
  const std::string replaced = dir.read("SATKEPN.DAT");
  t.type("Y");
  ASSERT_TRUE(t.waitForText("CHANGES NOT filed: the catalogue was changed meanwhile")) << t.screen();
  EXPECT_EQ(t.screen().find("CHANGES are filed"), std::string::npos) << t.screen();
  EXPECT_EQ(dir.read("SATKEPN.DAT"), replaced);
  EXPECT_EQ(dir.read("SATKEPN.DAT").substr(0, 10), "ISS       ");
  ASSERT_TRUE(t.waitForText("select    <A,D,C,L,R> -->")) << t.screen();
}

// --- a deletion killed in the middle ---

// strace attached to vellor at the question "DELETE, are YOU sure ??" kills
// it (SIGKILL, which nothing can catch) at the first of the named system
// calls, or at its Nth, once Y is pressed: in the moves of the slots (one
// record write each, as they once were made), in the write of the new
// file, at its flush to the disk, or just before its rename. Whenever it
// dies, SATKEPN.DAT is the old file or the new one, whole; a temporary left
// behind is removed by the next start of a program.
bool filed(const test_support::TmuxSession& t) { return t.screen().find("CHANGES are filed") != std::string::npos; }

TEST(MaintenanceKilled, DeletionKilledAnywhereLeavesTheOldFileOrTheNew) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "no tmux";
  if (::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace (scripts/setup.sh installs it)";
  const fs::path sample = fs::path(SOURCE_DIR) / "sample";
  const std::string before = test_support::readFile(sample / "SATKEPN.DAT");  // FO-29 in slot 1, 10 slots
  std::string after = before.substr(records::kRecordBytes);
  after.resize(19 * records::kRecordBytes, '\0');
  const records::RecordBytes blank = records::blankRecordBytes();
  after.append(reinterpret_cast<const char*>(blank.data()), blank.size());
  struct Case {
    const char* calls;
    int when;
  };
  for (const Case& c :
       {Case{"pwrite64", 6}, Case{"write", 1}, Case{"fsync", 1}, Case{"rename,renameat,renameat2", 1}}) {
    SCOPED_TRACE(c.calls);
    test_support::TempFolder dir(sample);
    test_support::TmuxSession t("exec " + test_support::shellQuote(VELLOR_PATH),
                                test_support::TerminalOptions{.env = {}, .folder = dir.path});
    ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>")) << t.screen();
    t.type("U");
    ASSERT_TRUE(t.waitForText("(D) Delete a satellite")) << t.screen();
    t.type("D");
    ASSERT_TRUE(t.waitForText("WHICH SATELLITE ?")) << t.screen();
    t.type("FO-29");
    t.press("Enter");
    ASSERT_TRUE(t.waitForText("DELETE, are YOU sure ??")) << t.screen();
    const std::string pid = t.format("#{pane_pid}");
    const std::string log = (dir.path / "strace.log").string();
    const std::vector<std::string> args = {
        "strace",
        "-o",
        (dir.path / "strace.log").string(),
        "-p",
        pid,
        "-e",
        std::string("trace=") + c.calls,
        "-e",
        std::string("inject=") + c.calls + ":signal=SIGKILL:when=" + std::to_string(c.when)};
    const pid_t tracer = ::fork();
    if (tracer == 0) {
      std::vector<char*> argv;
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      ::execvp(argv[0], argv.data());
      ::_exit(127);
    }
    ASSERT_GT(tracer, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));  // attached by then
    t.type("Y");
    // Killed (strace ends with its tracee), or done when the call never came.
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(tracer, &status, WNOHANG) == 0; ++i) {
      if (filed(t)) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::kill(tracer, SIGINT);  // detaches from a tracee still alive
    ::waitpid(tracer, &status, 0);
    const std::string now = dir.read("SATKEPN.DAT");
    EXPECT_TRUE(now == before || now == after)
        << "a catalogue that is neither the old nor the new one, " << now.size() << " bytes";
    // Once the killed run is gone (tmux has reaped it), a start of the program.
    for (int i = 0; i < 100 && ::kill(std::stoi(pid), 0) == 0 && !filed(t); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    test_support::ProcessOptions opt;
    opt.args = {"--version"};
    test_support::runProcess(VELLOR_PATH, dir.path, opt);  // a start of the program: its preparation
    for (const std::string& name : dir.names()) EXPECT_NE(name.rfind(".SATKEPN.DAT.", 0), 0u) << name << " left behind";
  }
}

}  // namespace
