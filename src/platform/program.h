// SPDX-License-Identifier: GPL-3.0-or-later
// What every program of the package says about itself (--version); the
// frame of the two folder programs elconv and bulsel (--help and --version
// answered without touching a file, otherwise one run in the current
// folder); and the command-line parse of vellor and getbul.
#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace CLI {
class App;
}

namespace platform {

// The one version of vellor, elconv, bulsel and getbul: the CMake project's.
std::string_view version();

// What `PROGRAM --version` prints: "PROGRAM VERSION", then the copyright and
// licence lines (GPL-3.0-or-later), each line ended by "\n".
std::string versionText(std::string_view program);

struct FolderProgram {
  std::string_view name;    // "elconv"
  std::string_view help;    // the whole text of --help, ended by "\n"
  int doneStatus = 0;       // the status of a good run
  int unwrittenStatus = 1;  // a good run's status when its messages could not be written
};

// Runs `run` in the current folder (prepared for the DOS file rules; "." when
// it cannot be read) unless the argument is --help or --version, which print
// to `out` and give 0. A good run whose messages did not reach standard
// output (a full disk) gives `unwrittenStatus`.
int runFolderProgram(const FolderProgram& program, const std::optional<std::string>& argument, std::ostream& out,
                     const std::function<int(const std::filesystem::path& folder)>& run);

// The status of a command line that is refused (vellor, getbul).
constexpr int kUsageStatus = 2;

// Parses `arguments` (the command line without the program's name) into
// `app`, whose options are all added. --help and --help-all print the help
// of the subcommand named, or of the program, to `out`, and --version
// prints versionText(program): each gives 0. An argument the parse refuses
// writes the line usageLine(what is wrong) to `err` (the line is made after
// the parse, so that it can name the subcommand) and gives kUsageStatus.
// None when the program is to run.
std::optional<int> parseCommandLine(CLI::App& app, const std::vector<std::string>& arguments, std::string_view program,
                                    std::ostream& out, std::ostream& err,
                                    const std::function<std::string(const std::string& what)>& usageLine);

}  // namespace platform
