// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.h"
#include "platform/command_line_io.h"
#include "platform/program.h"

namespace cli {

namespace {

// Every subcommand of vellor (and --init); a new one is one file and one line here.
constexpr std::array<AddCommand, 8> kSubcommands{addPassesCommand,       addPredictCommand, addAccuracyCommand,
                                                 addTrackCommand,        addNextCommand,    addServeCommand,
                                                 addTransmittersCommand, addInitOption};

// The last word of the command line that named a subcommand, for messages.
std::string commandName(const CLI::App& vellor) {
  for (const CLI::App* sub : vellor.get_subcommands()) return "vellor " + sub->get_name();
  return "vellor";
}

bool isSubcommand(const CLI::App& vellor, const std::string& word) {
  for (const CLI::App* sub : vellor.get_subcommands({})) {
    if (sub->get_name() == word) return true;
  }
  return false;
}

}  // namespace

std::string cannotWriteOutput(int why) {
  std::string text = "cannot write standard output";
  if (why != 0) text += std::string(": ") + std::strerror(why);
  return text;
}

void requireWritten(const std::ostream& out) {
  const int why = errno;
  if (!out.good()) throw CommandFailure(cannotWriteOutput(why));
}

CLI::Validator numberFromTo(double lo, double hi, const std::string& what) {
  std::ostringstream range;
  range << lo << " to " << hi << " " << what;
  const std::string text = range.str();
  return CLI::Validator(
      [lo, hi, text](std::string& value) -> std::string {
        double v = 0;
        std::istringstream in(value);
        if (!(in >> v) || !in.eof()) return "\"" + value + "\" is not a number (" + text + ")";
        if (v < lo || v > hi) return value + " is outside " + text;
        return "";
      },
      text);
}

namespace {

int parseAndRun(CLI::App& vellor, int argc, const char* const* argv, std::ostream& out, std::ostream& err);

}  // namespace

int runCommandLine(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CLI::App vellor{
      "Satellite pass prediction and real-time tracking for amateur radio ground stations.\n"
      "Without a subcommand vellor is the interactive program, in the terminal (at least 80 x 25)\n"
      "or with --window in a window of its own; vellor --init DIR makes a data folder to start it in.",
      "vellor"};
  vellor.set_version_flag("--version", platform::versionText("vellor"), "Print the version and licence and exit");
  // Taken by the main program before this parser (vellor --window alone);
  // listed here so that --help shows it, refused beside a subcommand.
  vellor.add_flag("--window")
      ->description(
          "Start the interactive program in a window of its own instead of the terminal\n"
          "(also VELLOR_DISPLAY=window)");
  vellor.require_subcommand(0, 1);  // none with --init
  // Mend: before, output that could not be written ended with status 0; here one line and status 1
  // (docs/fidelity.md, Output of vellor's subcommands).
  const int status = parseAndRun(vellor, argc, argv, out, err);
  // What went to standard output must be there (a full disk, a file size
  // limit): a result cut short is a failed run. A run that failed already
  // has said its one line.
  errno = 0;
  out.flush();
  if (out.good() || status != kDone) return status;
  const int why = errno;  // known when the last of the output failed here, at the flush
  err << commandName(vellor) << ": " << cannotWriteOutput(why) << "\n";
  return kFailed;
}

namespace {

int parseAndRun(CLI::App& vellor, int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
  CommandAction action;
  for (AddCommand add : kSubcommands) add(vellor, action);
  if (argc > 1 && argv[1][0] != '-' && !isSubcommand(vellor, argv[1])) {
    err << "vellor: no subcommand " << argv[1] << " (see vellor --help)\n";
    return kBadUsage;
  }
  const std::vector<std::string> arguments(argv + std::min(argc, 1), argv + argc);
  std::optional<int> answered =
      platform::parseCommandLine(vellor, arguments, "vellor", out, err, [&vellor](const std::string& what) {
        return commandName(vellor) + ": " + what + " (see " + commandName(vellor) + " --help)\n";
      });
  if (answered) return *answered;
  CommandIo io{out, err, platform::standardErrorIsTerminal()};
  try {
    if (vellor.count("--window") > 0)
      throw UsageError("--window is for the interactive program, which takes no subcommand or other option");
    if (!action) throw UsageError("A subcommand is required");
    return action(io);
  } catch (const UsageError& e) {
    err << commandName(vellor) << ": " << e.what() << " (see " << commandName(vellor) << " --help)\n";
    return kBadUsage;
  } catch (const CommandFailure& e) {
    err << commandName(vellor) << ": " << e.what() << "\n";
    return kFailed;
  } catch (const std::exception& e) {
    err << commandName(vellor) << ": " << e.what() << "\n";
    return kFailed;
  }
}

}  // namespace

}  // namespace cli
