// The terminal presenter: copies the text screen (in graphics mode its
// characters and pixels) out through ncursesw,
// turns terminal input into PC keys, sounds tones through SDL2 audio.
//
// The terminal is one per process, so its session lives in one static
// record here; the emulated PC itself stays an ordinary value.
#include "platform/terminal/terminal.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/cp437.h"
#include "platform/picture.h"
#include "platform/snapshot.h"
#include "platform/terminal/audio.h"
#include "platform/terminal/keydecode.h"
#include "platform/terminal/palette.h"

namespace platform {
namespace {

constexpr int kEscDelayMs = 25;       // a bare Esc is taken after this long
constexpr std::int64_t kPollPresentMs = 40;  // a polling program is shown this often
constexpr int kFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGSEGV, SIGABRT, SIGFPE};

struct TerminalSession {
  bool active = false;
  SCREEN* screen = nullptr;
  ColourDepth depth = ColourDepth::None;
  int wakeRead = -1, wakeWrite = -1;  // SIGWINCH writes a byte here
  Audio audio;
  Pc* pc = nullptr;
  std::int64_t lastPresentMs = 0;
  std::shared_ptr<const Font8x16> face;  // for snapshots, read at the first one
  struct sigaction savedFatal[std::size(kFatalSignals)] = {};
  struct sigaction savedWinch = {};
};

TerminalSession session;

std::int64_t steadyMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::int64_t utcMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Only the character type follows the environment: numbers keep the C
// locale's decimal point everywhere in the programs.
void useUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

ColourDepth chooseDepth() {
  if (!has_colors() || start_color() == ERR) return ColourDepth::None;
  if (COLORS >= 256 && COLOR_PAIRS > 128) return ColourDepth::Full256;
  if (COLORS >= 16 && COLOR_PAIRS > 128) return ColourDepth::Sixteen;
  if (COLORS >= 8 && COLOR_PAIRS >= 64) return ColourDepth::Eight;
  return ColourDepth::None;
}

void setUpColours(ColourDepth depth) {
  if (depth == ColourDepth::Full256 && can_change_color()) {
    // The chosen indices are the nearest xterm colours; where the terminal
    // lets us, they are set to the exact CGA values.
    for (int pc = 0; pc < 16; ++pc) {
      const Rgb c = kPcPalette[static_cast<std::size_t>(pc)];
      init_color(terminalColourOf(pc, depth), curseLevelOf(c.r), curseLevelOf(c.g), curseLevelOf(c.b));
    }
  }
  if (depth == ColourDepth::Eight) assume_default_colors(COLOR_BLACK, COLOR_BLACK);  // pair 0
  for (int pair = 1; pair <= pairsNeeded(depth); ++pair) {
    const PairColours p = coloursOfPair(pair, depth);
    init_pair(static_cast<short>(pair), p.foreground, p.background);
  }
}

void drawGlyph(int row, int col, char32_t character, std::uint8_t attribute) {
  wchar_t glyph[2] = {static_cast<wchar_t>(character), 0};
  if (wcwidth(glyph[0]) != 1) glyph[0] = L'?';
  const CellStyle style = styleOf(attribute, session.depth);
  attr_t attrs = A_NORMAL;
  if (style.bold) attrs |= A_BOLD;
  if (style.blink) attrs |= A_BLINK;
  cchar_t cell;
  setcchar(&cell, glyph, attrs, style.pair, nullptr);
  mvadd_wch(row, col, &cell);  // the bottom-right cell answers ERR but is drawn
}

void drawCell(int row, int col, std::uint8_t code, std::uint8_t attribute) {
  drawGlyph(row, col, cp437ToUnicode(code), attribute);
}

// In graphics mode every cell is drawn in the screen's foreground on black:
// a cell that holds a character as that character, any other as one
// braille character of its 8 x 8 pixels (a blank when they are all off).
void drawGraphicsCell(const TextScreen& s, int row, int col) {
  const std::uint8_t attribute = makeAttribute(foregroundColor(s.graphics), 0);
  if (cellShowsText(s, row, col)) {
    drawCell(row - 1, col - 1, charAt(s, row, col), attribute);
    return;
  }
  const char32_t braille = brailleForCell(cellPixels(s.graphics, row, col));
  drawGlyph(row - 1, col - 1, braille == 0x2800 ? U' ' : braille, attribute);
}

void presentNow(const Pc& pc) {
  if (!session.active) return;
  const TextScreen& s = pc.screen;
  const int rows = std::min(LINES, kTextRows), cols = std::min(COLS, kTextCols);
  for (int row = 1; row <= rows; ++row)
    for (int col = 1; col <= cols; ++col) {
      if (inGraphicsMode(s))
        drawGraphicsCell(s, row, col);
      else
        drawCell(row - 1, col - 1, charAt(s, row, col), attributeAt(s, row, col));
    }
  const bool cursorShown = s.cursorVisible && s.cursorRow <= rows && s.cursorCol <= cols;
  if (cursorShown) {
    move(s.cursorRow - 1, s.cursorCol - 1);
    // A cursor that starts high in the cell is the block cursor.
    curs_set(s.cursorStartLine <= 3 ? 2 : 1);
  } else {
    curs_set(0);
  }
  refresh();
  session.lastPresentMs = steadyMs();
}

void repaintAfterResize() {
  struct winsize ws{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    resize_term(ws.ws_row, ws.ws_col);
  clear();
  if (session.pc != nullptr) presentNow(*session.pc);
}

// The picture a window would show now, into the data folder; the screen
// stays as it is.
void takeSnapshot(const Pc& pc) {
  if (session.face == nullptr) session.face = loadCp437Font8x16();
  saveSnapshot(rasterise(pc.screen, session.face.get(), blinkPhaseAt(steadyMs())), pc.files.workDir, utcMs());
}

// F12 takes a snapshot before any key decoding (and Print Screen where a
// terminal sends it, which most keep for themselves).
bool isSnapshotKey(wint_t value, bool isKeyCode) { return isKeyCode && value == KEY_F(12); }

// Everything ncurses has ready, without waiting; answers how many keys.
int drainInput(Pc& pc) {
  int keys = 0;
  wint_t value = 0;
  for (int r = wget_wch(stdscr, &value); r != ERR; r = wget_wch(stdscr, &value)) {
    const bool isKeyCode = r == KEY_CODE_YES;
    if (isKeyCode && value == KEY_RESIZE) {
      repaintAfterResize();
      continue;
    }
    if (isSnapshotKey(value, isKeyCode)) {
      takeSnapshot(pc);
      continue;
    }
    const std::optional<Key> key = decodeTerminalKey(static_cast<int>(value), isKeyCode);
    if (!key) continue;
    if (!deliverKey(pc.keyboard, *key)) ::beep();  // the type-ahead buffer is full
    ++keys;
  }
  return keys;
}

void drainWakePipe() {
  char buf[64];
  while (read(session.wakeRead, buf, sizeof buf) > 0) {
  }
}

void waitInputNow(Pc& pc, std::int64_t timeoutMs) {
  if (!session.active) return;
  session.pc = &pc;
  if (takeSnapshotRequest()) takeSnapshot(pc);
  if (drainInput(pc) > 0) return;
  if (timeoutMs == 0) {
    if (steadyMs() - session.lastPresentMs >= kPollPresentMs) presentNow(pc);
    return;
  }
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session.wakeRead, POLLIN, 0}};
  const int wait = timeoutMs < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(timeoutMs, 1 << 30));
  const int ready = poll(fds, 2, wait);
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    drainWakePipe();
    repaintAfterResize();
  }
  // Input that is "ready" with no byte to read is an end of input (a
  // closed terminal, or a file or pipe at its end): no key can come any
  // more, and waiting on would only spin.
  if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL))) {
    int available = 0;
    if (ioctl(STDIN_FILENO, FIONREAD, &available) != 0 || available == 0)
      throw std::runtime_error("the terminal's input has ended");
  }
  // Also after EINTR (SIGUSR1 among them): whatever is there is taken, and
  // the caller's loop decides whether to wait again.
  if (takeSnapshotRequest()) takeSnapshot(pc);
  drainInput(pc);
}

void soundNow(const Tone& tone) {
  queueTone(session.audio, tone);
  if (tone.standardBeep && session.active) ::beep();
}

void onWinch(int) {
  const int saved = errno;
  if (session.wakeWrite >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(session.wakeWrite, &byte, 1);
  }
  errno = saved;
}

void onFatalSignal(int sig) {
  if (session.active) {
    session.active = false;
    endwin();
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

void installSignalHandlers() {
  struct sigaction sa{};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onFatalSignal;
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &sa, &session.savedFatal[i]);
  struct sigaction winch{};
  sigemptyset(&winch.sa_mask);
  winch.sa_handler = onWinch;
  winch.sa_flags = SA_RESTART;
  sigaction(SIGWINCH, &winch, &session.savedWinch);
}

void restoreSignalHandlers() {
  for (std::size_t i = 0; i < std::size(kFatalSignals); ++i) sigaction(kFatalSignals[i], &session.savedFatal[i], nullptr);
  sigaction(SIGWINCH, &session.savedWinch, nullptr);
}

bool makeWakePipe() {
  int fds[2];
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) return false;
  session.wakeRead = fds[0];
  session.wakeWrite = fds[1];
  return true;
}

void closeWakePipe() {
  if (session.wakeRead >= 0) close(session.wakeRead);
  if (session.wakeWrite >= 0) close(session.wakeWrite);
  session.wakeRead = session.wakeWrite = -1;
}

// Gives the terminal back. At exit the program's Pc may already be gone,
// so only an orderly stop detaches the host from it.
void restoreTerminal(bool detachPc) {
  if (!session.active) return;
  session.active = false;
  restoreSignalHandlers();
  restoreSnapshotSignal();
  closeWakePipe();
  closeAudio(session.audio);
  endwin();
  if (session.screen != nullptr) {
    delscreen(session.screen);
    session.screen = nullptr;
  }
  if (detachPc && session.pc != nullptr) session.pc->host = Host{};
  session.pc = nullptr;
}

void stopAtExit() { restoreTerminal(false); }

}  // namespace

void startTerminal(Pc& pc) {
  if (session.active) return;
  useUtf8Characters();
  // Audio first: a sound library's complaints about a missing device must
  // not land on the curses screen.
  openAudio(session.audio);
  session.screen = newterm(nullptr, stdout, stdin);
  if (session.screen == nullptr) {
    closeAudio(session.audio);
    const char* term = std::getenv("TERM");
    throw std::runtime_error(std::string("cannot use this terminal (TERM=") + (term ? term : "") + ")");
  }
  set_term(session.screen);
  session.active = true;
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(stopAtExit);
    atExitInstalled = true;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  set_escdelay(kEscDelayMs);
  session.depth = chooseDepth();
  setUpColours(session.depth);
  makeWakePipe();
  installSignalHandlers();
  installSnapshotSignal();
  clear();

  session.pc = &pc;
  pc.host.present = [](const Pc& p) { presentNow(p); };
  pc.host.waitInput = [](Pc& p, std::int64_t timeoutMs) { waitInputNow(p, timeoutMs); };
  pc.host.monotonicMs = steadyMs;
  pc.host.utcNowMs = utcMs;
  pc.host.sound = soundNow;
  presentNow(pc);
}

void stopTerminal() { restoreTerminal(true); }

}  // namespace platform
