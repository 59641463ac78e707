// SPDX-License-Identifier: GPL-3.0-or-later
// vellor in its window as a user sees it: a private X server (Xvfb, on a
// display number it picks itself), vellor started with --window in a
// folder with the sample files, keys typed with xdotool, the picture read
// back from the X server with xwd and compared pixel for pixel with golden
// PNGs that were grabbed the same way once and looked at.
//
// The PC clock is frozen with libfaketime at 12:00:00 UTC on 1 June 2018
// (the monotonic clock runs on), so the map's marks, its clock field and
// its data line are the same in every run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/png_snapshot.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/x_server.h"

// Last: Xlib defines macros (None, Bool, Status) that nothing above may see.
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using platform::RgbImage;
using test_support::commandOutput;
using test_support::endChild;
using test_support::shellQuote;
using test_support::TempFolder;
using test_support::XServer;
using Clock = std::chrono::steady_clock;

const fs::path kGoldenDir = fs::path(SOURCE_DIR) / "tests/golden/window";
const fs::path kSampleDir = fs::path(SOURCE_DIR) / "sample";

bool onCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

bool haveProgram(const std::string& name) { return !commandOutput("command -v " + name).empty(); }

std::string libfaketime() {
  for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib"}) {
    const fs::path p = fs::path(dir) / "faketime/libfaketime.so.1";
    if (fs::exists(p)) return p.string();
  }
  return {};
}

// Missing tools skip the tests on a developer's machine; on CI they fail,
// so the window is never silently left untested there.
std::string missingTools() {
  std::string missing;
  for (const char* tool : {"Xvfb", "xdotool", "xwd"})
    if (!haveProgram(tool)) missing += std::string(" ") + tool;
  if (libfaketime().empty()) missing += " libfaketime";
  return missing;
}

#define REQUIRE_X_TOOLS()                                                                                 \
  do {                                                                                                    \
    const std::string missing = missingTools();                                                           \
    if (!missing.empty()) {                                                                               \
      if (onCi()) FAIL() << "missing on CI:" << missing;                                                  \
      GTEST_SKIP() << "not installed:" << missing << " (apt-get install xvfb xdotool x11-apps faketime)"; \
    }                                                                                                     \
  } while (0)

bool waitUntil(const std::function<bool()>& ok, int seconds) {
  const auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (ok()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return ok();
}

// --- XWD files -------------------------------------------------------------

std::uint32_t be32(const std::string& b, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 8 | static_cast<unsigned char>(b[at + 3]);
}

int lowestBit(std::uint32_t mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

// A ZPixmap dump of a 24-bit TrueColor window at 32 bits a pixel, as xwd
// writes it: a big-endian header, the colour map, then the pixel rows.
std::optional<RgbImage> parseXwd(const std::string& b) {
  constexpr std::size_t kHeaderWords = 25, kColourBytes = 12;
  if (b.size() < kHeaderWords * 4) return std::nullopt;
  const auto word = [&](int i) { return be32(b, static_cast<std::size_t>(i) * 4); };
  const std::uint32_t headerSize = word(0), width = word(4), height = word(5), byteOrder = word(7),
                      bitsPerPixel = word(11), bytesPerLine = word(12), redMask = word(14), greenMask = word(15),
                      blueMask = word(16), colours = word(19);
  if (bitsPerPixel != 32 || width == 0 || height == 0 || width > 8192 || height > 8192) return std::nullopt;
  const std::size_t start = headerSize + static_cast<std::size_t>(colours) * kColourBytes;
  if (b.size() < start + static_cast<std::size_t>(bytesPerLine) * height) return std::nullopt;
  RgbImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      const std::size_t at = start + static_cast<std::size_t>(y) * bytesPerLine + x * 4;
      std::uint32_t v = 0;
      for (int i = 0; i < 4; ++i) {
        const auto byte = static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + static_cast<std::size_t>(i)]));
        v |= byteOrder == 0 ? byte << (8 * i) : byte << (8 * (3 - i));  // 0: LSBFirst
      }
      const std::size_t out = (static_cast<std::size_t>(y) * width + x) * 3;
      image.rgb[out] = static_cast<std::uint8_t>((v & redMask) >> lowestBit(redMask));
      image.rgb[out + 1] = static_cast<std::uint8_t>((v & greenMask) >> lowestBit(greenMask));
      image.rgb[out + 2] = static_cast<std::uint8_t>((v & blueMask) >> lowestBit(blueMask));
    }
  return image;
}

int differingPixels(const RgbImage& a, const RgbImage& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int n = 0;
  for (std::size_t i = 0; i < a.rgb.size(); i += 3)
    if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++n;
  return n;
}

// Asks a window to close as a window manager's close button does: the
// WM_DELETE_WINDOW message of the ICCCM (there is no window manager here).
bool askToClose(const std::string& display, const std::string& windowId) {
  ::Display* d = XOpenDisplay(display.c_str());
  if (d == nullptr) return false;
  const auto w = static_cast<::Window>(std::stoul(windowId));
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  const bool sent = XSendEvent(d, w, False, NoEventMask, &e) != 0;
  XFlush(d);
  XCloseDisplay(d);
  return sent;
}

// --- vellor in its window ----------------------------------------------------

struct VellorWindow {
  const XServer& x;
  TempFolder folder{kSampleDir};
  pid_t pid = -1;
  std::string windowId;

  explicit VellorWindow(const XServer& server) : x(server) {
    const std::map<std::string, std::string> env = {
        {"DISPLAY", x.display},
        {"VELLOR_DISPLAY", "window"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"LD_PRELOAD", libfaketime()},
        {"FAKETIME", "2018-06-01 12:00:00"},  // no "@": the clock stands still
        {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
        // A sanitizer build would refuse libfaketime loaded before its runtime.
        {"ASAN_OPTIONS", "verify_asan_link_order=0"},
        {"LSAN_OPTIONS", "suppressions=" + (fs::path(SOURCE_DIR) / "tests/e2e/window_lsan.supp").string()},
    };
    pid = ::fork();
    if (pid == 0) {
      if (::chdir(folder.path.c_str()) != 0) ::_exit(126);
      const int devNull = ::open("/dev/null", O_RDWR);
      const int log = ::open("vellor.log", O_WRONLY | O_CREAT | O_TRUNC, 0644);
      ::dup2(devNull, 0);
      ::dup2(log, 1);
      ::dup2(log, 2);
      for (const auto& [k, v] : env) ::setenv(k.c_str(), v.c_str(), 1);
      ::execl(VELLOR_PATH, "vellor", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    waitUntil(
        [&] {
          windowId = x.run("xdotool search --onlyvisible --name '^vellor$' | head -n 1");
          while (!windowId.empty() && windowId.back() == '\n') windowId.pop_back();
          return !windowId.empty();
        },
        20);
  }
  ~VellorWindow() { endChild(pid); }

  // The window's picture as the X server holds it.
  std::optional<RgbImage> grab() const {
    const fs::path file = folder.path / "grab.xwd";
    x.run("xwd -silent -id " + windowId + " -out " + shellQuote(file.string()));
    const std::string bytes = test_support::readFile(file);
    fs::remove(file);
    return parseXwd(bytes);
  }

  void press(const std::string& keys) const {
    x.run("xdotool windowfocus --sync " + windowId + " key --delay 60 " + keys);
  }

  // Waits until the window shows the golden picture; answers the pixels
  // still differing at the last look (0: shown; -1: no picture or one of
  // another size, said in `lastLook`).
  int waitForPicture(const std::string& golden, int seconds = 20) {
    const std::optional<RgbImage> want = platform::readPng(kGoldenDir / golden);
    if (!want) return -2;
    int differing = -1;
    waitUntil(
        [&] {
          const std::optional<RgbImage> got = grab();
          lastLook = got ? std::to_string(got->width) + " x " + std::to_string(got->height) : "no picture";
          differing = got ? differingPixels(*got, *want) : -1;
          return differing == 0;
        },
        seconds);
    return differing;
  }
  std::string lastLook;

  std::string log() const { return folder.read("vellor.log"); }

  // The wait status once vellor has ended; nothing after `seconds`.
  std::optional<int> ended(int seconds) {
    int status = 0;
    if (!waitUntil([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, seconds)) return std::nullopt;
    pid = -1;
    return status;
  }

  std::vector<fs::path> snapshots() const {
    std::vector<fs::path> found;
    for (const auto& e : fs::directory_iterator(folder.path))
      if (e.path().extension() == ".png" && e.path().filename().string().rfind("vellor-", 0) == 0)
        found.push_back(e.path());
    return found;
  }

  // To the map of real-time tracking with its marks, and the choice prompt
  // of F10, where the picture stands still.
  void openMapAtChoicePrompt() const {
    press("r");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    press("Return");  // the date stays
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    press("Return");  // the time stays
    std::this_thread::sleep_for(std::chrono::seconds(2));
    press("F9");
    // Two passes of marks at least: every mark is then the small cross
    // the frozen clock leaves.
    std::this_thread::sleep_for(std::chrono::seconds(7));
    press("F10");
  }
};

struct WindowTest : ::testing::Test {
  void SetUp() override {
    REQUIRE_X_TOOLS();
    server.emplace();
    ASSERT_FALSE(server->display.empty()) << "Xvfb did not start";
    vellor.emplace(*server);
    ASSERT_FALSE(vellor->windowId.empty()) << "no vellor window appeared: " << vellor->lastLook << "\n"
                                           << vellor->log();
  }
  void TearDown() override {
    vellor.reset();
    server.reset();
  }
  std::optional<XServer> server;
  std::optional<VellorWindow> vellor;
};

TEST_F(WindowTest, TheMenuAndTheCatalogueScreenArePixelForPixelTheirGoldenPictures) {
  EXPECT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  vellor->press("u");
  EXPECT_EQ(vellor->waitForPicture("catalogue.png"), 0) << vellor->lastLook << "\n" << vellor->log();
}

TEST_F(WindowTest, MenuKeyGTypedIntoTheWindowOpensTheStationEditor) {
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  vellor->press("g");
  EXPECT_EQ(vellor->waitForPicture("station.png"), 0) << vellor->lastLook << "\n" << vellor->log();
}

// The key marker after the menu prompt blinks at 1.875 Hz: over two
// seconds the window shows it lit and dark, and nothing else changes.
TEST_F(WindowTest, TheBlinkingKeyMarkerTogglesOverTime) {
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  const std::optional<RgbImage> lit = platform::readPng(kGoldenDir / "menu.png");
  ASSERT_TRUE(lit);
  std::set<int> differences;
  const auto deadline = Clock::now() + std::chrono::milliseconds(2500);
  while (Clock::now() < deadline) {
    const std::optional<RgbImage> got = vellor->grab();
    ASSERT_TRUE(got);
    differences.insert(differingPixels(*got, *lit));
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  // Lit: the golden picture. Dark: the 64 lit pixels of the two light-shade
  // blocks (a quarter of 2 x 8 x 16) turn to the red background.
  EXPECT_EQ(differences, (std::set<int>{0, 64}));
}

TEST_F(WindowTest, TheMapWithItsMarksIsItsGoldenPictureAndSigusr1WritesTheSamePicture) {
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  vellor->openMapAtChoicePrompt();
  ASSERT_EQ(vellor->waitForPicture("map.png"), 0) << vellor->lastLook << "\n" << vellor->log();

  ASSERT_EQ(::kill(vellor->pid, SIGUSR1), 0);
  ASSERT_TRUE(waitUntil([&] { return !vellor->snapshots().empty(); }, 10)) << vellor->lastLook << "\n" << vellor->log();
  const fs::path snapshot = vellor->snapshots().front();
  EXPECT_EQ(snapshot.filename().string(), "vellor-20180601-120000.png");
  std::optional<RgbImage> written;
  ASSERT_TRUE(waitUntil([&] { return (written = platform::readPng(snapshot)).has_value(); }, 5));
  const std::optional<RgbImage> shown = vellor->grab();
  ASSERT_TRUE(shown);
  EXPECT_EQ(differingPixels(*written, *shown), 0);
  // The program goes on: the window still shows the same map.
  EXPECT_EQ(::waitpid(vellor->pid, nullptr, WNOHANG), 0);
  EXPECT_EQ(vellor->waitForPicture("map.png", 2), 0);
}

// `got` shows `picture` at a whole `factor` with its top left at (x0, y0),
// black everywhere else.
bool showsScaled(const RgbImage& got, const RgbImage& picture, int factor, int x0, int y0) {
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      const int px = x - x0, py = y - y0;
      const bool inside = px >= 0 && py >= 0 && px < picture.width * factor && py < picture.height * factor;
      const std::uint32_t want = inside ? platform::rgbAt(picture, px / factor, py / factor) : 0;
      if (platform::rgbAt(got, x, y) != want) return false;
    }
  return true;
}

// A window of 1400 x 900 holds the 672 x 432 picture twice over (1344 x 864),
// centred; at 1300 x 900 only once. (Full screen needs a window manager,
// which this X server has not.)
TEST_F(WindowTest, TheWindowScalesByWholeFactorsCentredOnBlack) {
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  // The golden picture with the key marker dark too: the marker blinks.
  const std::optional<RgbImage> lit = platform::readPng(kGoldenDir / "menu.png");
  ASSERT_TRUE(lit);
  const auto showsMenu = [&](int width, int height, int factor) {
    return waitUntil(
        [&] {
          const std::optional<RgbImage> got = vellor->grab();
          return got && got->width == width && got->height == height &&
                 showsScaled(*got, *lit, factor, (width - 672 * factor) / 2, (height - 432 * factor) / 2);
        },
        10);
  };
  server->run("xdotool windowmove " + vellor->windowId + " 0 0 windowsize " + vellor->windowId + " 1400 900");
  EXPECT_TRUE(showsMenu(1400, 900, 2));
  server->run("xdotool windowsize " + vellor->windowId + " 1300 900");
  EXPECT_TRUE(showsMenu(1300, 900, 1));
}

TEST_F(WindowTest, EscAtTheMenuEndsTheProgramWithStatus0) {
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  vellor->press("Escape");
  const std::optional<int> status = vellor->ended(10);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << vellor->lastLook << "\n" << vellor->log();
}

TEST_F(WindowTest, ClosingTheWindowAtTheMenuEndsTheProgramAsEscDoes) {
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  ASSERT_TRUE(askToClose(server->display, vellor->windowId));
  const std::optional<int> status = vellor->ended(10);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 0) << vellor->lastLook << "\n" << vellor->log();
}

// In the middle of the station editor's entries: the program ends by
// SIGTERM, the station file keeps its old record, the typed answers are lost.
TEST_F(WindowTest, ClosingTheWindowElsewhereEndsTheProgramAsSigtermDoes) {
  const std::string stationBefore = vellor->folder.read("SATBODN.DAT");
  ASSERT_EQ(vellor->waitForPicture("menu.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  vellor->press("g");
  ASSERT_EQ(vellor->waitForPicture("station.png"), 0) << vellor->lastLook << "\n" << vellor->log();
  vellor->press("y D L 1 A B C Return M");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_TRUE(askToClose(server->display, vellor->windowId));
  const std::optional<int> status = vellor->ended(10);
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status)) << vellor->lastLook << "\n" << vellor->log();
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  EXPECT_EQ(vellor->folder.read("SATBODN.DAT"), stationBefore);
}

}  // namespace
