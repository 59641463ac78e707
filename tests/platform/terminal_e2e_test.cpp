// The terminal presenter in a real terminal: the probe program runs in a
// private tmux server; the pane's text and colours are read back with
// capture-pane, keys are sent with send-keys.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string run(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf;
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  pclose(p);
  return out;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// One cell of the captured pane: the character and its SGR state.
struct Cell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // 256-colour index, -1 the default
  bool blink = false;
  bool bold = false;
};

void applySgr(const std::string& params, Cell& pen) {
  std::vector<int> p;
  std::stringstream ss(params);
  for (std::string item; std::getline(ss, item, ';');) {
    std::stringstream sub(item);  // "38:5:227" as well as "38;5;227"
    for (std::string part; std::getline(sub, part, ':');) p.push_back(part.empty() ? 0 : std::stoi(part));
  }
  if (p.empty()) p.push_back(0);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0) pen = Cell{};
    else if (v == 5) pen.blink = true;
    else if (v == 1) pen.bold = true;
    else if (v == 22) pen.bold = false;
    else if (v == 25) pen.blink = false;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      i += 2;
    } else if (v >= 30 && v <= 37) pen.fg = v - 30;
    else if (v >= 90 && v <= 97) pen.fg = v - 90 + 8;
    else if (v >= 40 && v <= 47) pen.bg = v - 40;
    else if (v == 39) pen.fg = -1;
    else if (v == 49) pen.bg = -1;
  }
}

// capture-pane -p -e output as rows of cells (UTF-8 decoded).
std::vector<std::vector<Cell>> parseCapture(const std::string& text) {
  std::vector<std::vector<Cell>> rows(1);
  Cell pen;
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < text.size() && text[i + 1] == '[') {
      const std::size_t end = text.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (text[end] == 'm') applySgr(text.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t ch = len == 1 ? c : c & (0x3F >> (len - 1));
      for (int k = 1; k < len && i + k < text.size(); ++k) ch = (ch << 6) | (text[i + k] & 0x3F);
      Cell cell = pen;
      cell.ch = ch;
      rows.back().push_back(cell);
      i += static_cast<std::size_t>(len);
    }
  }
  return rows;
}

struct TmuxProbe {
  // A server of its own for every probe: a server being killed must not
  // take the next session with it.
  static inline int serial = 0;
  std::string socket = "vellor-probe-" + std::to_string(getpid()) + "-" + std::to_string(++serial);
  std::string tmux(const std::string& args) const { return run("tmux -L " + socket + " " + args); }

  void start(int cols, int rows, const std::string& term = "xterm-256color", const std::string& redirect = "") {
    // After the probe ends the pane shows its exit status and the tty modes.
    const std::string script = "env TERM=" + term + " SDL_AUDIODRIVER=dummy '" + PROBE_PATH + "'" + redirect +
                               "; echo probe-exit=\\$?; stty -a | tr ' ;' '\\n\\n' | "
                               "grep -E '^-?(icanon|echo)$' | tr '\\n' ' '; echo; sleep 60";
    tmux("-f /dev/null new-session -d -s probe -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
         " \"" + script + "\"");
  }
  ~TmuxProbe() { tmux("kill-server"); }

  std::string capture(bool colours) const { return tmux(std::string("capture-pane -p ") + (colours ? "-e -N " : "") + "-t probe"); }

  bool waitFor(const std::function<bool(const std::string&)>& ok) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok(capture(false))) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool waitForText(const std::string& s) const {
    return waitFor([&](const std::string& t) { return t.find(s) != std::string::npos; });
  }
};

std::u32string textOf(const std::vector<Cell>& row, int col, std::size_t length) {
  std::u32string s;
  for (std::size_t i = 0; i < length && col - 1 + i < row.size(); ++i) s += row[col - 1 + i].ch;
  return s;
}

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

  EXPECT_EQ(t.tmux("display -p -t probe '#{cursor_flag}'"), "0\n") << "the probe hides the cursor";

  t.tmux("send-keys -t probe F1");
  EXPECT_TRUE(t.waitForText("KEY 0 59")) << t.capture(false);
  t.tmux("send-keys -t probe Up");
  EXPECT_TRUE(t.waitForText("KEY 0 72")) << t.capture(false);
  t.tmux("send-keys -t probe Enter");
  EXPECT_TRUE(t.waitForText("KEY 13 0")) << t.capture(false);

  t.tmux("send-keys -t probe Escape");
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
  EXPECT_EQ(t.tmux("display -p -t probe '#{alternate_on} #{cursor_flag}'"), "0 1\n");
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
    if (c.key != nullptr) t.tmux(std::string("send-keys -t probe ") + c.key);
    if (c.signal != 0) {
      ASSERT_EQ(kill(pid, c.signal), 0) << c.what;
    }
    ASSERT_TRUE(t.waitForText("probe-exit=")) << c.what << "\n" << t.capture(false);
    ASSERT_TRUE(t.waitForText("echo")) << c.what << "\n" << t.capture(false);
    const std::string after = t.capture(false);
    EXPECT_NE(after.find(c.exitText), std::string::npos) << c.what << "\n" << after;
    EXPECT_NE(after.find("\nicanon echo"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(after.find("SELECT ONE"), std::string::npos) << c.what << "\n" << after;
    EXPECT_EQ(t.tmux("display -p -t probe '#{alternate_on} #{cursor_flag}'"), "0 1\n") << c.what;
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
  t.tmux("send-keys -t probe Escape");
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
  EXPECT_EQ(t.tmux("display -p -t probe '#{alternate_on} #{cursor_flag}'"), "0 1\n");
}

TEST(TerminalPresenter, SmallTerminalShowsWhatFitsAndAResizeRedraws) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start(40, 12);
  ASSERT_TRUE(t.waitForText("  SELECT ONE of the F")) << t.capture(false);
  const auto rows = parseCapture(t.capture(true));
  EXPECT_EQ(textOf(rows[6], 20, 21), U"<P> Prediction for ON");
  // Grown to full size, the screen is drawn again whole.
  t.tmux("resize-window -t probe -x 80 -y 25");
  EXPECT_TRUE(t.waitForText("<P> Prediction for ONE satellite")) << t.capture(false);
  EXPECT_TRUE(t.waitFor([](const std::string& s) {
    return std::count(s.begin(), s.end(), '\n') >= 25 && s.find("PROBE FOOTER") != std::string::npos;
  })) << t.capture(false);
  t.tmux("send-keys -t probe Escape");
  ASSERT_TRUE(t.waitForText("probe-exit=")) << t.capture(false);
  EXPECT_NE(t.capture(false).find("probe-exit=0"), std::string::npos) << t.capture(false);
}

}  // namespace
