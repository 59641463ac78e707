// SPDX-License-Identifier: GPL-3.0-or-later
// vellor started with arguments: the subcommands (passes, predict, ...),
// --help and --version. Without arguments vellor is the interactive program.
#pragma once
#include <ostream>

namespace cli {

// Parses the arguments and runs the subcommand; answers the exit status:
// 0 done, 1 failed, 2 bad usage (a bad option or value, one line on `err`).
int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace cli
