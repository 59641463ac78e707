// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots from the terminal presenter and the window option without a
// display, with the real vellor in a private tmux terminal: F12 and
// SIGUSR1 write the picture a window shows (the golden picture of the
// window tests) into the data folder and the menu goes on waiting.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/png_snapshot.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using platform::RgbImage;
using test_support::haveTmux;
using test_support::TempFolder;
using test_support::TmuxSession;

const fs::path kSampleDir = fs::path(SOURCE_DIR) / "sample";
const fs::path kGoldenMenu = fs::path(SOURCE_DIR) / "tests/golden/window/menu.png";
constexpr const char* kMenuPrompt = "SELECT    <P,R,U,G,Esc>-->";

std::vector<fs::path> snapshotsIn(const fs::path& dir) {
  std::vector<fs::path> found;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".png" && e.path().filename().string().rfind("vellor-", 0) == 0)
      found.push_back(e.path());
  return found;
}

int differingPixels(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) n += platform::rgbAt(a, x, y) != platform::rgbAt(b, x, y);
  return n;
}

// vellor in the pane; the pane's shell writes its process id first.
std::string vellorCommand(const std::string& args = "", const std::string& redirect = "") {
  return "echo $$ > vellor.pid; exec '" + std::string(VELLOR_PATH) + "' " + args + " " + redirect;
}

TEST(SnapshotInTheTerminal, F12AndSigusr1WriteTheWindowsPictureOfTheMenu) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const TempFolder dir(kSampleDir);
  const TmuxSession t(vellorCommand(), {.env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = dir.path});
  ASSERT_TRUE(t.waitForText(kMenuPrompt)) << t.screen();
  const std::optional<RgbImage> golden = platform::readPng(kGoldenMenu);
  ASSERT_TRUE(golden);

  t.press("F12");
  ASSERT_TRUE(t.waitFor([&] { return snapshotsIn(dir.path).size() == 1; })) << t.screen();
  const pid_t pid = std::stoi(dir.read("vellor.pid"));
  ASSERT_EQ(::kill(pid, SIGUSR1), 0);
  ASSERT_TRUE(t.waitFor([&] { return snapshotsIn(dir.path).size() == 2; })) << t.screen();
  for (const fs::path& p : snapshotsIn(dir.path)) {
    const std::optional<RgbImage> got = platform::readPng(p);
    ASSERT_TRUE(got) << p;
    // The key marker blinks: it is lit in the golden picture and may be
    // dark in a snapshot, 64 pixels.
    const int differing = differingPixels(*got, *golden);
    EXPECT_TRUE(differing == 0 || differing == 64) << p << ": " << differing << " pixels differ";
  }
  // Neither reached the menu as a key: it still waits, with no error beep
  // having redrawn anything, and Esc ends it as before.
  EXPECT_NE(t.screen().find(kMenuPrompt), std::string::npos);
  t.press("Escape");
  EXPECT_TRUE(t.waitFor([&] { return ::kill(pid, 0) != 0; })) << t.screen();
}

TEST(WindowOption, WithoutADisplayVellorSaysSoAndUsesTheTerminal) {
  if (!haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const TempFolder dir(kSampleDir);
  const TmuxSession t("unset DISPLAY WAYLAND_DISPLAY; " + vellorCommand("--window", "2> err.txt"),
                      {.env = {{"SDL_AUDIODRIVER", "dummy"}}, .folder = dir.path});
  ASSERT_TRUE(t.waitForText(kMenuPrompt)) << t.screen();
  EXPECT_NE(dir.read("err.txt").find("vellor: cannot open a window ("), std::string::npos) << dir.read("err.txt");
  EXPECT_NE(dir.read("err.txt").find("); using the terminal"), std::string::npos) << dir.read("err.txt");
  t.press("Escape");
}

}  // namespace
