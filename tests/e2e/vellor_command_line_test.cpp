// vellor with a subcommand, as a user starts it from a shell in a folder
// holding the sample's files: the answer on standard output with status 0,
// a bad option with status 2, the version.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"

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
  EXPECT_NE(r.out.find("ISS        2018-01-21 00:42:19"), std::string::npos) << r.out;
  auto bad = runProcess(VELLOR_PATH, dir.path, withArgs({"passes", "--format", "yaml"}));
  EXPECT_EQ(bad.status, 2);
  EXPECT_TRUE(bad.out.empty());
  auto version = runProcess(VELLOR_PATH, dir.path, withArgs({"--version"}));
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("vellor ", 0), 0u);
}

}  // namespace
