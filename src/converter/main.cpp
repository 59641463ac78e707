// elconv: converts NASADATA.ORB of the current directory into SATKEPN.DAT.
// "elconv --help" and "elconv --version" print and change no file; any
// other argument is ignored, as it always was.
#include <filesystem>
#include <iostream>
#include <string_view>

#include "converter/elconv.h"
#include "platform/files.h"

#ifndef VELLOR_VERSION
#define VELLOR_VERSION "0"
#endif

int main(int argc, char** argv) {
  std::string_view arg = argc > 1 ? argv[1] : "";
  if (arg == "--help") {
    std::cout << "Usage: elconv\n"
                 "Converts the bulletin NASADATA.ORB of the current folder into the element file\n"
                 "SATKEPN.DAT (replaced whole). Exit status 0 done, 1 to 5 by cause, 6 when these\n"
                 "messages could not be written.\n"
                 "  --help     print this help and exit\n"
                 "  --version  print the version and exit\n";
    return 0;
  }
  if (arg == "--version") {
    std::cout << "elconv " VELLOR_VERSION "\n";
    return 0;
  }
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) dir = ".";
  platform::prepareFiles(dir);
  int status = converter::runConverter(dir, std::cout);
  // Messages that could not be written (standard output on a full disk)
  // make a run that was otherwise good a failed one.
  if (!platform::standardOutputWritten() && status == converter::kConverted) status = converter::kMessagesNotWritten;
  return status;
}
