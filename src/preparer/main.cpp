// bulsel [argument]: prepares NASADATA.ORB of the current directory from
// the saved bulletin and satnames.ORB, then runs elconv (getbul for an
// argument beginning with l or L).
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "platform/command.h"
#include "platform/files.h"
#include "preparer/bulsel.h"

int main(int argc, char** argv) {
  std::optional<std::string> argument;
  if (argc > 1) argument = argv[1];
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
