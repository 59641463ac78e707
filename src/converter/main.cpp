// elconv: converts NASADATA.ORB of the current directory into SATKEPN.DAT.
#include <filesystem>
#include <iostream>

#include "converter/elconv.h"
#include "platform/files.h"

int main() {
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
