// SPDX-License-Identifier: GPL-3.0-or-later
// What the two full-terminal sessions (the PC's text screen and the live
// view of `vellor next --watch`) do alike with signals: every signal that
// would end the program gives the terminal back first, then takes its own
// action; SIGWINCH writes a byte to a pipe the key loop polls.
#pragma once
#include <csignal>
#include <vector>

namespace platform {

// The actions a session replaced, to put back when it ends.
struct SavedSignals {
  bool handled[NSIG] = {};
  struct sigaction saved[NSIG] = {};
  struct sigaction savedWinch = {};
};

// The signals whose action is the default, so that they would end the
// program as it was started (the real-time ones included; SIGUSR1 is the
// program's own). Looked at before curses and the audio library put
// handlers of their own on some of them (curses ends the program with
// status 1 on SIGINT and SIGTERM). One started ignored (nohup) or handled
// keeps its action.
std::vector<int> signalsEndingTheProgram();

// `onEnding` for each of `ending`, `onWinch` for SIGWINCH (restarting the
// calls it interrupts); the actions they replace are kept in `saved`.
void installSignalHandlers(SavedSignals& saved, const std::vector<int>& ending, void (*onEnding)(int),
                           void (*onWinch)(int));
void restoreSignalHandlers(SavedSignals& saved);

// The pipe SIGWINCH wakes the key loop through (both ends non-blocking and
// closed on exec); -1 where there is none.
struct WakePipe {
  int readEnd = -1, writeEnd = -1;
};
bool openWakePipe(WakePipe& p);
void closeWakePipe(WakePipe& p);
// For a SIGWINCH handler: one byte to the pipe, errno kept.
void wake(const WakePipe& p);

}  // namespace platform
