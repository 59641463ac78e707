// SPDX-License-Identifier: GPL-3.0-or-later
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
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/picture.h"
#include "platform/snapshot.h"
#include "platform/audio/audio.h"
#include "platform/terminal/keydecode.h"
#include "platform/terminal/session_signals.h"
#include "platform/terminal/palette.h"
#include "platform/terminal/terminfo.h"
#include "platform/terminal/window_size.h"

namespace platform {
namespace {

constexpr std::int64_t kPollPresentMs = 40;  // a polling program is shown this often
constexpr int kNeededRows = kTextRows, kNeededCols = kTextCols;
constexpr std::size_t kReadChunk = 4096;  // bytes taken from the terminal at a time
// How long a terminal asked for the PC's screen may take to follow (xterm
// under X takes a few ms), and how often its size is looked at meanwhile.
constexpr std::int64_t kResizeWaitMs = 500;
constexpr auto kResizeLook = std::chrono::milliseconds(10);
struct TerminalSession {
  bool active = false;
  SCREEN* screen = nullptr;
  ColourDepth depth = ColourDepth::None;
  WakePipe wakePipe;  // SIGWINCH writes a byte here
  SavedSignals signals;
  Audio audio;
  Pc* pc = nullptr;
  std::shared_ptr<const Font8x16> face;  // for snapshots, read at the first one
  KeyDecoder keys;
  std::int64_t lastPresentMs = 0;
  bool tooSmall = false;    // the last present showed the size notice instead of the screen
  TerminalSize sizeBefore;  // the terminal's size before it was asked for the PC's
  std::string giveBack;     // the request that gives it back; empty when nothing was asked
};

TerminalSession session;

// Only the character type follows the environment: numbers keep the C
// locale's decimal point everywhere in the programs.
void useUtf8Characters() {
  std::setlocale(LC_CTYPE, "");
  const char* codeset = nl_langinfo(CODESET);
  if (codeset == nullptr || std::strcmp(codeset, "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
}

// --- what the terminal can do, before anything is drawn ----------------------

std::string termName() {
  const char* term = std::getenv("TERM");
  return term != nullptr ? term : "";
}

using Description = TerminalDescription;

void checkUsable(const std::string& term, const Description& d) {
  if (!isatty(STDIN_FILENO))
    throw TerminalUnusable("standard input is not a terminal: the program reads its keys from a terminal");
  if (!isatty(STDOUT_FILENO))
    throw TerminalUnusable("standard output is not a terminal: the program shows its screens in a terminal");
  if (term.empty()) throw TerminalUnusable("TERM is not set: the kind of terminal is not known");
  if (!d.found) throw TerminalUnusable("the terminal type TERM=" + term + " is not known here");
  if (!d.addressesCursor)
    throw TerminalUnusable("the terminal TERM=" + term + " cannot place the cursor; the screens need one that can");
}

// An 8-colour description of a terminal family whose terminals accept the
// bright foregrounds (SGR 90-97): its 256-colour sibling describes the same
// terminal with colours 8-15 sent as 90-97, so only that sibling is opened
// and only its 16 first colours are used.
// Mend: on DOS the light colours were the PC's own; here an 8-colour xterm, screen or tmux gets
// them as SGR 90-97 rather than bold (docs/fidelity.md, Light colours on 8-colour terminals).
std::string brightSiblingOf(const std::string& term, const Description& d) {
  if (d.colours != 8) return {};
  constexpr std::string_view kFamilies[] = {"xterm", "screen", "tmux"};
  for (std::string_view family : kFamilies) {
    const bool member = term == family || (term.size() > family.size() && term.compare(0, family.size(), family) == 0 &&
                                           (term[family.size()] == '-' || term[family.size()] == '.'));
    if (!member) continue;
    const std::string sibling = std::string(family) + "-256color";
    return describeTerminal(sibling).found ? sibling : std::string();
  }
  return {};
}

ColourDepth chooseDepth(bool brightSibling) {
  if (!has_colors() || start_color() == ERR) return ColourDepth::None;
  if (brightSibling) return ColourDepth::Sixteen;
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

// --- drawing -----------------------------------------------------------------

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

// A terminal smaller than the PC's screen shows only one centred line that
// asks for more room: a cut screen would hide rows (the third footer line,
// tracking's key line) without a word. The program goes on meanwhile.
void drawSizeNotice() {
  const std::string wanted = std::to_string(kNeededCols) + " x " + std::to_string(kNeededRows);
  std::string notice = "Please make this terminal at least " + wanted + " characters (it is " + std::to_string(COLS) +
                       " x " + std::to_string(LINES) + ")";
  if (static_cast<int>(notice.size()) > COLS) notice = "At least " + wanted + " please";
  if (static_cast<int>(notice.size()) > COLS) notice = wanted;
  if (static_cast<int>(notice.size()) > COLS) notice.resize(static_cast<std::size_t>(std::max(COLS, 0)));
  const std::uint8_t attribute = makeAttribute(cga::kYellow, cga::kBlue);  // the ordinary text colour
  erase();
  const int row = std::max(LINES / 2, 0), col = std::max((COLS - static_cast<int>(notice.size())) / 2, 0);
  for (std::size_t i = 0; i < notice.size(); ++i)
    drawCell(row, col + static_cast<int>(i), static_cast<std::uint8_t>(notice[i]), attribute);
  curs_set(0);
}

bool terminalTooSmall() { return LINES < kNeededRows || COLS < kNeededCols; }

// --- the terminal's size -----------------------------------------------------

std::optional<TerminalSize> sizeNow() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) != 0 || ws.ws_row == 0 || ws.ws_col == 0) return std::nullopt;
  return TerminalSize{ws.ws_row, ws.ws_col};
}

// Straight to the terminal, past curses; safe in a signal handler.
void writeToTerminal(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Mend: on DOS the program set the 80 x 25 text mode itself; here a smaller
// terminal is first asked to become 80 x 25 (CSI 8 ; 25 ; 80 t), and only
// where it does not follow does the size notice show (docs/fidelity.md, Small terminals).
// Waits until the size changes, for a bounded time, so that curses starts
// at the new size and no notice flashes up first.
void askForThePcScreen() {
  const std::optional<TerminalSize> now = sizeNow();
  if (!now) return;
  const TerminalSize wanted = sizeToAskFor(*now, {kNeededRows, kNeededCols});
  if (wanted == *now) return;
  session.sizeBefore = *now;
  session.giveBack = windowSizeRequest(*now);
  writeToTerminal(windowSizeRequest(wanted));
  const std::int64_t untilMs = monotonicMs() + kResizeWaitMs;
  while (monotonicMs() < untilMs) {
    const std::optional<TerminalSize> size = sizeNow();
    if (size && !(*size == *now)) return;
    std::this_thread::sleep_for(kResizeLook);
  }
}

// The size the terminal had before it was asked for the PC's, where it
// followed the request (and now stands otherwise).
void giveTheSizeBack() {
  if (session.giveBack.empty()) return;
  const std::optional<TerminalSize> size = sizeNow();
  if (size && !(*size == session.sizeBefore)) writeToTerminal(session.giveBack);
  session.giveBack.clear();
}

void presentNow(const Pc& pc) {
  if (!session.active) return;
  if (terminalTooSmall()) {
    if (!session.tooSmall) drawSizeNotice();
    session.tooSmall = true;
    refresh();
    session.lastPresentMs = monotonicMs();
    return;
  }
  if (session.tooSmall) clear();  // the whole screen again, from the text model
  session.tooSmall = false;
  const TextScreen& s = pc.screen;
  for (int row = 1; row <= kTextRows; ++row)
    for (int col = 1; col <= kTextCols; ++col) {
      if (inGraphicsMode(s))
        drawGraphicsCell(s, row, col);
      else
        drawCell(row - 1, col - 1, charAt(s, row, col), attributeAt(s, row, col));
    }
  if (s.cursorVisible) {
    move(s.cursorRow - 1, s.cursorCol - 1);
    // A cursor that starts high in the cell is the block cursor.
    curs_set(s.cursorStartLine <= 3 ? 2 : 1);
  } else {
    curs_set(0);
  }
  refresh();
  session.lastPresentMs = monotonicMs();
}

void repaintAfterResize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) resize_term(ws.ws_row, ws.ws_col);
  clear();
  session.tooSmall = false;  // drawn anew either way
  if (session.pc != nullptr) presentNow(*session.pc);
}

// --- input -------------------------------------------------------------------

// The picture a window would show now, into the data folder; the screen
// stays as it is.
void takeSnapshot(const Pc& pc) {
  if (session.face == nullptr) session.face = loadCp437Font8x16();
  saveSnapshot(rasterise(pc.screen, session.face.get(), blinkPhaseAt(monotonicMs())), pc.files.workDir, systemUnixMs());
}

// F12 takes a snapshot and goes no further, so no screen ever sees it
// (terminals keep Print Screen for themselves). Answers the keys passed on.
std::size_t deliver(Pc& pc, const std::vector<Key>& keys) {
  std::size_t passed = 0;
  for (const Key& k : keys) {
    if (k == extendedKey(scan::kF12)) {
      takeSnapshot(pc);
      continue;
    }
    keyFromUser(pc, k);
    ++passed;
  }
  return passed;
}

// Everything the terminal has sent, without waiting; answers how many
// keys it gave. A read that finds the input at its end (a closed
// terminal, a hang-up) ends the program's wait with an error: no key can
// come any more, and waiting on would only spin.
std::size_t drainInput(Pc& pc) {
  std::size_t keys = 0;
  char buf[kReadChunk];
  while (true) {
    pollfd in{STDIN_FILENO, POLLIN, 0};
    const int ready = poll(&in, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (in.revents & POLLNVAL) throw std::runtime_error("the terminal's input has ended");
    const ssize_t n = read(STDIN_FILENO, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) throw std::runtime_error("the terminal's input has ended");
    const std::vector<Key> decoded =
        decodeBytes(session.keys, std::string_view(buf, static_cast<std::size_t>(n)), monotonicMs());
    keys += deliver(pc, decoded);
  }
  return keys + deliver(pc, decodeTimeout(session.keys, monotonicMs()));
}

void drainWakePipe() {
  char buf[64];
  while (read(session.wakePipe.readEnd, buf, sizeof buf) > 0) {
  }
}

void waitInputNow(Pc& pc, std::int64_t timeoutMs) {
  if (!session.active) return;
  session.pc = &pc;
  if (takeSnapshotRequest()) takeSnapshot(pc);
  if (drainInput(pc) > 0) return;
  if (timeoutMs == 0) {
    if (monotonicMs() - session.lastPresentMs >= kPollPresentMs) presentNow(pc);
    return;
  }
  // Bytes of an unfinished key end the wait when their delay runs out.
  std::int64_t wait = timeoutMs;
  const std::int64_t untilKeyEnds = msUntilTimeout(session.keys, monotonicMs());
  if (untilKeyEnds >= 0 && (wait < 0 || untilKeyEnds < wait)) wait = untilKeyEnds;
  pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {session.wakePipe.readEnd, POLLIN, 0}};
  const int ready = poll(fds, 2, wait < 0 ? -1 : static_cast<int>(std::min<std::int64_t>(wait, 1 << 30)));
  if (ready > 0 && (fds[1].revents & POLLIN)) {
    drainWakePipe();
    repaintAfterResize();
  }
  if (ready > 0 && (fds[0].revents & POLLNVAL)) throw std::runtime_error("the terminal's input has ended");
  // Also after EINTR (SIGUSR1 among them): whatever is there is taken, and
  // the caller's loop decides whether to wait again.
  if (takeSnapshotRequest()) takeSnapshot(pc);
  drainInput(pc);
}

// --- sound -------------------------------------------------------------------

void soundNow(const Tone& tone) { queueTone(session.audio, tone); }

void ringBell() {
  if (session.active) ::beep();  // curses flashes instead where the terminal has no bell
}

bool canSound() { return session.audio.device != 0; }

// --- signals -----------------------------------------------------------------

void onWinch(int) { wake(session.wakePipe); }

void onEndingSignal(int sig) {
  if (session.active) {
    session.active = false;
    endwin();
    writeToTerminal(session.giveBack);  // the size before the start; ignored where it never changed
  }
  // The signal's own action now ends the program, with the status a shell
  // shows for it.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Gives the terminal back. At exit the program's Pc may already be gone,
// so only an orderly stop detaches the host from it.
void restoreTerminal(bool detachPc) {
  if (!session.active) return;
  session.active = false;
  restoreSignalHandlers(session.signals);
  restoreSnapshotSignal();
  closeWakePipe(session.wakePipe);
  closeAudio(session.audio);
  endwin();
  giveTheSizeBack();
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
  const std::string term = termName();
  const Description description = describeTerminal(term);
  checkUsable(term, description);
  const std::string sibling = brightSiblingOf(term, description);
  const std::vector<int> ending = signalsEndingTheProgram();
  useUtf8Characters();
  // Audio first: a sound library's complaints about a missing device must
  // not land on the curses screen.
  openAudio(session.audio);
  askForThePcScreen();
  session.screen = newterm(sibling.empty() ? term.c_str() : sibling.c_str(), stdout, stdin);
  if (session.screen == nullptr) {
    giveTheSizeBack();
    closeAudio(session.audio);
    throw TerminalUnusable("the terminal TERM=" + term + " cannot be used");
  }
  set_term(session.screen);
  session.active = true;
  static bool atExitInstalled = false;
  if (!atExitInstalled) {
    std::atexit(stopAtExit);
    atExitInstalled = true;
  }
  // Mend: on DOS Ctrl-C was a break; here the terminal is raw and it is key code 3 (docs/fidelity.md,
  // Ctrl-C).
  raw();
  noecho();
  nonl();
  // Keys are decoded here, not by curses: it never reads the input, and
  // never holds a screen update back for input that is waiting.
  keypad(stdscr, FALSE);
  typeahead(-1);
  session.keys = KeyDecoder{};
  session.keys.escDelayMs = escDelayFrom(std::getenv("ESCDELAY"));
  session.depth = chooseDepth(!sibling.empty());
  setUpColours(session.depth);
  openWakePipe(session.wakePipe);
  // Mend: on DOS there were no signals; here every one that ends the program gives the terminal
  // back first (docs/fidelity.md, Signals).
  installSignalHandlers(session.signals, ending, onEndingSignal, onWinch);
  installSnapshotSignal();
  clear();
  session.tooSmall = false;

  session.pc = &pc;
  pc.host.present = [](const Pc& p) { presentNow(p); };
  pc.host.waitInput = [](Pc& p, std::int64_t timeoutMs) { waitInputNow(p, timeoutMs); };
  pc.host.monotonicMs = monotonicMs;
  pc.host.utcNowMs = systemUnixMs;
  pc.host.sound = soundNow;
  pc.host.bell = ringBell;
  pc.host.canSound = canSound;
  presentNow(pc);
}

void stopTerminal() { restoreTerminal(true); }

}  // namespace platform
