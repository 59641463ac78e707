// SPDX-License-Identifier: GPL-3.0-or-later
// How a command-line run that goes on by itself is ended: Ctrl-C (SIGINT),
// SIGTERM, or Esc when standard input is a terminal. The terminal is put in
// non-canonical mode without echo for the run and given back as it was.
#pragma once
#include <termios.h>

namespace platform {

struct StopKeys {
  bool terminal = false;  // standard input is a terminal, read for Esc
  termios saved{};
  bool stopped = false;
};

void watchStopKeys(StopKeys& k);
// Whether the run is to end: a signal came, or Esc was typed (a key whose
// bytes are a lone Esc; arrows and other sequences starting with Esc are not).
bool stopRequested(StopKeys& k);
// Standard input when it is a terminal (to wake a wait on a key), else -1.
int stopKeysFd(const StopKeys& k);
// Waits at most `timeoutMs` for a key or a signal (then stopRequested tells).
void waitForStopKey(const StopKeys& k, int timeoutMs);
void releaseStopKeys(StopKeys& k);

}  // namespace platform
