// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/program.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <system_error>

#include "platform/files.h"

namespace platform {

// Handles what surrounds a program's real work: its version text, the run of a folder program and
// the command-line parse. The folder run and the parse both answer --version through versionText,
// on the caller's stream. The folder run always returns an exit status, while the parse returns
// one only when the program should stop.
std::string_view version() { return VELLOR_VERSION; }

std::string versionText(std::string_view program) {
  return std::string(program) + " " + std::string(version()) +
         "\n"
         "Copyright (C) 2026-2027 the vellor authors.\n"
         "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
         "This is free software: you are free to change and redistribute it.\n"
         "There is NO WARRANTY, to the extent permitted by law.\n";
}

// Mend: on DOS any argument of elconv was ignored and "--help" made bulsel run; here --help and
// --version print and change no file (docs/fidelity.md, elconv --help, bulsel --help).
int runFolderProgram(const FolderProgram& program, const std::optional<std::string>& argument, std::ostream& out,
                     const std::function<int(const std::filesystem::path& folder)>& run) {
  // An absent argument compares unequal to both texts, and any other argument is ignored, so the
  // run goes ahead.
  if (argument == "--help") {
    out << program.help;
    return 0;
  }
  if (argument == "--version") {
    out << versionText(program.name);
    return 0;
  }
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::current_path(ec);
  if (ec) folder = ".";
  prepareFiles(folder);
  int status = run(folder);
  // Only a good status is replaced; a failed run keeps its own status even when its messages were
  // lost too.
  if (!standardOutputWritten() && status == program.doneStatus) status = program.unwrittenStatus;
  return status;
}

std::optional<int> parseCommandLine(CLI::App& app, const std::vector<std::string>& arguments, std::string_view program,
                                    std::ostream& out, std::ostream& err,
                                    const std::function<std::string(const std::string& what)>& usageLine) {
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());  // CLI11 takes them from the back
  try {
    // CLI11 reports help and version requests as exceptions derived from ParseError, so their
    // handlers must come before the general one, or --help would end as a usage error.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion&) {
    out << versionText(program);
    return 0;
  } catch (const CLI::ParseError& e) {
    err << usageLine(e.what());
    return kUsageStatus;
  }
  return std::nullopt;
}

}  // namespace platform
