// SPDX-License-Identifier: GPL-3.0-or-later
// Shows a small graphics screen through the terminal presenter: a frame,
// a filled block, a circle and two lines of text, in light green; ends on
// Esc. Used by the graphics tmux test.
#include <cstdio>

#include "platform/graphics.h"
#include "platform/pc.h"
#include "platform/terminal/terminal.h"

using namespace platform;

int main() {
  Pc pc;
  initTextScreen(pc.screen);
  startTerminal(pc);
  setScreenMode(pc.screen, kGraphicsMode);
  GraphicsScreen& g = pc.screen.graphics;
  writePort(g, kColorSelectPort, 10);
  // Cell (5, 11): only its top pixel row lit; cells (5, 12)-(5, 13): a
  // line through the left half of their third and fourth pixel rows.
  drawLine(g, 80, 32, 87, 32);
  drawLine(g, 88, 34, 91, 35);
  drawLine(g, 96, 34, 99, 35);
  // Cells (7, 21)-(7, 22) full.
  for (int y = 48; y <= 55; ++y) drawLine(g, 160, y, 175, y);
  drawCircle(g, 320, 100, 60, 1, 5.0 / 12.0);
  locate(pc.screen, 1, 1);
  printText(pc.screen, "[ESC]=END  GRAPHICS PROBE");
  locate(pc.screen, 20, 30);
  printText(pc.screen, "UTC TIME  = 12:00:00");
  showCursor(pc.screen, false);
  for (Key k = waitKey(pc); k != asciiKey(kEscCode); k = waitKey(pc)) {
  }
  stopTerminal();
  std::puts("probe ended");
  return 0;
}
