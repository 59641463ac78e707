// SPDX-License-Identifier: GPL-3.0-or-later
// The full-terminal presenter through ncursesw. The terminal is one per
// process, so its session is one static record here, as in terminal.cpp.
#include "platform/terminal/full_screen.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/keydecode.h"
#include "platform/terminal/session_signals.h"
#include "platform/terminal/terminfo.h"

namespace platform {
namespace {

// Runs a full-terminal view on ncurses: it takes the terminal over, draws frames, and waits for
// keys or a new size. All of it works on one static session, and startFullScreen must come first,
// since drawing and waiting do nothing while the session is inactive. A size signal only writes to
// the wake pipe; waitFullScreen polls that pipe together with standard input, then resizes curses
// and decodes the keys in ordinary code. restore undoes the setup, whether called by
// stopFullScreen or at exit.
constexpr std::size_t kReadChunk = 4096;

struct FullScreenSession {
  bool active = false;
  SCREEN* screen = nullptr;
  bool colours = false;
  WakePipe wakePipe;  // SIGWINCH writes a byte here
  KeyDecoder keys;
  SavedSignals signals;
};

FullScreenSession session;

// A steady clock, so a change of the system time cannot stretch or cut the delay that ends a lone
// Esc.
std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void checkUsable(const std::string& term) {
  if (!isatty(STDIN_FILENO)) throw TerminalUnusable("standard input is not a terminal: --watch reads its keys there");
  if (!isatty(STDOUT_FILENO)) throw TerminalUnusable("standard output is not a terminal: --watch shows its view there");
  if (term.empty()) throw TerminalUnusable("TERM is not set: the kind of terminal is not known");
  const TerminalDescription d = describeTerminal(term);
  if (!d.found) throw TerminalUnusable("the terminal type TERM=" + term + " is not known here");
  if (!d.addressesCursor) throw TerminalUnusable("the terminal TERM=" + term + " cannot place the cursor");
}

// The colour of each ink (-1 the terminal's own), its pair numbered 1 + ink.
struct InkLook {
  short colour;
  attr_t attrs;
};
InkLook lookOf(Ink ink) {
  switch (ink) {
    case Ink::Heading: return {-1, A_BOLD};
    case Ink::Up: return {COLOR_GREEN, A_BOLD};
    case Ink::Track: return {COLOR_GREEN, A_NORMAL};
    case Ink::Ring: return {COLOR_CYAN, A_NORMAL};
    case Ink::Mark: return {COLOR_RED, A_BOLD};
    case Ink::Satellite: return {COLOR_YELLOW, A_BOLD};
    case Ink::Dim: return {COLOR_BLUE, A_NORMAL};
    case Ink::Alert: return {COLOR_YELLOW, A_BOLD};
    case Ink::Selected: return {-1, A_REVERSE};
    default: return {-1, A_NORMAL};
  }
}
// Counts on Selected being the last Ink; an ink added after it would get no colour pair.
constexpr int kInks = static_cast<int>(Ink::Selected) + 1;

void setUpColours() {
  // Pair 0 is reserved by curses, so ten inks need pairs 1 to 10, that is COLOR_PAIRS of at least
  // 11.
  session.colours = has_colors() && start_color() != ERR && COLOR_PAIRS > kInks;
  if (!session.colours) return;
  // Makes -1 a valid colour for init_pair, meaning the terminal's own.
  use_default_colors();
  for (int i = 0; i < kInks; ++i) init_pair(static_cast<short>(1 + i), lookOf(static_cast<Ink>(i)).colour, -1);
}

void onWinch(int) { wake(session.wakePipe); }

void onEndingSignal(int sig) {
  if (session.active) {
    session.active = false;
    endwin();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

// Clearing active first makes a second call, such as the one at exit after stopFullScreen, do
// nothing. The signal handlers go back before the pipe closes, so onWinch cannot write to a closed
// pipe.
void restore() {
  if (!session.active) return;
  session.active = false;
  restoreSignalHandlers(session.signals);
  closeWakePipe(session.wakePipe);
  endwin();
  if (session.screen != nullptr) delscreen(session.screen);
  session.screen = nullptr;
}

void takeNewSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
  // Forces the next refresh to repaint the whole screen, as a resize may have disturbed what
  // curses believes is shown.
  clear();
}

// Reads until nothing is left, so several size signals count as one. This relies on the read end
// being non-blocking; otherwise the last read would hang.
bool drainWakePipe() {
  char buf[64];
  bool woke = false;
  while (read(session.wakePipe.readEnd, buf, sizeof buf) > 0) woke = true;
  return woke;
}

void readKeys(FullScreenInput& in) {
  char buf[kReadChunk];
  for (;;) {
    pollfd p{STDIN_FILENO, POLLIN, 0};
    // Looks before each read, so read() is not left waiting once the typed bytes are used up.
    if (poll(&p, 1, 0) <= 0) break;
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) throw std::runtime_error("the terminal's input has ended");
    for (const Key& k : decodeBytes(session.keys, std::string_view(buf, static_cast<std::size_t>(n)), steadyMs()))
      in.keys.push_back(k);
  }
  // Even without new bytes, a pending Esc whose delay has run out becomes a key here.
  for (const Key& k : decodeTimeout(session.keys, steadyMs())) in.keys.push_back(k);
}

}  // namespace

void startFullScreen() {
  if (session.active) return;
  const char* termEnv = std::getenv("TERM");
  const std::string term = termEnv != nullptr ? termEnv : "";
  checkUsable(term);
  const std::vector<int> ending = signalsEndingTheProgram();
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  // Curses takes its character encoding from the locale, so UTF-8 must be in force before newterm
  // or the wide characters would not come out right.
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
  session.screen = newterm(term.c_str(), stdout, stdin);
  if (session.screen == nullptr) throw TerminalUnusable("the terminal TERM=" + term + " cannot be used");
  set_term(session.screen);
  // Set only once newterm has succeeded, so a failed start leaves nothing for restore to undo.
  session.active = true;
  static bool atExitInstalled = false;
  // Registered once per process, however often the view is started and stopped.
  if (!atExitInstalled) std::atexit(restore);
  atExitInstalled = true;
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // keys are decoded here, as in the interactive program
  // Keeps curses from breaking off a refresh because input is waiting.
  typeahead(-1);
  curs_set(0);
  session.keys = KeyDecoder{};
  session.keys.escDelayMs = escDelayFrom(std::getenv("ESCDELAY"));
  setUpColours();
  // Opened before the handlers are installed, since onWinch writes to it.
  openWakePipe(session.wakePipe);
  installSignalHandlers(session.signals, ending, onEndingSignal, onWinch);
  clear();
}

void stopFullScreen() { restore(); }

TerminalSize fullScreenSize() { return {COLS, LINES}; }

void drawFrame(const Frame& f) {
  if (!session.active) return;
  // Unlike clear(), this lets refresh() send only the cells that changed.
  erase();
  for (int row = 0; row < f.rows && row < LINES; ++row)
    for (int col = 0; col < f.cols && col < COLS; ++col) {
      const FrameCell& c = f.cells[static_cast<std::size_t>(row * f.cols + col)];
      wchar_t glyph[2] = {static_cast<wchar_t>(c.ch), 0};
      // A control, combining or double-width character would upset the columns, so each cell must
      // take exactly one.
      if (wcwidth(glyph[0]) != 1) glyph[0] = L'?';
      const InkLook look = lookOf(c.ink);
      const short pair = session.colours ? static_cast<short>(1 + static_cast<int>(c.ink)) : 0;
      attr_t attrs = look.attrs;
      if (!session.colours && (c.ink == Ink::Up || c.ink == Ink::Mark || c.ink == Ink::Satellite)) attrs |= A_BOLD;
      cchar_t cell;
      setcchar(&cell, glyph, attrs, pair, nullptr);
      mvadd_wch(row, col, &cell);  // the bottom-right cell answers ERR but is drawn
    }
  refresh();
}

void ringFullScreenBell() {
  if (session.active) ::beep();
}

FullScreenInput waitFullScreen(std::int64_t timeoutMs) {
  FullScreenInput in;
  if (!session.active) return in;
  std::int64_t wait = timeoutMs;
  const std::int64_t untilKeyEnds = msUntilTimeout(session.keys, steadyMs());
  // -1 means no key is pending. With a timeout of 1000 ms and 30 ms left for an Esc, the wait is
  // 30 ms, so the call may return before the caller's timeout.
  if (untilKeyEnds >= 0 && untilKeyEnds < wait) wait = untilKeyEnds;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session.wakePipe.readEnd, POLLIN, 0}};
  const int ready = poll(fds, 2, static_cast<int>(std::max<std::int64_t>(wait, 0)));
  // A hang-up with POLLIN still set is let through, so that the remaining bytes are read first.
  if (ready > 0 && (fds[0].revents & (POLLNVAL | POLLHUP)) && !(fds[0].revents & POLLIN))
    throw std::runtime_error("the terminal's input has ended");
  if (drainWakePipe()) {
    takeNewSize();
    in.resized = true;
  }
  readKeys(in);
  return in;
}

}  // namespace platform
