// vellor: the interactive main program, in a terminal or in a window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/files.h"
#include "platform/screen.h"
#include "platform/terminal/terminal.h"
#include "platform/window/window.h"
#include "shell/startup.h"

namespace {

constexpr int kInternalFailureStatus = 70;  // sysexits' EX_SOFTWARE
constexpr int kNoTerminalStatus = 2;        // as for a wrong command line: nothing was done
constexpr int kUsageStatus = 2;

constexpr const char* kUsage =
    "usage: vellor [--window]\n"
    "  --window   show the PC screen in a window of its own (also VELLOR_DISPLAY=window);\n"
    "             without a display the terminal is used\n"
    "  --help     this text\n";

struct Options {
  bool window = false;
  bool help = false;
  bool bad = false;
};

Options optionsOf(int argc, char** argv) {
  Options o;
  const char* display = std::getenv("VELLOR_DISPLAY");
  o.window = display != nullptr && std::strcmp(display, "window") == 0;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--window") == 0)
      o.window = true;
    else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0)
      o.help = true;
    else
      o.bad = true;
  }
  return o;
}

// The halt's text once more, on the normal screen, after the terminal (or
// the window) is given back.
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

int main(int argc, char** argv) {
  const Options options = optionsOf(argc, argv);
  if (options.help || options.bad) {
    std::fputs(kUsage, options.help ? stdout : stderr);
    return options.help ? 0 : kUsageStatus;
  }
  platform::Pc pc;
  platform::initTextScreen(pc.screen);
  pc.files = platform::dosFilesFromEnvironment();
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
