// SPDX-License-Identifier: GPL-3.0-or-later
// Draws a known screen through the terminal presenter, shows its process id
// on row 1 and each key it gets on row 10, and ends on Esc. The key x makes
// it fail with an uncaught exception. Used by the presenter's tmux test.
#include <unistd.h>

#include <cstdio>
#include <stdexcept>
#include <string>

#include "platform/pc.h"
#include "platform/terminal/terminal.h"

using namespace platform;

namespace {

void textAt(Pc& pc, int row, int col, int fg, int bg, const std::string& text) {
  setColor(pc.screen, fg, bg);
  locate(pc.screen, row, col);
  printText(pc.screen, text);
}

void drawKnownScreen(Pc& pc) {
  setColor(pc.screen, 14, 1, 0);
  cls(pc.screen);
  textAt(pc, 3, 20, 10, 4, "  SELECT ONE of the FOLLOWING ");
  textAt(pc, 7, 20, 14, 1, "<P> Prediction for ONE satellite");
  textAt(pc, 19, 20, 10, 4, " SELECT    <P,R,U,G,Esc>--> ");
  setColor(pc.screen, 30, 4);
  printText(pc.screen, "\xB0\xB0");
  textAt(pc, 21, 20, 14, 1, "ENTER \x11\xC4\xD9");
  const std::string footer = "PROBE FOOTER " + std::string(58, '=');
  for (int row = 23; row <= 25; ++row) textAt(pc, row, 5, 1, 2, footer);
  textAt(pc, 1, 1, 14, 1, "PID " + std::to_string(getpid()) + " ");
  setColor(pc.screen, 14, 1);
  showCursor(pc.screen, false);
}

}  // namespace

int main() {
  Pc pc;
  initTextScreen(pc.screen);
  try {
    startTerminal(pc);
  } catch (const TerminalUnusable& e) {
    std::fprintf(stderr, "probe: %s\n", e.what());
    return 2;
  }
  drawKnownScreen(pc);
  for (Key k = waitKey(pc); k != asciiKey(kEscCode); k = waitKey(pc)) {
    if (k == asciiKey('x')) throw std::runtime_error("probe failure on request");
    locate(pc.screen, 10, 20);
    printText(pc.screen, "KEY " + std::to_string(k.code) + " " + std::to_string(k.scan) + "    ");
  }
  stopTerminal();
  std::puts("probe ended");
  return 0;
}
