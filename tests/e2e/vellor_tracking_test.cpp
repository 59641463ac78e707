// Real-time tracking as a user meets it: vellor in an 80 x 25 terminal (a
// private tmux server) in a fresh folder with the sample files. R, a date
// of the sample elements' year, Enter for the time; the TABLE lists the
// satellites, F9 shows the world map, F9 goes back, Esc leads to the menu
// and Esc ends the program with status 0.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string output(const std::string& command) {
  std::string out;
  FILE* p = popen((command + " 2>/dev/null").c_str(), "r");
  if (p == nullptr) return out;
  std::array<char, 4096> buf{};
  for (std::size_t n; (n = fread(buf.data(), 1, buf.size(), p)) > 0;) out.append(buf.data(), n);
  pclose(p);
  return out;
}

std::string readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct Folder {
  fs::path path;
  Folder() {
    std::string pattern = (fs::temp_directory_path() / "vellor-tracking-e2e-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

struct Terminal {
  const Folder& dir;
  std::string socket = "vellor-g2-e2e-" + std::to_string(::getpid());

  std::string tmux(const std::string& args) const { return output("tmux -L " + socket + " " + args); }

  explicit Terminal(const Folder& d) : dir(d) {
    const std::string folder = dir.path.string();
    std::ofstream(dir.path / "start.sh")
        << "cd '" << folder << "' || exit 1\n"
        << "export TERM=xterm-256color SDL_AUDIODRIVER=dummy\n"
        << "'" << VELLOR_PATH << "'; echo $? > vellor.status\n"
        << "sleep 60\n";
    tmux("-f /dev/null new-session -d -s main -x 80 -y 25 \"sh '" + folder + "/start.sh'\"");
  }
  ~Terminal() { tmux("kill-server"); }

  std::string screen() const { return tmux("capture-pane -p -t main"); }
  void keys(const std::string& literal) const { tmux("send-keys -t main -l -- '" + literal + "'"); }
  void key(const std::string& name) const { tmux("send-keys -t main " + name); }

  bool waitFor(const std::function<bool(const std::string&)>& ok, int seconds = 20) const {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
      if (ok(screen())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  bool waitForText(const std::string& s, int seconds = 20) const {
    return waitFor([&](const std::string& screen) { return screen.find(s) != std::string::npos; }, seconds);
  }
  std::string status() const {
    std::string s;
    waitFor([&](const std::string&) {
      s = readBytes(dir.path / "vellor.status");
      return !s.empty();
    });
    return s;
  }
};

bool hasBraille(const std::string& s) {
  // U+2801-U+28FF in UTF-8: E2 A0 81 ... E2 A3 BF.
  for (std::size_t i = 0; i + 2 < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) == 0xE2 && (static_cast<unsigned char>(s[i + 1]) & 0xFC) == 0xA0)
      return true;
  return false;
}

TEST(TrackingRoad, TableMapAndBackInATerminal) {
  if (std::system("command -v tmux >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "tmux is not installed: tracking is not tested in a terminal";
  Folder dir;
  const fs::path sample = fs::path(SOURCE_DIR) / "sample";
  for (const char* name : {"SATKEPN.DAT", "SATBODN.DAT", "SATMAP.DAT"})
    fs::copy_file(sample / name, dir.path / name);

  Terminal t(dir);
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.keys("R");
  // The screen is read once all of it has been drawn: the presenter shows
  // a polling program every 40 ms, and tmux may take a redraw in parts.
  ASSERT_TRUE(t.waitForText("ENTER NEW UTC-DATE")) << t.screen();
  EXPECT_TRUE(t.waitForText("UTC DATE  = ")) << t.screen();
  t.keys("01-06-18");
  t.key("Enter");
  ASSERT_TRUE(t.waitForText("ENTER NEW UTC-TIME")) << t.screen();
  t.key("Enter");

  ASSERT_TRUE(t.waitForText("REALTIME SATELLITE TRACKING")) << t.screen();
  ASSERT_TRUE(t.waitForText("COORDINATES ON 01.06.2018")) << t.screen();
  // The lines come one satellite after the other, each shown as soon as it
  // is computed: the table is looked at once every name stands in it.
  const std::array<const char*, 6> names{"FO-29", "NOAA_15", "ISS", "SO-50", "METEOR-M2", "AO-91"};
  ASSERT_TRUE(t.waitFor([&](const std::string& s) {
    for (const char* name : names)
      if (s.find(name) == std::string::npos) return false;
    return true;
  })) << t.screen();
  const std::string table = t.screen();
  for (const char* name : names) EXPECT_NE(table.find(name), std::string::npos) << name << "\n" << table;
  EXPECT_NE(table.find("ESC = END"), std::string::npos) << table;

  t.key("F9");
  ASSERT_TRUE(t.waitFor([](const std::string& s) {
    return s.find("[ESC]=END     [F7]=SPEED 3     [F8]=BEEP ON      [F9]=LISTING    [F10]=SINGLESAT") !=
               std::string::npos &&
           hasBraille(s);
  })) << t.screen();
  EXPECT_TRUE(t.waitForText("Calculated for")) << t.screen();

  t.key("F9");
  ASSERT_TRUE(t.waitForText("REALTIME SATELLITE TRACKING")) << t.screen();
  // The title may be drawn before the map's rows are cleared below it.
  t.waitFor([](const std::string& s) { return !hasBraille(s); });
  EXPECT_FALSE(hasBraille(t.screen())) << t.screen();

  t.key("Escape");
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>-->")) << t.screen();
  t.key("Escape");
  EXPECT_EQ(t.status(), "0\n") << t.screen();
}

}  // namespace
