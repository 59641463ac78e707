// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/terminal/session_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace platform {

namespace {

// Signals whose default action ends the program (SIGKILL and SIGSTOP
// cannot be caught; the real-time signals are added at run time). SIGUSR1
// is not among them: the program uses it itself (a snapshot of the screen).
constexpr int kEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,
                                  SIGFPE,  SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM, SIGSTKFLT,
                                  SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

}  // namespace

std::vector<int> signalsEndingTheProgram() {
  std::vector<int> sigs(std::begin(kEndingSignals), std::end(kEndingSignals));
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) sigs.push_back(sig);
  std::vector<int> ending;
  for (int sig : sigs) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) ending.push_back(sig);
  }
  return ending;
}

void installSignalHandlers(SavedSignals& s, const std::vector<int>& ending, void (*onEnding)(int),
                           void (*onWinch)(int)) {
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onEnding;
  for (int sig : ending)
    if (sigaction(sig, &sa, &s.saved[sig]) == 0) s.handled[sig] = true;
  struct sigaction winch {};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = onWinch;
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &s.savedWinch);
}

void restoreSignalHandlers(SavedSignals& s) {
  for (int sig = 1; sig < NSIG; ++sig) {
    if (!s.handled[sig]) continue;
    sigaction(sig, &s.saved[sig], nullptr);
    s.handled[sig] = false;
  }
  sigaction(SIGWINCH, &s.savedWinch, nullptr);
}

bool openWakePipe(WakePipe& p) {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  p.readEnd = fds[0];
  p.writeEnd = fds[1];
  return true;
}

void closeWakePipe(WakePipe& p) {
  if (p.readEnd >= 0) close(p.readEnd);
  if (p.writeEnd >= 0) close(p.writeEnd);
  p.readEnd = p.writeEnd = -1;
}

void wake(const WakePipe& p) {
  const int saved = errno;
  if (p.writeEnd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(p.writeEnd, &byte, 1);
  }
  errno = saved;
}

}  // namespace platform
