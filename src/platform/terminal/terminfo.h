// SPDX-License-Identifier: GPL-3.0-or-later
// What the terminal's description (terminfo) says, looked at without taking
// the terminal over: kept apart because <term.h> defines a macro for every
// capability name (lines, columns, bell, ...).
#pragma once
#include <string>

namespace platform {

struct TerminalDescription {
  bool found = false;            // the description exists
  bool addressesCursor = false;  // it can place the cursor (cup)
  int colours = 0;               // colors; 0 or less: none
};

TerminalDescription describeTerminal(const std::string& term);

}  // namespace platform
