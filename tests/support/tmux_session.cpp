// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/tmux_session.h"

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "support/process.h"
#include "support/temp_folder.h"

namespace test_support {

namespace {

std::string uniqueSocket() {
  // A server of its own for every session: a server being killed must not
  // take the next session with it.
  static std::atomic<int> serial{0};
  return "vellor-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial);
}

std::vector<int> sgrNumbers(const std::string& params) {
  std::vector<int> numbers;  // "38:5:227" as well as "38;5;227"
  std::string item;
  for (char c : params + ";") {
    if (c == ';' || c == ':') {
      numbers.push_back(item.empty() ? 0 : std::stoi(item));
      item.clear();
    } else {
      item += c;
    }
  }
  return numbers;
}

void applySgr(const std::string& params, Cell& pen) {
  const std::vector<int> p = sgrNumbers(params);
  for (std::size_t i = 0; i < p.size(); ++i) {
    const int v = p[i];
    if (v == 0)
      pen = Cell{};
    else if (v == 5)
      pen.blink = true;
    else if (v == 1)
      pen.bold = true;
    else if (v == 22)
      pen.bold = false;
    else if (v == 25)
      pen.blink = false;
    else if ((v == 38 || v == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (v == 38 ? pen.fg : pen.bg) = p[i + 2];
      i += 2;
    } else if (v >= 30 && v <= 37)
      pen.fg = v - 30;
    else if (v >= 90 && v <= 97)
      pen.fg = v - 90 + 8;
    else if (v >= 40 && v <= 47)
      pen.bg = v - 40;
    else if (v == 39)
      pen.fg = -1;
    else if (v == 49)
      pen.bg = -1;
  }
}

}  // namespace

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

TmuxSession::TmuxSession(const std::string& command, const TerminalOptions& opt)
    : options(opt), socket(uniqueSocket()) {
  std::string script = "export TERM=" + shellQuote(options.term) + ";";
  for (const auto& [k, v] : options.env) script += " export " + k + "=" + shellQuote(v) + ";";
  script += "\n" + command;
  std::string args = "-f /dev/null new-session -d -s main -x " + std::to_string(options.columns) + " -y " +
                     std::to_string(options.rows);
  if (!options.folder.empty()) args += " -c " + shellQuote(options.folder.string());
  tmux(args + " " + shellQuote(script));
}

TmuxSession::~TmuxSession() { tmux("kill-server"); }

std::string TmuxSession::tmux(const std::string& args) const { return commandOutput("tmux -L " + socket + " " + args); }

std::string TmuxSession::screen() const { return tmux("capture-pane -p -t main"); }
std::string TmuxSession::screenWithColours() const { return tmux("capture-pane -p -e -N -t main"); }
void TmuxSession::press(const std::string& keys) const { tmux("send-keys -t main " + keys); }
void TmuxSession::type(const std::string& literal) const { tmux("send-keys -t main -l -- " + shellQuote(literal)); }
std::string TmuxSession::format(const std::string& f) const {
  return tmux("display-message -p -t main " + shellQuote(f));
}
void TmuxSession::resize(int columns, int rows) const {
  tmux("resize-window -t main -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

bool TmuxSession::waitFor(const std::function<bool()>& ok) const { return waitFor(ok, options.wait); }

bool TmuxSession::waitFor(const std::function<bool()>& ok, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

bool TmuxSession::waitForText(const std::string& text) const { return waitForText(text, options.wait); }

bool TmuxSession::waitForText(const std::string& text, std::chrono::milliseconds timeout) const {
  return waitFor([&] { return screen().find(text) != std::string::npos; }, timeout);
}

std::string TmuxSession::waitForFile(const std::filesystem::path& p) const {
  std::string bytes;
  waitFor([&] {
    bytes = readFile(p);
    return !bytes.empty();
  });
  return bytes;
}

std::vector<std::vector<Cell>> cellsOf(const std::string& capture) {
  std::vector<std::vector<Cell>> rows(1);
  Cell pen;
  for (std::size_t i = 0; i < capture.size();) {
    const auto c = static_cast<unsigned char>(capture[i]);
    if (c == '\n') {
      rows.emplace_back();
      ++i;
    } else if (c == 0x1b && i + 1 < capture.size() && capture[i + 1] == '[') {
      const std::size_t end = capture.find_first_of("ABCDEFGHJKSTfmnsu", i + 2);
      if (end == std::string::npos) break;
      if (capture[end] == 'm') applySgr(capture.substr(i + 2, end - i - 2), pen);
      i = end + 1;
    } else {
      const int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      char32_t ch = len == 1 ? c : (c & (0x3F >> (len - 1)));
      for (int k = 1; k < len && i + static_cast<std::size_t>(k) < capture.size(); ++k)
        ch = (ch << 6) | (static_cast<unsigned char>(capture[i + static_cast<std::size_t>(k)]) & 0x3F);
      Cell cell = pen;
      cell.ch = ch;
      rows.back().push_back(cell);
      i += static_cast<std::size_t>(len);
    }
  }
  return rows;
}

std::u32string textOf(const std::vector<Cell>& row, int col, std::size_t length) {
  std::u32string s;
  for (std::size_t i = 0; i < length && static_cast<std::size_t>(col - 1) + i < row.size(); ++i)
    s += row[static_cast<std::size_t>(col - 1) + i].ch;
  return s;
}

}  // namespace test_support
