// SPDX-License-Identifier: GPL-3.0-or-later
// The graphics screen in a real terminal: the probe runs in a private tmux
// server and the pane is read back with capture-pane: text cells as their
// characters, drawn cells as braille.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

// The pane's rows, each decoded from UTF-8 into code points.
std::vector<std::u32string> rowsOf(const std::string& text) {
  std::vector<std::u32string> rows(1);
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
      continue;
    }
    const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    char32_t ch = len == 1 ? c : c & (0x3F >> (len - 1));
    for (int k = 1; k < len && i + k < text.size(); ++k) ch = (ch << 6) | (text[i + k] & 0x3F);
    rows.back() += ch;
    i += static_cast<std::size_t>(len);
  }
  return rows;
}

struct TmuxProbe {
  std::string socket = "vellor-graphics-" + std::to_string(getpid());
  std::string tmux(const std::string& args) const { return run("tmux -L " + socket + " " + args); }
  void start() const {
    const std::string script = std::string("env TERM=xterm-256color SDL_AUDIODRIVER=dummy '") + PROBE_PATH +
                               "'; echo probe-exit=\\$?; sleep 60";
    tmux("-f /dev/null new-session -d -s probe -x 80 -y 25 \"" + script + "\"");
  }
  ~TmuxProbe() { tmux("kill-server"); }
  std::string capture() const { return tmux("capture-pane -p -t probe"); }
  bool waitForText(const std::string& s) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (std::chrono::steady_clock::now() < deadline) {
      if (capture().find(s) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
};

char32_t cellAt(const std::vector<std::u32string>& rows, int row, int col) {
  if (row < 1 || static_cast<std::size_t>(row) > rows.size()) return 0;
  const std::u32string& r = rows[static_cast<std::size_t>(row - 1)];
  if (col < 1 || static_cast<std::size_t>(col) > r.size()) return U' ';  // trailing blanks are cut
  return r[static_cast<std::size_t>(col - 1)];
}

}  // namespace

TEST(GraphicsPresenter, ShowsTextAsCharactersAndPixelsAsBraille) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: the presenter is not tested in a terminal";
  TmuxProbe t;
  t.start();
  ASSERT_TRUE(t.waitForText("GRAPHICS PROBE")) << t.capture();
  const std::string screen = t.capture();
  const auto rows = rowsOf(screen);
  EXPECT_EQ(rows[0].substr(0, 25), U"[ESC]=END  GRAPHICS PROBE") << screen;
  EXPECT_EQ(rows[19].substr(29, 20), U"UTC TIME  = 12:00:00") << screen;
  struct Case {
    const char* what;
    int row, col;
    char32_t ch;
  } cases[] = {
      {"top pixel row across the cell", 5, 11, U'\u2809'},
      {"left half of pixel rows 2-3", 5, 12, U'\u2802'},
      {"the same one cell on", 5, 13, U'\u2802'},
      {"a full cell", 7, 21, U'\u28FF'},
      {"the next full cell", 7, 22, U'\u28FF'},
      {"an empty cell", 10, 5, U' '},
      {"the circle's top, pixel row 75", 10, 41, U'\u2812'},
  };
  for (const Case& c : cases) EXPECT_EQ(cellAt(rows, c.row, c.col), c.ch) << c.what << "\n" << screen;
  t.tmux("send-keys -t probe Escape");
  ASSERT_TRUE(t.waitForText("probe-exit=0")) << t.capture();
  EXPECT_NE(t.capture().find("probe ended"), std::string::npos);
}
