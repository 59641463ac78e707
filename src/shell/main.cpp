// vellor: the interactive main program in a terminal.
#include <cstdio>
#include <exception>
#include <string>

#include "platform/files.h"
#include "platform/screen.h"
#include "platform/terminal/terminal.h"
#include "shell/startup.h"

namespace {
constexpr int kInternalFailureStatus = 70;  // sysexits' EX_SOFTWARE
constexpr int kNoTerminalStatus = 2;        // as for a wrong command line: nothing was done

// The halt's text once more, on the normal screen, after the terminal is
// given back.
void writeLastWords(const platform::Pc& pc) {
  for (const std::string& line : pc.lastWords) std::fprintf(stderr, "%s\n", line.c_str());
}
}  // namespace

int main() {
  platform::Pc pc;
  platform::initTextScreen(pc.screen);
  pc.files = platform::dosFilesFromEnvironment();
  // SIGXFSZ ignored (before the terminal handles the signals still at their
  // default, so it stays ignored) and the temporaries of killed runs removed.
  platform::prepareFiles(pc.files.workDir);
  // The PC clock starts as the system's UTC (offset 0); the terminal host
  // supplies the clocks, the keys and the speaker.
  try {
    platform::startTerminal(pc);
  } catch (const platform::TerminalUnusable& e) {
    std::fprintf(stderr, "vellor: %s\n", e.what());
    return kNoTerminalStatus;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellor: cannot use this terminal: %s\n", e.what());
    return kInternalFailureStatus;
  }
  int status = 0;
  try {
    status = shell::runVellor(pc);
  } catch (const std::exception& e) {
    platform::stopTerminal();
    writeLastWords(pc);
    std::fprintf(stderr, "vellor: internal failure: %s\n", e.what());
    return kInternalFailureStatus;
  } catch (...) {
    platform::stopTerminal();
    writeLastWords(pc);
    std::fprintf(stderr, "vellor: internal failure\n");
    return kInternalFailureStatus;
  }
  platform::stopTerminal();
  writeLastWords(pc);
  return status;
}
