// SPDX-License-Identifier: GPL-3.0-or-later
// A program in a real terminal: one detached session of a private tmux
// server, keys sent with send-keys, the pane read back with capture-pane.
#pragma once
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace test_support {

// False where tmux is not installed; such a test skips.
bool haveTmux();

struct TerminalOptions {
  int columns = 80;
  int rows = 25;
  std::string term = "xterm-256color";
  std::map<std::string, std::string> env;                     // exported before the command, besides TERM
  std::filesystem::path folder;                               // working folder of the command; empty: the test's
  std::chrono::milliseconds wait = std::chrono::seconds(20);  // the default of the waits
};

struct TmuxSession {
  // Starts `command` (a sh command line) in the session. The pane closes
  // when the command ends, so a command whose end is looked at ends with
  // something like "sleep 60".
  explicit TmuxSession(const std::string& command, const TerminalOptions& options = {});
  ~TmuxSession();  // kills the server and whatever still runs in it
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  std::string tmux(const std::string& args) const;  // standard output of one tmux command
  std::string screen() const;                       // the pane's text, no trailing blanks
  std::string screenWithColours() const;            // with SGR sequences (capture-pane -e -N)
  void press(const std::string& keys) const;        // key names: "Escape", "F1", "Enter", "x"
  void type(const std::string& literal) const;      // characters as they stand
  std::string format(const std::string& f) const;   // a tmux format of the pane, e.g. "#{cursor_flag}"
  void resize(int columns, int rows) const;

  bool waitFor(const std::function<bool()>& ok) const;
  bool waitFor(const std::function<bool()>& ok, std::chrono::milliseconds timeout) const;
  bool waitForText(const std::string& text) const;
  bool waitForText(const std::string& text, std::chrono::milliseconds timeout) const;
  // The file's bytes once it is not empty (an exit status the command
  // writes); empty after the wait.
  std::string waitForFile(const std::filesystem::path& p) const;

  TerminalOptions options;
  std::string socket;
};

// A captured cell: the character and the SGR state it was drawn with.
struct Cell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // 256-colour index; -1 the terminal's default
  bool blink = false;
  bool bold = false;
};

// `capture-pane -p -e` as rows of cells; UTF-8 decoded.
std::vector<std::vector<Cell>> cellsOf(const std::string& capture);

// `length` characters of a row from column `col` (from 1).
std::u32string textOf(const std::vector<Cell>& row, int col, std::size_t length);

}  // namespace test_support
