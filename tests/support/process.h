// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a built program as a user would: in a folder, with the environment
// of the test plus a few variables, and its standard output captured.
// Optionally with a limit on the size of the files it writes, which makes
// a write fail as on a full disk (SIGXFSZ ignored: the write answers EFBIG).
#pragma once
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

struct ProcessResult {
  int status = -1;  // exit status, or 128 + the signal that ended it
  std::string out;
};

struct ProcessOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;                        // set in the child
  std::optional<rlim_t> fileSizeLimit;                           // bytes
  bool fileSizeSignalIgnored = true;                             // false: the program has to cope with SIGXFSZ itself
  std::optional<rlim_t> memoryLimit;                             // bytes of address space
  std::optional<std::filesystem::path> standardOutput;           // this file instead of the capture (e.g. /dev/full)
  std::chrono::milliseconds timeout = std::chrono::seconds(60);  // then the program is killed (status 137)
  bool mergeStderr = false;                                      // standard error into `out` as well
};

// Standard input is /dev/null; standard error is the test's unless merged.
ProcessResult runProcess(const std::filesystem::path& exe, const std::filesystem::path& cwd,
                         const ProcessOptions& opt = {});

// A shell command line's standard output (its standard error discarded).
std::string commandOutput(const std::string& command);

// `s` as one word for sh.
std::string shellQuote(const std::string& s);

}  // namespace test_support
