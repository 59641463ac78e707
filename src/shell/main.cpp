// SPDX-License-Identifier: GPL-3.0-or-later
// vellor: the interactive main program, in a terminal or in a window; with a
// subcommand (passes, predict, ...) a command-line tool.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <string>

#include "cli/cli.h"
#include "platform/files.h"
#include "platform/screen.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"
#include "shell/startup.h"

namespace {

constexpr int kInternalFailureStatus = 70;  // sysexits' EX_SOFTWARE
constexpr int kNoTerminalStatus = 2;        // as for a wrong command line: nothing was done

struct Options {
  bool window = false;
};

Options optionsOf(int argc, char** argv) {
  Options o;
  const char* display = std::getenv("VELLOR_DISPLAY");
  o.window = display != nullptr && std::strcmp(display, "window") == 0;
  for (int i = 1; i < argc; ++i) o.window = o.window || std::strcmp(argv[i], "--window") == 0;
  return o;
}

// The halt's text once more, on the normal screen, after the terminal (or
// the window) is given back.
// Mend: on DOS the halt's text stayed on the screen; here it is written again to standard error
// once the terminal is given back (docs/fidelity.md, The halt's text).
void writeLastWords(const platform::Pc& pc) {
  for (const std::string& line : pc.lastWords) std::fprintf(stderr, "%s\n", line.c_str());
}

// The window when asked for and a display is there, else the terminal.
// Answers whether the window is used; throws when the terminal cannot be.
bool startPresenter(platform::Pc& pc, bool windowWanted) {
  if (windowWanted) {
    std::string why;
    if (platform::startWindow(pc, why)) return true;
    std::fprintf(stderr, "vellor: cannot open a window (%s); using the terminal\n", why.c_str());
  }
  platform::startTerminal(pc);
  return false;
}

}  // namespace

// Mend: on DOS VELLOR took no arguments and ignored any; here with one it is the command-line tool
// (docs/fidelity.md, Arguments of vellor).
int main(int argc, char** argv) {
  // The interactive program takes --window alone; any other argument is
  // the command line's (subcommands, --help, --version).
  bool interactive = true;
  for (int i = 1; i < argc; ++i) interactive = interactive && std::strcmp(argv[i], "--window") == 0;
  if (!interactive) {
    // As for every program: SIGXFSZ ignored (a write past the file size
    // limit fails and is reported) and the temporaries of killed runs removed.
    platform::prepareFiles(platform::dosFilesFromEnvironment().workDir);
    return cli::runCommandLine(argc, argv, std::cout, std::cerr);
  }
  const Options options = optionsOf(argc, argv);
  platform::Pc pc;
  platform::initTextScreen(pc.screen);
  pc.files = platform::dosFilesFromEnvironment();
  // SIGXFSZ ignored (before the presenter handles the signals still at
  // their default, so it stays ignored) and the temporaries of killed runs removed.
  platform::prepareFiles(pc.files.workDir);
  // The PC clock starts as the system's UTC (offset 0); the presenter
  // supplies the clocks, the keys and the speaker.
  bool inWindow = false;
  try {
    inWindow = startPresenter(pc, options.window);
  } catch (const platform::TerminalUnusable& e) {
    std::fprintf(stderr, "vellor: %s\n", e.what());
    return kNoTerminalStatus;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vellor: cannot use this terminal: %s\n", e.what());
    return kInternalFailureStatus;
  }
  const auto stopPresenter = [&pc, inWindow] {
    inWindow ? platform::stopWindow() : platform::stopTerminal();
    writeLastWords(pc);
  };
  int status = 0;
  try {
    status = shell::runVellor(pc);
  } catch (const std::exception& e) {
    stopPresenter();
    std::fprintf(stderr, "vellor: internal failure: %s\n", e.what());
    return kInternalFailureStatus;
  } catch (...) {
    stopPresenter();
    std::fprintf(stderr, "vellor: internal failure\n");
    return kInternalFailureStatus;
  }
  stopPresenter();
  return status;
}
