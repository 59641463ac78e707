// SPDX-License-Identifier: GPL-3.0-or-later
// Ctrl-C, SIGTERM and Esc for the command-line runs.
#include "platform/stop_keys.h"

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>

namespace platform {
namespace {

volatile std::sig_atomic_t signalled = 0;

void noteSignal(int) { signalled = 1; }

}  // namespace

void watchStopKeys(StopKeys& k) {
  signalled = 0;
  struct sigaction a {};
  a.sa_handler = noteSignal;
  sigemptyset(&a.sa_mask);
  a.sa_flags = 0;  // no SA_RESTART: a wait in poll() ends at once
  sigaction(SIGINT, &a, nullptr);
  sigaction(SIGTERM, &a, nullptr);
  k.terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &k.saved) == 0;
  if (!k.terminal) return;
  termios raw = k.saved;
  raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));  // ISIG stays: Ctrl-C is still SIGINT
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
}

bool stopRequested(StopKeys& k) {
  if (signalled) k.stopped = true;
  while (k.terminal && !k.stopped) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    if (::poll(&p, 1, 0) <= 0) break;
    char bytes[16];
    const ssize_t n = ::read(STDIN_FILENO, bytes, sizeof bytes);
    if (n == 0) k.terminal = false;  // the terminal hung up: nothing more to read, and no wait wakes on it
    if (n <= 0) break;
    if (n == 1 && bytes[0] == 27) k.stopped = true;
  }
  return k.stopped;
}

int stopKeysFd(const StopKeys& k) { return k.terminal ? STDIN_FILENO : -1; }

void waitForStopKey(const StopKeys& k, int timeoutMs) {
  pollfd p{stopKeysFd(k), POLLIN, 0};
  ::poll(&p, p.fd >= 0 ? 1 : 0, timeoutMs);  // a signal ends it early (EINTR)
}

void releaseStopKeys(StopKeys& k) {
  if (k.terminal) ::tcsetattr(STDIN_FILENO, TCSANOW, &k.saved);
  k.terminal = false;
  struct sigaction a {};
  a.sa_handler = SIG_DFL;
  sigemptyset(&a.sa_mask);
  sigaction(SIGINT, &a, nullptr);
  sigaction(SIGTERM, &a, nullptr);
}

}  // namespace platform
