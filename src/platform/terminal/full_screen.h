// SPDX-License-Identifier: GPL-3.0-or-later
// The full-terminal presenter: a terminal of any size shown whole, a frame
// at a time (`vellor next --watch`). It uses the room it gets and tells of a
// new size at once; keys are decoded as the interactive program decodes
// them. The terminal is given back as it was on every ending: stopFullScreen,
// an exit, and every signal whose default action ends the program (that
// action is then taken, so the shell sees the usual status).
#pragma once
#include <cstdint>
#include <vector>

#include "platform/keyboard.h"
#include "platform/terminal/frame.h"
#include "platform/terminal/terminal.h"

namespace platform {

// Takes the terminal over (alternate screen, no echo, keys raw); throws
// TerminalUnusable, before anything is drawn, where it cannot.
void startFullScreen();
void stopFullScreen();

struct TerminalSize {
  int cols = 0, rows = 0;
};
TerminalSize fullScreenSize();

// Shows the frame; cells beyond the terminal are left out.
void drawFrame(const Frame& f);
void ringFullScreenBell();

struct FullScreenInput {
  std::vector<Key> keys;
  bool resized = false;  // the terminal has a new size: draw a frame of it
};
// Waits at most `timeoutMs` (0: only looks) for keys or a new size.
FullScreenInput waitFullScreen(std::int64_t timeoutMs);

}  // namespace platform
