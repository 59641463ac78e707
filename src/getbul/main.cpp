// getbul: fetches today's element sets, writes NASADATA.ORB in the current
// directory and runs bulsel (see fetch/getbul.h).
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <iostream>

#include "getbul/getbul.h"
#include "platform/command.h"

int main(int argc, char** argv) {
  std::error_code ec;
  getbul::GetbulRun run;
  run.dataDir = std::filesystem::current_path(ec);
  if (ec) run.dataDir = ".";
  run.selfDir = platform::selfDirectory();
  run.now = std::time(nullptr);
  run.progress = isatty(STDERR_FILENO) == 1;
  run.out = &std::cout;
  run.err = &std::cerr;
  std::vector<std::string> args(argv + 1, argv + argc);
  int status = getbul::runGetbul(args, run);
  std::cout.flush();
  return status;
}
