// vellor with a subcommand, as a user starts it from a shell in a folder
// holding the sample's files: the answer on standard output with status 0,
// a bad option with status 2, the version.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using test_support::runProcess;

TEST(CommandLineProcess, VellorPassesAnswersOnStandardOutput) {
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  auto withArgs = [](std::vector<std::string> args) {
    test_support::ProcessOptions opt;
    opt.args = std::move(args);
    return opt;
  };
  auto r = runProcess(VELLOR_PATH, dir.path, withArgs({"passes", "--start", "2018-01-21T00:00Z", "--hours", "6"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("ISS        2018-01-21 00:42:17"), std::string::npos) << r.out;
  auto bad = runProcess(VELLOR_PATH, dir.path, withArgs({"passes", "--format", "yaml"}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.out.empty());
  auto version = runProcess(VELLOR_PATH, dir.path, withArgs({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vellor ", 0), 0u);
}

// --elements names an ordinary file: a FIFO, a device and a folder are
// refused at once with one line that says what they are (status 1).
TEST(CommandLineProcess, ElementsFileMustBeAnOrdinaryFile) {
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  ASSERT_EQ(::mkfifo((dir.path / "f.tle").c_str(), 0644), 0);
  fs::create_directory(dir.path / "folder");
  struct Case {
    const char* file;
    std::string message;
  } cases[] = {{"f.tle", "vellor passes: f.tle is not an ordinary file (a FIFO, a device or a socket)\n"},
               {"/dev/zero", "vellor passes: /dev/zero is not an ordinary file (a FIFO, a device or a socket)\n"},
               {"folder", "vellor passes: folder is a folder, not a file\n"}};
  for (const Case& c : cases) {
    test_support::ProcessOptions opt;
    opt.args = {"passes", "--elements", c.file, "--start", "2018-01-21T00:00Z", "--hours", "6"};
    opt.mergeStderr = true;
    opt.timeout = std::chrono::seconds(20);
    auto r = runProcess(VELLOR_PATH, dir.path, opt);
    EXPECT_EQ(r.status, 1) << c.file;
    EXPECT_EQ(r.out, c.message) << c.file;
  }
}

TEST(CommandLineProcess, LongWorkShowsAProgressBarOnTheTerminalOnly) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  // The bulletin's 83 sets over 30 days on one worker: a few seconds.
  test_support::TerminalOptions options;
  options.folder = dir.path;
  test_support::TmuxSession term("'" + std::string(VELLOR_PATH) +
                                     "' passes --elements NASADATA.ORB --station 48.14,11.58,520 --start "
                                     "2018-01-21T00:00Z --days 30 --jobs 1 --format csv > out.csv; "
                                     "echo EXIT=$? > exit.txt; sleep 60",
                                 options);
  EXPECT_TRUE(term.waitForText("satellites", std::chrono::seconds(30))) << term.screen();
  EXPECT_NE(term.screen().find("/83 satellites"), std::string::npos) << term.screen();
  EXPECT_EQ(term.waitForFile(dir.path / "exit.txt"), "EXIT=0\n");
  std::string csv = dir.read("out.csv");
  EXPECT_EQ(csv.rfind("satellite,aos,", 0), 0u);
  EXPECT_EQ(csv.find('['), std::string::npos);                                      // the bar never reaches the results
  EXPECT_EQ(term.screen().find("satellites"), std::string::npos) << term.screen();  // and is gone at the end
}

}  // namespace
