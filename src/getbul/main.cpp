// SPDX-License-Identifier: GPL-3.0-or-later
// getbul: fetches today's element sets, writes NASADATA.ORB in the current
// directory and runs bulsel (see getbul/getbul.h).
#include <unistd.h>

#include <ctime>
#include <exception>
#include <filesystem>
#include <iostream>
#include <new>
#include <string>

#include "getbul/getbul.h"
#include "platform/command.h"

namespace {

// A failure nothing below expected (no memory, an exception of a library):
// one line and status 1, never an abort. The line ends any progress line.
int failed(const std::string& why) {
  if (isatty(STDERR_FILENO) == 1) std::cerr << "\r\x1b[K";
  std::string line = why;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  std::cerr << "getbul: " << line << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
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
  } catch (const std::bad_alloc&) {
    return failed("out of memory");
  } catch (const std::exception& e) {
    return failed(e.what());
  } catch (...) {
    return failed("failed for a reason not known");
  }
}
