// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal presenter in a real terminal: the probe program runs in a
// private tmux server; the pane's text and colours are read back with
// capture-pane, keys are sent with send-keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

using test_support::Cell;
using test_support::haveTmux;
using test_support::textOf;

std::vector<std::vector<Cell>> parseCapture(const std::string& text) { return test_support::cellsOf(text); }

struct TmuxProbe {
  std::optional<test_support::TmuxSession> session;

  void start(int cols, int rows, const std::string& term = "xterm-256color", const std::string& redirect = "",
             const std::string& escDelayMs = "") {
    // After the probe ends the pane shows its exit status and the tty modes.
    const std::string script = "'" + std::string(PROBE_PATH) + "'" + redirect +
                               "; echo probe-exit=$?; stty -a | tr ' ;' '\\n\\n' | "
                               "grep -E '^-?(icanon|echo)$' | tr '\\n' ' '; echo; sleep 60";
    session.emplace(script,
                    test_support::TerminalOptions{.columns = cols,
                                                  .rows = rows,
                                                  .term = term,
                                                  .env = {{"SDL_AUDIODRIVER", "dummy"}, {"ESCDELAY", escDelayMs}},
                                                  .folder = {},
                                                  .wait = std::chrono::seconds(15)});
  }
  std::string tmux(const std::string& args) const { return session->tmux(args); }
  std::string capture(bool colours) const { return colours ? session->screenWithColours() : session->screen(); }

  bool waitFor(const std::function<bool(const std::string&)>& ok) const {
    return session->waitFor([&] { return ok(capture(false)); });
  }
  bool waitForText(const std::string& s) const { return session->waitForText(s); }
};

struct ColourCheck {
  const char* what;
  int row, col;
  char32_t ch;
  int fg, bg;
  bool blink;
};

TEST(TerminalPresenter, DrawsTextColoursAndGlyphsThenRestoresTheTerminal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start(80, 25);
  ASSERT_TRUE(t.waitForText("SELECT ONE")) << t.capture(false);

  const auto rows = parseCapture(t.capture(true));
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(textOf(rows[2], 20, 30), U"  SELECT ONE of the FOLLOWING ");
  EXPECT_EQ(textOf(rows[6], 20, 32), U"<P> Prediction for ONE satellite");
  EXPECT_EQ(textOf(rows[20], 20, 9), U"ENTER \u25C4\u2500\u2518");
  EXPECT_EQ(textOf(rows[22], 5, 13), U"PROBE FOOTER ");
  // xterm indices of the CGA colours: yellow 227, blue 19, light green 83,
  // red 124, green 34.
  const ColourCheck checks[] = {
      {"heading 10 on 4", 3, 22, U'S', 83, 124, false},
      {"text 14 on 1", 7, 20, U'<', 227, 19, false},
      {"prompt 10 on 4", 19, 21, U'S', 83, 124, false},
      {"marker 30 on 4", 19, 48, U'\u2591', 227, 124, true},
      {"marker 30 on 4", 19, 49, U'\u2591', 227, 124, true},
      {"footer 1 on 2", 23, 5, U'P', 19, 34, false},
      {"footer on row 25", 25, 11, U'F', 19, 34, false},
      {"blank cell at the end of the heading", 3, 49, U' ', 83, 124, false},
  };
  for (const ColourCheck& c : checks) {
    ASSERT_GE(rows[c.row - 1].size(), static_cast<std::size_t>(c.col)) << c.what;
    const Cell& cell = rows[c.row - 1][c.col - 1];
    EXPECT_EQ(cell.ch, c.ch) << c.what;
    EXPECT_EQ(cell.fg, c.fg) << c.what;
    EXPECT_EQ(cell.bg, c.bg) << c.what;
    EXPECT_EQ(cell.blink, c.blink) << c.what;
  }

  EXPECT_EQ(t.tmux("display -p -t main '#{cursor_flag}'"), "0\n") << "the probe hides the cursor";

  t.tmux("send-keys -t main F1");
  EXPECT_TRUE(t.waitForText("KEY 0 59")) << t.capture(false);
  t.tmux("send-keys -t main Up");
  EXPECT_TRUE(t.waitForText("KEY 0 72")) << t.capture(false);
  t.tmux("send-keys -t main Enter");
  EXPECT_TRUE(t.waitForText("KEY 13 0")) << t.capture(false);

  t.tmux("send-keys -t main Escape");
  ASSERT_TRUE(t.waitForText("echo")) << t.capture(false);
  const std::string after = t.capture(false);
  EXPECT_NE(after.find("probe ended"), std::string::npos) << after;
  EXPECT_NE(after.find("probe-exit=0"), std::string::npos) << after;
  // Canonical input and echo are back on, the alternate screen is left and
  // the cursor shows again.
  EXPECT_NE(after.find("\nicanon echo"), std::string::npos) << after;
  EXPECT_EQ(after.find("-icanon"), std::string::npos) << after;
  EXPECT_EQ(after.find("-echo"), std::string::npos) << after;
  EXPECT_EQ(after.find("SELECT ONE"), std::string::npos) << after;
  EXPECT_EQ(t.tmux("display -p -t main '#{alternate_on} #{cursor_flag}'"), "0 1\n");
}

struct EndCase {
  const char* what;
  const char* key;  // sent with send-keys, or nullptr
  int signal;       // sent to the probe, or 0
  const char* exitText;
};

// However the program ends, the terminal is handed back in order.
TEST(TerminalPresenter, TerminalIsRestoredOnEveryWayOut) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  const EndCase cases[] = {
      {"Esc", "Escape", 0, "probe-exit=0"},
      {"uncaught exception (abort)", "x", 0, "probe-exit=134"},
      {"SIGTERM", nullptr, SIGTERM, "probe-exit=143"},
      {"SIGHUP", nullptr, SIGHUP, "probe-exit=129"},
      {"SIGINT", nullptr, SIGINT, "probe-exit=130"},
      {"SIGQUIT", nullptr, SIGQUIT, "probe-exit=131"},
      {"SIGUSR2", nullptr, SIGUSR2, "probe-exit=140"},
      {"SIGPIPE", nullptr, SIGPIPE, "probe-exit=141"},
      {"SIGALRM", nullptr, SIGALRM, "probe-exit=142"},
      {"SIGXCPU", nullptr, SIGXCPU, "probe-exit=152"},
      {"SIGVTALRM", nullptr, SIGVTALRM, "probe-exit=154"},
      {"SIGPROF", nullptr, SIGPROF, "probe-exit=155"},
      {"a real-time signal", nullptr, SIGRTMIN + 2, nullptr},
  };
  for (const EndCase& c : cases) {
    TmuxProbe t;
    t.start(80, 25);
    ASSERT_TRUE(t.waitForText("SELECT ONE")) << c.what << "\n" << t.capture(false);
    const std::string screen = t.capture(false);
    const std::size_t at = screen.find("PID ");
    ASSERT_NE(at, std::string::npos) << c.what;
    const pid_t pid = static_cast<pid_t>(std::stol(screen.substr(at + 4)));
    if (c.key != nullptr) t.tmux(std::string("send-keys -t main ") + c.key);
    if (c.signal != 0) {
      ASSERT_EQ(kill(pid, c.signal), 0) << c.what;
    }
    ASSERT_TRUE(t.waitForText("probe-exit=")) << c.what << "\n" << t.capture(false);
    ASSERT_TRUE(t.waitForText("echo")) << c.what << "\n" << t.capture(false);
    const std::string after = t.capture(false);
    const std::string exitText = c.exitText != nullptr ? c.exitText : "probe-exit=" + std::to_string(128 + c.signal);
    EXPECT_NE(after.find(exitText), std::string::npos) << c.what << "\n" << after;
    EXPECT_NE(after.find("\nicanon echo"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(after.find("SELECT ONE"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(t.tmux("display -p -t main '#{alternate_on} #{cursor_flag}'"), "0 1\n") << c.what;
  }
}

struct EightColourCase {
  const char* term;
  int lightFg;     // the PC's yellow (14) as the terminal shows it
  bool lightBold;  // drawn bold besides
};

// xterm's 8-colour description: the light colours come as SGR 90-97, which
// xterm and its kin show bright (bold alone is not brightened by many). A
// terminal not known to take them gets bold, as before.
TEST(TerminalPresenter, EightColourTerminalsShowLightColoursBrightOrBold) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  const EightColourCase cases[] = {{"xterm", 11, false}, {"screen", 11, false}, {"ansi", 3, true}};
  for (const EightColourCase& c : cases) {
    TmuxProbe t;
    t.start(80, 25, c.term);
    ASSERT_TRUE(t.waitForText("SELECT ONE")) << c.term << "\n" << t.capture(false);
    const auto rows = parseCapture(t.capture(true));
    ASSERT_GE(rows.size(), 25u);
    // ANSI colours: yellow 3 (11 bright), blue 4, red 1, green 2.
    const Cell& text = rows[6][19];
    EXPECT_EQ(text.fg, c.lightFg) << c.term;
    EXPECT_EQ(text.bg, 4) << c.term;
    EXPECT_EQ(text.bold, c.lightBold) << c.term;
    const Cell& footer = rows[22][4];
    EXPECT_EQ(footer.fg, 4) << c.term;
    EXPECT_EQ(footer.bg, 2) << c.term;
    EXPECT_FALSE(footer.bold) << c.term;
    const Cell& marker = rows[18][47];
    EXPECT_EQ(marker.ch, U'\u2591') << c.term;
    EXPECT_EQ(marker.bg, 1) << c.term;
    EXPECT_TRUE(marker.blink) << c.term;
    t.tmux("send-keys -t main Escape");
    EXPECT_TRUE(t.waitForText("probe-exit=0")) << c.term << "\n" << t.capture(false);
  }
}

struct UnusableCase {
  const char* what;
  const char* term;
  const char* redirect;
  const char* says;
};

// Nothing is drawn: one line says why, and the status is 2.
TEST(TerminalPresenter, UnusableTerminalEndsWithOneLineAndStatus2) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  const UnusableCase cases[] = {
      {"standard input from a file", "xterm-256color", " < /dev/null", "standard input is not a terminal"},
      {"standard input closed", "xterm-256color", " <&-", "standard input is not a terminal"},
      {"standard input from a pipe", "xterm-256color", " < /dev/zero", "standard input is not a terminal"},
      {"a terminal that cannot place the cursor", "dumb", "", "TERM=dumb cannot place the cursor"},
      {"an unknown terminal", "no-such-terminal", "", "TERM=no-such-terminal is not known"},
  };
  for (const UnusableCase& c : cases) {
    TmuxProbe t;
    t.start(80, 25, c.term, c.redirect);
    ASSERT_TRUE(t.waitForText("probe-exit=")) << c.what << "\n" << t.capture(false);
    const std::string after = t.capture(false);
    EXPECT_NE(after.find("probe-exit=2"), std::string::npos) << c.what << "\n" << after;
    EXPECT_NE(after.find(c.says), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(after.find("SELECT ONE"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(t.tmux("display -p -t main '#{alternate_on}'"), "0\n") << c.what;
  }
}

// Below 80 x 25 one centred line asks for room; keys still arrive and the
// program goes on; once the terminal is large enough the whole screen is
// drawn again from the text model.
TEST(TerminalPresenter, SmallTerminalAsksForRoomAndAResizeRedrawsWhole) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start(80, 24);
  ASSERT_TRUE(t.waitForText("at least 80 x 25")) << t.capture(false);
  std::string small = t.capture(false);
  EXPECT_EQ(small.find("SELECT ONE"), std::string::npos) << small;
  const std::string line = "Please make this terminal at least 80 x 25 characters (it is 80 x 24)";
  const std::size_t at = small.find(line);
  ASSERT_NE(at, std::string::npos) << small;
  EXPECT_EQ(std::count(small.begin(), small.begin() + static_cast<std::ptrdiff_t>(at), '\n'), 12) << "row 13 of 24";
  EXPECT_EQ(small.substr(small.rfind('\n', at) + 1, at - small.rfind('\n', at) - 1), std::string(5, ' '))
      << "centred in 80 columns";
  t.tmux("send-keys -t main F1");  // read while the display waits
  t.tmux("resize-window -t main -x 80 -y 25");
  EXPECT_TRUE(t.waitFor([](const std::string& s) {
    return s.find("KEY 0 59") != std::string::npos && s.find("PROBE FOOTER") != std::string::npos &&
           std::count(s.begin(), s.end(), '\n') >= 24;
  })) << t.capture(false);
  const auto rows = parseCapture(t.capture(true));
  ASSERT_GE(rows.size(), 25u);
  EXPECT_EQ(textOf(rows[2], 20, 30), U"  SELECT ONE of the FOLLOWING ");
  EXPECT_EQ(textOf(rows[24], 5, 13), U"PROBE FOOTER ") << "row 25 is there";
  EXPECT_EQ(t.capture(false).find("at least 80 x 25"), std::string::npos);
  // Smaller again, and much smaller: the notice fits what there is.
  t.tmux("resize-window -t main -x 30 -y 10");
  EXPECT_TRUE(t.waitForText("At least 80 x 25 please")) << t.capture(false);
  t.tmux("send-keys -t main Escape");
  ASSERT_TRUE(t.waitForText("probe-exit=")) << t.capture(false);
  EXPECT_NE(t.capture(false).find("probe-exit=0"), std::string::npos) << t.capture(false);
}

struct BytesCase {
  const char* what;
  std::vector<std::string> chunks;  // hex bytes for send-keys -H, sent 60 ms apart
  const char* shows;
};

// Bytes as a terminal sends them, whole and split across reads, whatever
// TERM says. The delay is set long here (ESCDELAY, which the program
// honours) so that a busy test machine cannot stretch the 60 ms gaps past
// it; the delay itself is tested on the decoder with exact times.
TEST(TerminalPresenter, EscapeSequencesAreReadWholeEvenWhenTheyArriveLate) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  const BytesCase cases[] = {
      {"PuTTY's F1", {"1b 5b 31 31 7e"}, "KEY 0 59"},
      {"F9 as a VT100 sends it, byte by byte", {"1b", "5b", "32", "30", "7e"}, "KEY 0 67"},
      {"Up, its ESC 60 ms ahead", {"1b", "5b 41"}, "KEY 0 72"},
      {"Alt+P", {"1b 70"}, "KEY 0 25"},
      {"an unknown sequence", {"1b 5b 39 39 7a"}, "KEY 0 255"},
  };
  for (const BytesCase& c : cases) {
    TmuxProbe t;
    t.start(80, 25, "vt100", "", "2000");
    ASSERT_TRUE(t.waitForText("SELECT ONE")) << c.what << "\n" << t.capture(false);
    // One tmux command list, so the server itself keeps the 60 ms gaps.
    std::string commands;
    for (const std::string& chunk : c.chunks) {
      if (!commands.empty()) commands += " \\; run-shell 'sleep 0.06' \\; ";
      commands += "send-keys -t main -H " + chunk;
    }
    t.tmux(commands);
    EXPECT_TRUE(t.waitForText(c.shows)) << c.what << "\n" << t.capture(false);
    const std::string screen = t.capture(false);
    EXPECT_EQ(screen.find("probe-exit="), std::string::npos) << c.what << ": the program still runs\n" << screen;
  }
}

}  // namespace
