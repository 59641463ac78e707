// SPDX-License-Identifier: GPL-3.0-or-later
// The files and the output of vellor's subcommands, as a user meets them
// from a shell: output that cannot be written (/dev/full, a file size
// limit) is a failed run with one line, which says why; the temporaries of killed runs are
// removed at the start; a folder one may only read serves the modes that
// only read; a value beyond any frequency is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::ProcessOptions;
using test_support::ProcessResult;
using test_support::ProgramCopy;
using test_support::runProcess;
using test_support::shellQuote;
using test_support::TempFolder;

const fs::path kSample = fs::path(SOURCE_DIR) / "sample";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// vellor with `args` through sh, its standard output to `redirect` and its
// standard error to the file "err" of the folder.
ProcessResult vellorThroughShell(const TempFolder& dir, const std::string& args, const std::string& redirect,
                                 const ProcessOptions& base = {}) {
  ProcessOptions opt = base;
  opt.args = {"-c", shellQuote(VELLOR_PATH) + " " + args + " >" + redirect + " 2>err"};
  return runProcess("/bin/sh", dir.path, opt);
}

// Each mode on its sample's data, and the options that end it within seconds.
const std::vector<std::string> kModes = {
    "passes --start 2018-01-21T00:00Z",
    "predict --sat 1 --start 2018-01-21T00:00Z --hours 2",
    "accuracy --start 2018-01-21T00:00Z",
    "track --sat ISS --start 2018-01-21T00:43Z --seconds 3",
    "--help",
    "--version",
    "passes --help",
};

TEST(CommandLineOutput, OutputThatCannotBeWrittenIsAFailedRunWithOneLine) {
  for (const std::string& mode : kModes) {
    TempFolder dir(kSample);
    const ProcessResult r = vellorThroughShell(dir, mode, "/dev/full");
    EXPECT_EQ(r.status, 1) << mode;
    const std::vector<std::string> said = linesOf(dir.read("err"));
    ASSERT_EQ(said.size(), 1u) << mode << ": " << dir.read("err");
    EXPECT_NE(said[0].find("cannot write standard output"), std::string::npos) << mode << ": " << said[0];
    EXPECT_EQ(said[0].rfind("vellor", 0), 0u) << said[0];
  }
}

// A full disk says why, and ends the run there: a pass list of 30 days in
// each form (it fails at its first pass past the output buffer, its search
// then stopped), the rows of predict, next, whose alerts would wait for
// the last LOS hours ahead, and track's lines.
TEST(CommandLineOutput, AFullDiskIsSaidWithItsReasonAndEndsTheRun) {
  const std::string passes = "passes --start 2018-01-21T00:00Z --days 30";
  const std::string next = "next --start 2018-01-21T00:00Z --hours 48";
  struct Case {
    std::string args, said;
  };
  for (const Case& c : {Case{passes, "vellor passes"}, Case{passes + " --format csv", "vellor passes"},
                        Case{passes + " --format json", "vellor passes"},
                        Case{"predict --sat 1 --start 2018-01-21T00:00Z --hours 48 --format csv", "vellor predict"},
                        Case{"predict --sat 1 --start 2018-01-21T00:00Z --hours 48 --format json", "vellor predict"},
                        Case{next + " --format json", "vellor next"}, Case{next + " --alert-minutes 2", "vellor next"},
                        Case{"track --sat ISS --start 2018-01-21T00:43Z --seconds 3", "vellor track"}}) {
    TempFolder dir(kSample);
    const ProcessResult r = vellorThroughShell(dir, c.args, "/dev/full");
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(dir.read("err"), c.said + ": cannot write standard output: No space left on device\n") << c.args;
  }
}

// The limit of `ulimit -f 8` (8192 bytes), with SIGXFSZ at its default as a
// shell leaves it: the write past it fails and is reported, the run is not killed.
TEST(CommandLineOutput, FileSizeLimitIsAFailedWriteNotADeath) {
  struct Case {
    std::string args, redirect, said;
  };
  for (const Case& c : {Case{"predict --sat 1 --start 2018-01-21T00:00Z --hours 48 -o SATDATA.TXT", "/dev/null",
                             "vellor predict: cannot write SATDATA.TXT"},
                        Case{"predict --sat 1 --start 2018-01-21T00:00Z --hours 48", "SATDATA.TXT",
                             "vellor predict: cannot write standard output"},
                        Case{"passes --start 2018-01-21T00:00Z --days 30", "PASSES.TXT",
                             "vellor passes: cannot write standard output"}}) {
    TempFolder dir(kSample);
    ProcessOptions opt;
    opt.fileSizeLimit = 8192;
    opt.fileSizeSignalIgnored = false;
    const ProcessResult r = vellorThroughShell(dir, c.args, c.redirect, opt);
    EXPECT_EQ(r.status, 1) << c.args;
    const std::vector<std::string> said = linesOf(dir.read("err"));
    ASSERT_EQ(said.size(), 1u) << c.args << ": " << dir.read("err");
    EXPECT_EQ(said[0].rfind(c.said, 0), 0u) << said[0];
  }
}

// A pid that no process has: the highest one the system hands out, plus one.
pid_t deadPid() {
  const std::string max = test_support::readFile("/proc/sys/kernel/pid_max");
  return static_cast<pid_t>((max.empty() ? 4194304 : std::stol(max)) + 1);
}

TEST(CommandLineStart, TemporariesOfKilledRunsAreRemoved) {
  TempFolder dir(kSample);
  const std::string dead = std::to_string(deadPid()), alive = std::to_string(::getpid());
  const std::string stale = ".NASADATA.ORB." + dead + ".a1B2c3";
  const std::string running = ".SATKEPN.DAT." + alive + ".q1w2e3";  // its writer still runs
  dir.write(stale, "half written");
  dir.write(running, "being written");
  ProcessOptions opt;
  opt.args = {"passes", "--start", "2018-01-21T00:00Z", "--hours", "1"};
  const ProcessResult r = runProcess(VELLOR_PATH, dir.path, opt);
  EXPECT_EQ(r.status, 0);
  EXPECT_FALSE(dir.has(stale));
  EXPECT_TRUE(dir.has(running));
}

// The sample's folder made one that the user may only read: files 0444,
// folder 0555, and the run as user nobody when the test runs as root (who
// may write anything).
TEST(CommandLineFiles, ReadOnlyFolderServesTheModesThatOnlyRead) {
  TempFolder dir(kSample);
  for (const std::string& name : dir.names()) ::chmod((dir.path / name).c_str(), 0444);
  ::chmod(dir.path.c_str(), 0555);
  const std::vector<std::string> names = dir.names();
  const ProgramCopy vellor(VELLOR_PATH);
  for (const std::string& mode : {kModes[0], kModes[1], kModes[2], kModes[3]}) {
    std::string command = shellQuote(vellor.path.string()) + " " + mode + " >/dev/null";
    ProcessOptions opt;
    opt.mergeStderr = true;
    if (::geteuid() == 0) {
      opt.args = {"--reuid=65534", "--regid=65534", "--clear-groups", "/bin/sh", "-c", command};
    } else {
      opt.args = {"/bin/sh", "-c", command};
    }
    const ProcessResult r = runProcess(::geteuid() == 0 ? "/usr/bin/setpriv" : "/usr/bin/env", dir.path, opt);
    EXPECT_EQ(r.status, 0) << mode << ": " << r.out;
    EXPECT_EQ(r.out, "") << mode;
  }
  EXPECT_EQ(dir.names(), names);  // nothing made, nothing removed
  ::chmod(dir.path.c_str(), 0755);
}

TEST(CommandLineFiles, MissingDataFileIsTheErrorItWas) {
  struct Case {
    const char* missing;
    std::string mode, said;
  };
  for (const Case& c :
       {Case{"SATBODN.DAT", kModes[0], "vellor passes: no station: SATBODN.DAT is not in this folder"},
        Case{"SATKEPN.DAT", kModes[1], "vellor predict: no satellites: SATKEPN.DAT is not in this folder"},
        Case{"SATBODN.DAT", kModes[3], "vellor track: no station: SATBODN.DAT is not in this folder"}}) {
    TempFolder dir(kSample);
    fs::remove(dir.path / c.missing);
    const ProcessResult r = vellorThroughShell(dir, c.mode, "/dev/null");
    EXPECT_EQ(r.status, 1) << c.mode;
    EXPECT_EQ(dir.read("err").rfind(c.said, 0), 0u) << dir.read("err");
    EXPECT_FALSE(dir.has(c.missing)) << "made anew by " << c.mode;
  }
}

TEST(CommandLineOptions, BeaconFrequencyBeyondAnyRadioIsRefused) {
  TempFolder dir(kSample);
  for (const char* freq : {"1e300", "-1", "inf", "nan"}) {
    const ProcessResult r = vellorThroughShell(
        dir, std::string("predict --sat 1 --start 2018-01-21T00:00Z --hours 1 --freq ") + freq, "out");
    EXPECT_EQ(r.status, 2) << freq;
    EXPECT_EQ(dir.read("out"), "") << freq;
    const std::vector<std::string> said = linesOf(dir.read("err"));
    ASSERT_EQ(said.size(), 1u) << dir.read("err");
    EXPECT_NE(said[0].find("--freq"), std::string::npos) << said[0];
  }
}

}  // namespace
