// SPDX-License-Identifier: GPL-3.0-or-later
// The command interpreter, built in: `copy A B` is done in-process with the
// DOS name lookup; any other command runs the named program directly (never
// through a shell), found first beside the running program, then on PATH.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace platform {

struct CommandResult {
  int status = 0;
  bool started = true;  // false: "Bad command or file name"
};

// Copies a DOS file of the working directory to another; status 0 or 1.
int copyDosFile(const std::filesystem::path& dir, const std::string& from, const std::string& to);

// Runs program `name` with `args` in the current directory and answers its
// exit status. The program is looked up beside `selfDir`, then on PATH;
// when it cannot be started, "Bad command or file name" is printed, as the
// DOS interpreter did, and the status is 1 with `started` false.
CommandResult runProgram(const std::filesystem::path& selfDir, const std::string& name,
                         const std::vector<std::string>& args);

// What a program started by runProgramIn wrote on its standard output and
// standard error, in the order written.
struct CapturedRun {
  CommandResult result;
  std::string output;
};

// Runs program `name` (looked up as by runProgram) with `args` in folder
// `dir`, the caller's working directory untouched; its standard input is
// /dev/null and its output is kept rather than shown. Not started: status
// 1, `started` false, no output.
CapturedRun runProgramIn(const std::filesystem::path& selfDir, const std::string& name,
                         const std::vector<std::string>& args, const std::filesystem::path& dir);

// The directory of the running executable (/proc/self/exe).
std::filesystem::path selfDirectory();

}  // namespace platform
