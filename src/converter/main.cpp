// SPDX-License-Identifier: GPL-3.0-or-later
// elconv: converts NASADATA.ORB of the current directory into SATKEPN.DAT.
// "elconv --help" and "elconv --version" print and change no file; any
// other argument is ignored, as it always was.
#include <iostream>
#include <optional>
#include <string>

#include "converter/elconv.h"
#include "platform/program.h"

namespace {

constexpr platform::FolderProgram kElconv{
    "elconv",
    "Usage: elconv\n"
    "Converts the bulletin NASADATA.ORB of the current folder into the element file\n"
    "SATKEPN.DAT (replaced whole). Exit status 0 done, 1 to 5 by cause, 6 when these\n"
    "messages could not be written.\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and licence and exit\n",
    converter::kConverted, converter::kMessagesNotWritten};

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> argument;
  if (argc > 1) argument = argv[1];
  return platform::runFolderProgram(kElconv, argument, std::cout, [](const std::filesystem::path& folder) {
    return converter::runConverter(folder, std::cout);
  });
}
