// elconv: converts NASADATA.ORB of the current directory into SATKEPN.DAT.
#include <filesystem>
#include <iostream>

#include "converter/elconv.h"

int main() {
  std::error_code ec;
  std::filesystem::path dir = std::filesystem::current_path(ec);
  if (ec) dir = ".";
  int status = converter::runConverter(dir, std::cout);
  std::cout.flush();
  return status;
}
