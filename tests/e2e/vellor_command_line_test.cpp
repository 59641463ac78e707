// SPDX-License-Identifier: GPL-3.0-or-later
// vellor with a subcommand, as a user starts it from a shell in a folder
// holding the sample's files: the answer on standard output with status 0,
// a bad option with status 2, the version. Then a data folder as a new user
// makes one today (vellor --init, getbul on today's OMM CSV): --sat as users
// type it, and the engine each folder gets without --engine.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using test_support::runProcess;

test_support::ProcessOptions withArgs(std::vector<std::string> args) {
  test_support::ProcessOptions opt;
  opt.args = std::move(args);
  return opt;
}

TEST(CommandLineProcess, VellorPassesAnswersOnStandardOutput) {
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  auto r = runProcess(VELLOR_PATH, dir.path,
                      withArgs({"passes", "--engine", "kepler", "--start", "2018-01-21T00:00Z", "--hours", "6"}));
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("ISS (ZARYA)          2018-01-21 00:42:17"), std::string::npos) << r.out;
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
  EXPECT_EQ(csv.rfind("satellite,catalogue_number,aos,", 0), 0u);
  EXPECT_EQ(csv.find('['), std::string::npos);                                      // the bar never reaches the results
  EXPECT_EQ(term.screen().find("satellites"), std::string::npos) << term.screen();  // and is gone at the end
}

// A data folder as a new user makes one today: vellor --init, then getbul
// on CelesTrak's OMM CSV with the sample's name list and three satellites of
// six-digit numbers (two of them, just launched, both "OBJECT A").
struct TodaysFolder {
  test_support::TempFolder root;
  fs::path dir = root.path / "sat";
  TodaysFolder() {
    auto init = runProcess(VELLOR_PATH, root.path, withArgs({"--init", "sat", "--station", "FN31pr,30,W1AW"}));
    EXPECT_EQ(init.status, 0) << init.out;
    fs::copy_file(fs::path(SOURCE_DIR) / "tests/fixtures/today/amateur.csv", dir / "amateur.csv");
    std::string names =
        test_support::readFile(dir / "satnames.ORB") + "\"#100123\" \"TO-123\"\r\n\"#100124\"\r\n\"#100125\"\r\n";
    std::ofstream(dir / "satnames.ORB", std::ios::binary) << names;
    test_support::ProcessOptions o = withArgs({"amateur.csv"});
    o.mergeStderr = true;
    auto getbul = runProcess(GETBUL_PATH, dir, o);
    EXPECT_EQ(getbul.status, 0) << getbul.out;
    EXPECT_NE(getbul.out.find("12 satellites processed."), std::string::npos) << getbul.out;
  }
  // Standard error merged into `out` when `messages`.
  test_support::ProcessResult passes(std::vector<std::string> args, bool messages = false) const {
    std::vector<std::string> all = {"passes", "--start", "2026-12-20T12:00:00Z", "--hours", "24", "--format", "csv"};
    all.insert(all.end(), args.begin(), args.end());
    test_support::ProcessOptions o = withArgs(all);
    o.mergeStderr = messages;
    return runProcess(VELLOR_PATH, dir, o);
  }
};

std::vector<std::vector<std::string>> csvRows(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(csv);
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    std::vector<std::string> fields;
    std::istringstream f(line);
    for (std::string field; std::getline(f, field, ',');) fields.push_back(field);
    rows.push_back(fields);
  }
  return rows;
}

TEST(CommandLineProcess, SatAsUsersTypeItInTodaysFolder) {
  TodaysFolder today;
  const struct {
    const char* sat;
    const char* shown;  // the full name the pass list gives; nullptr: refused
    const char* number_or_message;
  } cases[] = {
      {"ISS (ZARYA)", "ISS (ZARYA)", "25544"},  // full name
      {"iss (zarya)", "ISS (ZARYA)", "25544"},  // any case
      {"ISS", "ISS (ZARYA)", "25544"},          // the name list's short name
      {"Zarya", "ISS (ZARYA)", "25544"},        // in parentheses
      {"25544", "ISS (ZARYA)", "25544"},        // catalogue number
      {"RADFXSAT (FOX-1B)", "RADFXSAT (FOX-1B)", "43017"},
      {"fox-1b", "RADFXSAT (FOX-1B)", "43017"},
      {"AO-91", "RADFXSAT (FOX-1B)", "43017"},
      {"SO-50", "SO-50", "27607"},
      {"noaa 15", "NOAA 15", "25338"},
      {"NOAA_15", "NOAA 15", "25338"},  // as the catalogue writes it
      {"100123", "TESTSAT 6 (TO-123)", "100123"},
      {"A0123", "TESTSAT 6 (TO-123)", "100123"},
      {"to-123", "TESTSAT 6 (TO-123)", "100123"},
      {"100124", "OBJECT A", "100124"},
      {"OBJECT A", nullptr, "--sat OBJECT A: names 2 satellites: OBJECT A (100124), OBJECT A (100125); give one"},
      {"NOAA", nullptr, "--sat NOAA: no such satellite"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sat);
    auto r = today.passes({"--sat", c.sat}, !c.shown);
    if (!c.shown) {
      EXPECT_EQ(r.status, 2);
      EXPECT_NE(r.out.find(c.number_or_message), std::string::npos) << r.out;
      EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;  // one line
      continue;
    }
    ASSERT_EQ(r.status, 0) << today.passes({"--sat", c.sat}, true).out;
    EXPECT_EQ(r.out.rfind("satellite,catalogue_number,aos,", 0), 0u) << r.out;
    auto rows = csvRows(r.out);
    ASSERT_FALSE(rows.empty()) << r.out;
    for (const auto& row : rows) {
      EXPECT_EQ(row.at(0), c.shown);
      EXPECT_EQ(row.at(1), c.number_or_message);
    }
  }
}

// The AOS, TCA and LOS columns of every pass.
std::vector<std::string> passTimes(const std::string& csv) {
  std::vector<std::string> times;
  for (const auto& row : csvRows(csv)) times.push_back(row.at(2) + " " + row.at(4) + " " + row.at(7));
  return times;
}

TEST(CommandLineProcess, TheEngineFollowsTheFolder) {
  TodaysFolder today;
  // Full sets in NASADATA.ORB: SGP4 without being asked.
  auto plain = today.passes({});
  auto sgp4 = today.passes({"--engine", "sgp4", "--elements", "NASADATA.ORB"});
  auto kepler = today.passes({"--engine", "kepler"});
  ASSERT_EQ(plain.status, 0) << plain.out;
  ASSERT_EQ(sgp4.status, 0) << sgp4.out;
  ASSERT_EQ(kepler.status, 0) << kepler.out;
  EXPECT_GT(passTimes(plain.out).size(), 40u);
  EXPECT_EQ(passTimes(plain.out), passTimes(sgp4.out));
  EXPECT_NE(passTimes(plain.out), passTimes(kepler.out));
  // SATKEPN.DAT alone: the interactive program's engine.
  for (const char* f : {"NASADATA.ORB", "NASADATA.SAV"}) fs::remove(today.dir / f);
  auto alone = today.passes({});
  ASSERT_EQ(alone.status, 0) << alone.out;
  EXPECT_EQ(passTimes(alone.out), passTimes(kepler.out));
  EXPECT_EQ(csvRows(alone.out).at(0).at(1), "");  // no catalogue number known
}

}  // namespace
