// The main program started as a user starts it, in an 80 x 25 terminal
// (tmux, TERM=xterm-256color) in a folder with its three data files: the
// menu's text and colours, the end on Esc with status 0, the halt on a
// missing file with a non-zero status, and the terminal restored after.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/element_record.h"
#include "data/station.h"
#include "platform/terminal/palette.h"

namespace {

namespace fs = std::filesystem;

std::string output(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  pclose(p);
  return out;
}

bool haveTmux() { return std::system("command -v tmux >/dev/null 2>&1") == 0; }

// A captured cell: the character and the SGR colours it was drawn with.
struct Cell {
  char32_t ch = U' ';
  int fg = -1, bg = -1;  // 256-colour index; -1 the terminal's default
  bool blink = false;
};

std::vector<int> sgrNumbers(const std::string& params) {
  std::vector<int> numbers;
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
    if (p[i] == 0) {
      pen = Cell{};
    } else if (p[i] == 5) {
      pen.blink = true;
    } else if (p[i] == 25) {
      pen.blink = false;
    } else if ((p[i] == 38 || p[i] == 48) && i + 2 < p.size() && p[i + 1] == 5) {
      (p[i] == 38 ? pen.fg : pen.bg) = p[i + 2];
      i += 2;
    } else if (p[i] == 39) {
      pen.fg = -1;
    } else if (p[i] == 49) {
      pen.bg = -1;
    }
  }
}

// `capture-pane -p -e` as rows of cells; UTF-8 decoded.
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

struct RunFolder {
  fs::path path;
  RunFolder() {
    std::string pattern = (fs::temp_directory_path() / "vellor-e2e-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~RunFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  void write(const std::string& name, const std::string& bytes) const {
    std::ofstream(path / name, std::ios::binary) << bytes;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(path / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

template <typename Bytes>
std::string text(const Bytes& b) {
  return std::string(reinterpret_cast<const char*>(b.data()), b.size());
}

void writeDataFiles(const RunFolder& dir) {
  data::ElementRecord r;
  r.name = "AO-10";
  r.epochYear = 90;
  r.epochDay = 105.5;
  r.meanMotion = 2.05;
  dir.write("SATKEPN.DAT", text(data::encodeRecord(r)) + text(data::terminatorRecord()));
  data::GroundStation s;
  s.callSign = "DK1XY";
  s.location = "BONN";
  s.height = 60;
  s.westLongitude = 352.9f;
  s.latitude = 50.73f;
  dir.write("SATBODN.DAT", text(data::encodeStation(s)));
  dir.write("SATMAP.DAT", std::string(7 + 16384, '\0'));
}

// vellor in a pane of a private tmux server. When it ends, the pane's
// shell writes its exit status and the terminal modes into the folder.
struct Terminal {
  const RunFolder& dir;
  std::string socket = "vellor-h5-e2e-" + std::to_string(getpid());
  std::string tmux(const std::string& args) const { return output("tmux -L " + socket + " " + args); }

  explicit Terminal(const RunFolder& d) : dir(d) {
    const std::string folder = dir.path.string();
    const std::string script = "cd '" + folder + "' && env TERM=xterm-256color SDL_AUDIODRIVER=dummy '" +
                               VELLOR_PATH + "'; echo EXIT=$? > exit.txt; stty -a > stty.txt; sleep 60";
    std::ofstream(dir.path / "start.sh") << script << "\n";
    tmux("-f /dev/null new-session -d -s main -x 80 -y 25 \"sh '" + folder + "/start.sh'\"");
  }
  ~Terminal() { tmux("kill-server"); }

  std::string screen() const { return tmux("capture-pane -p -t main"); }
  std::vector<std::vector<Cell>> cells() const { return cellsOf(tmux("capture-pane -p -e -N -t main")); }
  void press(const std::string& key) const { tmux("send-keys -t main " + key); }
  std::string format(const std::string& f) const { return tmux("display-message -p -t main '" + f + "'"); }

  bool waitFor(const std::function<bool()>& ok) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool waitForText(const std::string& s) const {
    return waitFor([&] { return screen().find(s) != std::string::npos; });
  }
  // The status line the pane's shell writes when vellor has ended.
  std::string exitLine() const {
    std::string line;
    waitFor([&] {
      line = dir.read("exit.txt");
      return !line.empty() && fs::exists(dir.path / "stty.txt") && !dir.read("stty.txt").empty();
    });
    return line;
  }
  // The terminal as the shell found it again: line editing and echo on,
  // the normal screen, a visible cursor.
  void expectRestored() const {
    std::istringstream modes(dir.read("stty.txt"));
    std::vector<std::string> words;
    for (std::string w; modes >> w;) words.push_back(w.back() == ';' ? w.substr(0, w.size() - 1) : w);
    auto has = [&](const std::string& w) { return std::find(words.begin(), words.end(), w) != words.end(); };
    EXPECT_TRUE(has("icanon")) << dir.read("stty.txt");
    EXPECT_TRUE(has("echo")) << dir.read("stty.txt");
    EXPECT_EQ(format("#{alternate_on}"), "0\n");
    EXPECT_EQ(format("#{cursor_flag}"), "1\n");
  }
};

std::u32string textAt(const std::vector<std::vector<Cell>>& rows, int row, int col, std::size_t n) {
  std::u32string s;
  const auto& r = rows.at(static_cast<std::size_t>(row - 1));
  for (std::size_t i = 0; i < n && static_cast<std::size_t>(col - 1) + i < r.size(); ++i)
    s += r[static_cast<std::size_t>(col - 1) + i].ch;
  return s;
}

std::u32string u32(const std::string& ascii) { return std::u32string(ascii.begin(), ascii.end()); }

int colour(int pc) { return platform::terminalColourOf(pc, platform::ColourDepth::Full256); }

TEST(VellorInATerminal, ShowsTheMenuAndEndsOnEscWithStatus0) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  Terminal t(dir);
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  const auto rows = t.cells();
  ASSERT_GE(rows.size(), 25u) << t.screen();

  struct Check {
    int row, col;
    std::string text;
    int fg, bg;
  };
  const std::vector<Check> checks = {
      {3, 20, "  SELECT ONE of the FOLLOWING ", 10, 4},
      {7, 20, "<P> Prediction for ONE satellite", 14, 1},
      {9, 20, "<R> Realtime tracking of satellites GRAPH or TABLE", 14, 1},
      {11, 20, "<U> Update/add/delete satellite elements", 14, 1},
      {13, 20, "<G> change/enter Groundstation data", 14, 1},
      {15, 20, "<Esc> RETURN TO DOS", 12, 1},
      {19, 20, " SELECT    <P,R,U,G,Esc>--> ", 10, 4},
  };
  for (const Check& c : checks) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(textAt(rows, c.row, c.col, c.text.size()), u32(c.text));
    const auto& row = rows[static_cast<std::size_t>(c.row - 1)];
    ASSERT_GE(row.size(), static_cast<std::size_t>(c.col - 1) + c.text.size());
    for (std::size_t i = 0; i < c.text.size(); ++i) {
      const Cell& cell = row[static_cast<std::size_t>(c.col - 1) + i];
      if (cell.fg != colour(c.fg) || cell.bg != colour(c.bg) || cell.blink) {
        ADD_FAILURE() << "column " << c.col + static_cast<int>(i) << ": fg " << cell.fg << " bg " << cell.bg
                      << (cell.blink ? " blinking" : "");
        break;
      }
    }
  }
  // The key marker: two light shades, blinking yellow on red.
  ASSERT_GE(rows[18].size(), 49u);
  EXPECT_EQ(textAt(rows, 19, 48, 2), U"\u2591\u2591");
  for (int col : {48, 49}) {
    const Cell& cell = rows[18][static_cast<std::size_t>(col - 1)];
    EXPECT_EQ(cell.fg, colour(14)) << col;
    EXPECT_EQ(cell.bg, colour(4)) << col;
    EXPECT_TRUE(cell.blink) << col;
  }
  // The screen is cleared in blue (a cleared cell before a text shows as a
  // blank in the capture), the footer blue on green.
  ASSERT_GE(rows[22].size(), 5u);
  EXPECT_EQ(rows[2][0].bg, colour(1));
  EXPECT_EQ(rows[22][4].fg, colour(1));
  EXPECT_EQ(rows[22][4].bg, colour(2));

  t.press("Escape");
  EXPECT_EQ(t.exitLine(), "EXIT=0\n");
  t.expectRestored();
}

TEST(VellorInATerminal, AMissingStationFileHaltsWithANonZeroStatus) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed: vellor is not tested in a terminal";
  RunFolder dir;
  writeDataFiles(dir);
  fs::remove(dir.path / "SATBODN.DAT");
  Terminal t(dir);
  ASSERT_TRUE(t.waitForText("Hit any key to return to system")) << t.screen();
  const std::string shown = t.screen();
  EXPECT_NE(shown.find("SATBODN.DAT NOT FOUND\nFiles SATKEPN, SATBODN and SATMAP must be in default drive !\n"
                       "STOP at location 90, error code 53\n"),
            std::string::npos)
      << shown;
  t.press("x");
  const std::string exit = t.exitLine();
  EXPECT_EQ(exit.rfind("EXIT=", 0), 0u) << exit;
  EXPECT_NE(exit, "EXIT=0\n");
  t.expectRestored();
}

}  // namespace
