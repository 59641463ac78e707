// SPDX-License-Identifier: GPL-3.0-or-later
// The built-in command interpreter: copy in-process, programs started
// directly, looked up beside the running program and then on PATH.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "platform/command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::TempFolder;

struct CopyCase {
  const char* name;
  std::vector<std::pair<std::string, std::string>> before;  // name, bytes
  int status;
  std::vector<std::string> after;  // directory listing
  std::string saved;               // bytes of the destination, as looked up
};

TEST(CopyDosFile, CopiesWithTheDosNameLookup) {
  const std::string bulletin = "line\r\n\x1A tail";
  const CopyCase cases[] = {
      {"new destination gets the upper-case name",
       {{"nasadata.orb", bulletin}},
       0,
       {"NASADATA.SAV", "nasadata.orb"},
       bulletin},
      {"existing destination keeps its name",
       {{"NASADATA.ORB", bulletin}, {"nasadata.sav", "old"}},
       0,
       {"NASADATA.ORB", "nasadata.sav"},
       bulletin},
      {"missing source leaves the destination", {{"NASADATA.SAV", "old"}}, 1, {"NASADATA.SAV"}, "old"},
      {"empty source copies empty", {{"NASADATA.ORB", ""}}, 0, {"NASADATA.ORB", "NASADATA.SAV"}, ""},
  };
  for (const auto& c : cases) {
    TempFolder dir;
    for (const auto& [name, bytes] : c.before) dir.write(name, bytes);
    EXPECT_EQ(platform::copyDosFile(dir.path, "nasadata.orb", "nasadata.sav"), c.status) << c.name;
    EXPECT_EQ(dir.names(), c.after) << c.name;
    for (const auto& n : dir.names()) {
      if (n == "NASADATA.SAV" || n == "nasadata.sav") {
        EXPECT_EQ(dir.read(n), c.saved) << c.name;
      }
    }
  }
}

struct RunFixture : ::testing::Test {
  TempFolder self, onPath, work;
  std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
  fs::path oldCwd = fs::current_path();

  void SetUp() override {
    ::setenv("PATH", (onPath.path.string() + ":" + oldPath).c_str(), 1);
    fs::current_path(work.path);
  }
  void TearDown() override {
    fs::current_path(oldCwd);
    ::setenv("PATH", oldPath.c_str(), 1);
  }
  // A program that records where it ran from and its first argument.
  static void script(const TempFolder& d, const std::string& name, const std::string& tag, int status) {
    d.write(name, "#!/bin/sh\nprintf '%s|%s|%s' '" + tag + "' \"$1\" \"$#\" > ran.txt\nexit " + std::to_string(status) +
                      "\n");
    ::chmod((d.path / name).c_str(), 0755);
  }
};

TEST_F(RunFixture, ProgramBesideTheRunningOneComesFirst) {
  script(self, "elconv", "beside", 0);
  script(onPath, "elconv", "path", 0);
  auto r = platform::runProgram(self.path, "elconv", {});
  EXPECT_TRUE(r.started);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(work.read("ran.txt"), "beside||0");  // runs in the current directory
}

TEST_F(RunFixture, ProgramOnPathWhenNotBeside) {
  script(onPath, "getbul", "path", 3);
  auto r = platform::runProgram(self.path, "getbul", {});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(work.read("ran.txt"), "path||0");
}

TEST_F(RunFixture, ArgumentsAreNeverParsedByAShell) {
  script(self, "elconv", "beside", 0);
  auto r = platform::runProgram(self.path, "elconv", {"a b;touch hacked $(id)"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(work.read("ran.txt"), "beside|a b;touch hacked $(id)|1");
  EXPECT_FALSE(fs::exists(work.path / "hacked"));
}

TEST_F(RunFixture, MissingProgramIsBadCommand) {
  work.write("getbul", "#!/bin/sh\nexit 0\n");  // the working directory is never searched
  ::chmod((work.path / "getbul").c_str(), 0755);
  ::setenv("PATH", (onPath.path.string() + "::.").c_str(), 1);
  ::testing::internal::CaptureStdout();
  auto r = platform::runProgram(self.path, "getbul", {});
  std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(r.started);
  EXPECT_NE(r.status, 0);
  EXPECT_EQ(out, "Bad command or file name\n");
}

TEST_F(RunFixture, NonExecutableFileIsNotStarted) {
  self.write("elconv", "#!/bin/sh\nexit 0\n");  // no execute permission
  ::testing::internal::CaptureStdout();
  auto r = platform::runProgram(self.path, "elconv", {});
  ::testing::internal::GetCapturedStdout();
  EXPECT_FALSE(r.started);
}

// runProgramIn: in the folder named, the caller's own left as it was; what
// the program writes on both streams kept in order; stdin is /dev/null.
TEST_F(RunFixture, ProgramInAFolderHasItsOutputKept) {
  TempFolder there;
  self.write("bulsel", "#!/bin/sh\necho out; echo err >&2; read x && echo read; pwd > here.txt; exit 4\n");
  ::chmod((self.path / "bulsel").c_str(), 0755);
  platform::CapturedRun run = platform::runProgramIn(self.path, "bulsel", {}, there.path);
  EXPECT_TRUE(run.result.started);
  EXPECT_EQ(run.result.status, 4);
  EXPECT_EQ(run.output, "out\nerr\n");
  EXPECT_EQ(fs::path(there.read("here.txt").substr(0, there.read("here.txt").size() - 1)), fs::canonical(there.path));
  EXPECT_EQ(fs::current_path(), fs::canonical(work.path));
  platform::CapturedRun missing = platform::runProgramIn(self.path, "getbul", {}, there.path);
  EXPECT_FALSE(missing.result.started);
  EXPECT_EQ(missing.output, "");  // no "Bad command or file name": the caller says what is missing
}

TEST(SelfDirectory, IsTheTestProgramsFolder) {
  fs::path dir = platform::selfDirectory();
  EXPECT_TRUE(fs::exists(dir / "platform_test"));
}

}  // namespace
