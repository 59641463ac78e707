// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal presenter: shows the emulated PC in a terminal through
// ncursesw and feeds the keys in; sounds tones through SDL2 audio.
#pragma once
#include <stdexcept>

#include "platform/pc.h"

namespace platform {

// The program cannot run in this terminal (standard input or output is not
// a terminal, the terminal type is unknown or cannot place the cursor).
// Thrown before anything is drawn; the message says why in one line.
struct TerminalUnusable : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes over the terminal (UTF-8 locale, raw keys decoded here) and fills
// pc.host; throws TerminalUnusable first when it cannot. The terminal is restored by stopTerminal, at exit and on fatal
// signals, so it is never left garbled.
void startTerminal(Pc& pc);
void stopTerminal();

}  // namespace platform
