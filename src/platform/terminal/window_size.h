// SPDX-License-Identifier: GPL-3.0-or-later
// The size of the terminal's text area, and the xterm window operation
// that asks the terminal for another: CSI 8 ; rows ; columns t. xterm
// honours it where its window operations are allowed (allowWindowOps),
// some VTE versions do; tmux and most others ignore it.
#pragma once
#include <string>

namespace platform {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
  bool operator==(const TerminalSize&) const = default;
};

// ESC [ 8 ; rows ; columns t
std::string windowSizeRequest(TerminalSize size);

// The size to ask for where `now` is smaller than `needed` in either
// direction: `needed`, kept wider or taller where `now` is already so (a
// terminal of 100 x 24 is asked for 100 x 25). `now` itself when it is
// large enough: nothing to ask.
TerminalSize sizeToAskFor(TerminalSize now, TerminalSize needed);

}  // namespace platform
