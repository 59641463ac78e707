// bulsel [argument]: prepares NASADATA.ORB of the current directory from
// the saved bulletin and satnames.ORB, then runs elconv (getbul for an
// argument beginning with l or L). "bulsel --help" and "bulsel --version"
// print and change no file; every other argument keeps its first-character rule.
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "platform/command.h"
#include "platform/files.h"
#include "preparer/bulsel.h"

#ifndef VELLOR_VERSION
#define VELLOR_VERSION "0"
#endif

int main(int argc, char** argv) {
  std::optional<std::string> argument;
  if (argc > 1) argument = argv[1];
  if (argument == "--help") {
    std::cout << "Usage: bulsel [argument]\n"
                 "Cuts the saved bulletin (NASADATA.SAV, on the first run NASADATA.ORB) down to the\n"
                 "satellites of satnames.ORB, writes NASADATA.ORB and runs elconv; an argument\n"
                 "beginning with l or L runs getbul instead. Ends with that program's status (1 when\n"
                 "bulsel itself fails).\n"
                 "  --help     print this help and exit\n"
                 "  --version  print the version and exit\n";
    return 0;
  }
  if (argument == "--version") {
    std::cout << "bulsel " VELLOR_VERSION "\n";
    return 0;
  }
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) dir = ".";
  platform::prepareFiles(dir);
  int status = preparer::runPreparer(dir, argument, platform::selfDirectory(), std::cout);
  // Messages that could not be written (standard output on a full disk)
  // make a run that was otherwise good a failed one.
  if (!platform::standardOutputWritten() && status == 0) status = preparer::kFailed;
  return status;
}
