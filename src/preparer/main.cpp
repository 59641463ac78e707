// SPDX-License-Identifier: GPL-3.0-or-later
// bulsel [argument]: prepares NASADATA.ORB of the current directory from
// the saved bulletin and satnames.ORB, then runs elconv (getbul for an
// argument beginning with l or L). "bulsel --help" and "bulsel --version"
// print and change no file; every other argument keeps its first-character rule.
#include <iostream>
#include <optional>
#include <string>

#include "platform/command.h"
#include "platform/program.h"
#include "preparer/bulsel.h"

namespace {

constexpr platform::FolderProgram kBulsel{
    "bulsel",
    "Usage: bulsel [argument]\n"
    "Cuts the saved bulletin (NASADATA.SAV, on the first run NASADATA.ORB) down to the\n"
    "satellites of satnames.ORB, writes NASADATA.ORB and runs elconv; an argument\n"
    "beginning with l or L runs getbul instead. Ends with that program's status (1 when\n"
    "bulsel itself fails).\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and licence and exit\n",
    0, preparer::kFailed};

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> argument;
  if (argc > 1) argument = argv[1];
  return platform::runFolderProgram(kBulsel, argument, std::cout, [&argument](const std::filesystem::path& folder) {
    return preparer::runPreparer(folder, argument, platform::selfDirectory(), std::cout);
  });
}
