// SPDX-License-Identifier: GPL-3.0-or-later
// Random keys into the interactive program built with AddressSanitizer and
// UBSan (the build tree build-asan beside this one, as scripts/test.sh makes
// it), in a real terminal through tmux: every screen the keys reach, Esc at
// the main menu and the program started again. Nothing the sanitizers see
// and no death by a signal is allowed. The keys come from a fixed seed
// (printed; VELLOR_MONKEY_SEED chooses another), the run from a time budget.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using test_support::shellQuote;

constexpr unsigned kDefaultSeed = 26;
constexpr auto kBudget = std::chrono::seconds(75);  // of keys; the whole test stays within two minutes
constexpr int kKeysPerSend = 12;

// The keys a user of the program presses, the menus' letters weighted up
// so that the keys reach the screens behind them, and any other key too.
const std::vector<std::string> kKeys = {
    "P",     "R",     "U",      "G",      "A",      "D",   "C",     "L",  "Y",   "N",  "S",        "F",     "T",
    "p",     "y",     "n",      "0",      "1",      "2",   "3",     "5",  "9",   "e",  ".",        "Enter", "Enter",
    "Enter", "Enter", "Escape", "Escape", "BSpace", "F7",  "F8",    "F9", "F10", "F1", "Up",       "Down",  "Left",
    "Right", "Home",  "End",    "DC",     "IC",     "Tab", "Space", "x",  "Z",   "!",  "99999999", "1e38",  "4e38"};

std::string sanitizerBuild() {
  const char* given = std::getenv("VELLOR_ASAN_VELLOR");
  return given != nullptr ? given : (fs::path(SOURCE_DIR) / "build-asan" / "bin" / "vellor").string();
}

TEST(Monkey, RandomKeysFindNothingUnderTheSanitizers) {
  if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
  const std::string vellor = sanitizerBuild();
  if (!fs::exists(vellor))
    GTEST_SKIP() << "no sanitizer build at " << vellor
                 << " (make it with: scripts/setup.sh build-asan -DVELLOR_SANITIZE=ON -DVELLOR_BENCH=OFF)";
  const char* seedText = std::getenv("VELLOR_MONKEY_SEED");
  const unsigned seed = seedText != nullptr ? static_cast<unsigned>(std::strtoul(seedText, nullptr, 10)) : kDefaultSeed;
  std::printf("monkey seed %u (VELLOR_MONKEY_SEED=%u repeats these keys)\n", seed, seed);

  test_support::TempFolder dir(fs::path(SOURCE_DIR) / "sample");
  const std::string log = (dir.path / "sanitizers").string();
  const std::string statuses = (dir.path / "statuses").string();
  // The program again and again: Esc at the main menu ends it, the loop starts it anew.
  const std::string loop =
      "while :; do " + shellQuote(vellor) + " 2>>" + shellQuote(log) + "; echo $? >>" + shellQuote(statuses) + "; done";
  test_support::TerminalOptions o;
  o.folder = dir.path;
  o.env = {{"ASAN_OPTIONS", "exitcode=99:abort_on_error=0"},
           {"UBSAN_OPTIONS", "halt_on_error=1:print_stacktrace=1:exitcode=98"},
           {"LSAN_OPTIONS", "suppressions=" + (fs::path(SOURCE_DIR) / "tests/e2e/window_lsan.supp").string()}};
  test_support::TmuxSession t(loop, o);
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>")) << t.screen();
  // Esc at the main menu, and the start again.
  t.press("Escape");
  ASSERT_FALSE(t.waitForFile(statuses).empty()) << t.screen();
  ASSERT_TRUE(t.waitForText("SELECT    <P,R,U,G,Esc>")) << t.screen();

  std::mt19937 random(seed);
  std::uniform_int_distribution<std::size_t> pick(0, kKeys.size() - 1);
  const auto end = std::chrono::steady_clock::now() + kBudget;
  long sent = 0;
  while (std::chrono::steady_clock::now() < end) {
    std::string batch;
    for (int i = 0; i < kKeysPerSend; ++i) batch += " " + kKeys[pick(random)];
    t.press(batch);
    sent += kKeysPerSend;
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
  }
  std::printf("monkey: %ld keys sent\n", sent);
  std::this_thread::sleep_for(std::chrono::seconds(2));  // the last keys taken

  const std::string found = test_support::readFile(log);
  for (const char* sign : {"ERROR: AddressSanitizer", "runtime error", "ERROR: LeakSanitizer", "SUMMARY:"})
    EXPECT_EQ(found.find(sign), std::string::npos) << "seed " << seed << ":\n" << found.substr(0, 4000);
  std::istringstream ends(test_support::readFile(statuses));
  for (std::string status; std::getline(ends, status);) {
    const int s = std::stoi(status);
    // 98, 99: a sanitizer's; 70: an internal failure; 128 and above: a signal.
    EXPECT_TRUE(s != 98 && s != 99 && s != 70 && s < 128)
        << "seed " << seed << ": the program ended with status " << s << "\n"
        << found;
  }
}

}  // namespace
