// The programs as a user starts them from a shell, in a folder holding the
// sample's files: vellor with a subcommand answers on standard output with
// status 0 (2 for a bad option); elconv and bulsel print their help and
// version and leave every file as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "support/process.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using test_support::runProcess;

std::map<std::string, std::string> contents(const test_support::TempFolder& dir) {
  std::map<std::string, std::string> all;
  for (const std::string& n : dir.names()) all[n] = dir.read(n);
  return all;
}

TEST(CommandLineProcess, VellorPassesAnswersOnStandardOutput) {
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  auto r = runProcess(VELLOR_PATH, dir.path, {.args = {"passes", "--start", "2018-01-21T00:00Z", "--hours", "6"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("ISS        2018-01-21 00:42:19"), std::string::npos) << r.out;
  auto bad = runProcess(VELLOR_PATH, dir.path, {.args = {"passes", "--format", "yaml"}});
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.out.empty());
  auto version = runProcess(VELLOR_PATH, dir.path, {.args = {"--version"}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vellor ", 0), 0u);
}

TEST(CommandLineProcess, ElconvAndBulselHelpAndVersionChangeNoFile) {
  struct Case {
    const char* program;
    const char* arg;
    const char* starts;
  };
  const Case cases[] = {{ELCONV_PATH, "--help", "Usage: elconv"},
                        {ELCONV_PATH, "--version", "elconv "},
                        {BULSEL_PATH, "--help", "Usage: bulsel"},
                        {BULSEL_PATH, "--version", "bulsel "}};
  for (const Case& c : cases) {
    test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
    auto before = contents(dir);
    auto r = runProcess(c.program, dir.path, {.args = {c.arg}});
    EXPECT_EQ(r.status, 0) << c.program << " " << c.arg;
    EXPECT_EQ(r.out.rfind(c.starts, 0), 0u) << r.out;
    EXPECT_EQ(contents(dir), before) << c.program << " " << c.arg;
  }
}

TEST(CommandLineProcess, BulselsOtherArgumentsKeepTheirFirstCharacterRule) {
  // "-h" is not --help: the preparer does its work as before (its first
  // run saves the bulletin) rather than printing help.
  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  auto r = runProcess(BULSEL_PATH, dir.path, {.args = {"-h"}});
  EXPECT_EQ(r.out.rfind("BULSEL", 0), 0u) << r.out;
  EXPECT_TRUE(dir.has("NASADATA.SAV"));
}

}  // namespace
