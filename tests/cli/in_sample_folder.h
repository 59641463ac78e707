// SPDX-License-Identifier: GPL-3.0-or-later
// vellor's command line run in-process, as `vellor ARGS...`, with the
// working folder a copy of the sample (SATKEPN.DAT, SATBODN.DAT and the
// bulletin NASADATA.ORB they were made from).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "support/temp_folder.h"

namespace cli_test {

struct Outcome {
  int status = -1;
  std::string out, err;
};

struct InSampleFolder : ::testing::Test {
  test_support::TempFolder dir{std::filesystem::path(SOURCE_DIR) / "sample"};
  std::filesystem::path before;
  void SetUp() override {
    before = std::filesystem::current_path();
    std::filesystem::current_path(dir.path);
  }
  void TearDown() override { std::filesystem::current_path(before); }

  static Outcome run(std::vector<std::string> args) {
    args.insert(args.begin(), "vellor");
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    std::ostringstream out, err;
    Outcome r;
    r.status = cli::runCommandLine(static_cast<int>(argv.size()), argv.data(), out, err);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
};

}  // namespace cli_test
