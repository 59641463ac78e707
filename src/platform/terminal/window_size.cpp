// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/window_size.h"

#include <algorithm>

namespace platform {

std::string windowSizeRequest(TerminalSize size) {
  return "\x1b[8;" + std::to_string(size.rows) + ";" + std::to_string(size.columns) + "t";
}

// Each direction takes the larger by itself: 50 rows of 60 columns, with 25 of 80 needed, give 50
// of 80.
TerminalSize sizeToAskFor(TerminalSize now, TerminalSize needed) {
  return {std::max(now.rows, needed.rows), std::max(now.columns, needed.columns)};
}

}  // namespace platform
