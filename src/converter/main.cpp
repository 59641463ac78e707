// elconv: converts NASADATA.ORB of the current directory into SATKEPN.DAT.
// "elconv --help" and "elconv --version" print and change no file; any
// other argument is ignored, as it always was.
#include <filesystem>
#include <iostream>
#include <string_view>

#include "converter/elconv.h"

#ifndef VELLOR_VERSION
#define VELLOR_VERSION "0"
#endif

int main(int argc, char** argv) {
  std::string_view arg = argc > 1 ? argv[1] : "";
  if (arg == "--help") {
    std::cout << "Usage: elconv\n"
                 "Converts the bulletin NASADATA.ORB of the current folder into the element file\n"
                 "SATKEPN.DAT (replaced whole). Exit status 0 done, 1 to 5 by cause.\n"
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
  int status = converter::runConverter(dir, std::cout);
  std::cout.flush();
  return status;
}
