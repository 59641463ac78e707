// What every program of the package says about itself (--version), and the
// frame of the two folder programs elconv and bulsel: --help and --version
// answered without touching a file, otherwise one run in the current folder.
#pragma once
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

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

}  // namespace platform
