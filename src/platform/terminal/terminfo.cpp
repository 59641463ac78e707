// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal's description through the terminfo library.
#include "platform/terminal/terminfo.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

namespace platform {

TerminalDescription describeTerminal(const std::string& term) {
  TerminalDescription d;
  int error = 0;
  TERMINAL* previous = cur_term;
  if (setupterm(term.c_str(), STDOUT_FILENO, &error) != OK) return d;
  d.found = true;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  d.addressesCursor = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  d.colours = tigetnum(const_cast<char*>("colors"));
  del_curterm(cur_term);
  set_curterm(previous);
  return d;
}

}  // namespace platform
