// SPDX-License-Identifier: GPL-3.0-or-later
// The command-line modes of vellor: what every subcommand shares. Each
// subcommand lives in a file of its own (`<name>_command.cpp`) with one
// function that adds it to the program's parser; kSubcommands of cli.cpp
// lists them.
#pragma once
#include <CLI/CLI.hpp>
#include <functional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace cli {

// Exit statuses of the subcommands, as command-line tools have them.
constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kBadUsage = 2;

struct CommandIo {
  std::ostream& out;         // results
  std::ostream& err;         // messages and progress
  bool progressBar = false;  // standard error is a terminal
};

// A bad option value found after parsing: one line, status 2.
struct UsageError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// The work could not be done (a missing file, nothing to compute): one line, status 1.
struct CommandFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// "cannot write standard output: No space left on device": what a run says
// when its results cannot be written (a full disk, a file size limit);
// `why` is the errno of the failed write, 0 when it is not known.
std::string cannotWriteOutput(int why);
// Throws CommandFailure(cannotWriteOutput(errno)) when `out` has failed;
// called right after a write, before errno changes.
void requireWritten(const std::ostream& out);

// A check that an option's value is a number from `lo` to `hi` (`what`:
// "degrees", "workers"), with a message a person reads at once.
CLI::Validator numberFromTo(double lo, double hi, const std::string& what);

// What a subcommand runs once its options are parsed: the exit status.
using CommandAction = std::function<int(CommandIo&)>;

// Adds one subcommand to `vellor`; `action` is set to its run when it is chosen.
using AddCommand = void (*)(CLI::App& vellor, CommandAction& action);

void addPassesCommand(CLI::App& vellor, CommandAction& action);
void addPredictCommand(CLI::App& vellor, CommandAction& action);
void addAccuracyCommand(CLI::App& vellor, CommandAction& action);
void addTrackCommand(CLI::App& vellor, CommandAction& action);
void addNextCommand(CLI::App& vellor, CommandAction& action);
void addServeCommand(CLI::App& vellor, CommandAction& action);
void addTransmittersCommand(CLI::App& vellor, CommandAction& action);
// --init DIR [--station ...]: an option of vellor itself, not a subcommand.
void addInitOption(CLI::App& vellor, CommandAction& action);

}  // namespace cli
