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

  void start(int cols, int rows, const std::string& term = "xterm-256color", const std::string& redirect = "") {
    // After the probe ends the pane shows its exit status and the tty modes.
    const std::string script = "'" + std::string(PROBE_PATH) + "'" + redirect +
                               "; echo probe-exit=$?; stty -a | tr ' ;' '\\n\\n' | "
                               "grep -E '^-?(icanon|echo)$' | tr '\\n' ' '; echo; sleep 60";
    session.emplace(script, test_support::TerminalOptions{.columns = cols,
                                                          .rows = rows,
                                                          .term = term,
                                                          .env = {{"SDL_AUDIODRIVER", "dummy"}},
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
    EXPECT_NE(after.find(c.exitText), std::string::npos) << c.what << "\n" << after;
    EXPECT_NE(after.find("\nicanon echo"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(after.find("SELECT ONE"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(t.tmux("display -p -t main '#{alternate_on} #{cursor_flag}'"), "0 1\n") << c.what;
  }
}

TEST(TerminalPresenter, EightColourTerminalShowsLightColoursAsBold) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start(80, 25, "xterm");
  ASSERT_TRUE(t.waitForText("SELECT ONE")) << t.capture(false);
  const auto rows = parseCapture(t.capture(true));
  ASSERT_GE(rows.size(), 25u);
  // ANSI colours: yellow 3 (bold for the PC's light yellow), blue 4, red 1.
  const Cell& text = rows[6][19];
  EXPECT_EQ(text.fg, 3);
  EXPECT_EQ(text.bg, 4);
  EXPECT_TRUE(text.bold);
  const Cell& footer = rows[22][4];
  EXPECT_EQ(footer.fg, 4);
  EXPECT_EQ(footer.bg, 2);
  EXPECT_FALSE(footer.bold);
  const Cell& marker = rows[18][47];
  EXPECT_EQ(marker.ch, U'\u2591');
  EXPECT_EQ(marker.bg, 1);
  EXPECT_TRUE(marker.blink);
  t.tmux("send-keys -t main Escape");
  EXPECT_TRUE(t.waitForText("probe-exit=0")) << t.capture(false);
}

TEST(TerminalPresenter, InputAtItsEndStopsTheProgramInsteadOfSpinning) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start(80, 25, "xterm-256color", " < /dev/null");
  ASSERT_TRUE(t.waitForText("echo")) << t.capture(false);
  const std::string after = t.capture(false);
  EXPECT_EQ(after.find("probe-exit=0"), std::string::npos) << after;
  EXPECT_NE(after.find("\nicanon echo"), std::string::npos) << after;
  EXPECT_EQ(t.tmux("display -p -t main '#{alternate_on} #{cursor_flag}'"), "0 1\n");
}

TEST(TerminalPresenter, SmallTerminalShowsWhatFitsAndAResizeRedraws) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start(40, 12);
  ASSERT_TRUE(t.waitForText("  SELECT ONE of the F")) << t.capture(false);
  const auto rows = parseCapture(t.capture(true));
  EXPECT_EQ(textOf(rows[6], 20, 21), U"<P> Prediction for ON");
  // Grown to full size, the screen is drawn again whole.
  t.tmux("resize-window -t main -x 80 -y 25");
  EXPECT_TRUE(t.waitForText("<P> Prediction for ONE satellite")) << t.capture(false);
  EXPECT_TRUE(t.waitFor([](const std::string& s) {
    return std::count(s.begin(), s.end(), '\n') >= 25 && s.find("PROBE FOOTER") != std::string::npos;
  })) << t.capture(false);
  t.tmux("send-keys -t main Escape");
  ASSERT_TRUE(t.waitForText("probe-exit=")) << t.capture(false);
  EXPECT_NE(t.capture(false).find("probe-exit=0"), std::string::npos) << t.capture(false);
}

}  // namespace
