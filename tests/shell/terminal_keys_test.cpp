// SPDX-License-Identifier: GPL-3.0-or-later
// What the screens make of the bytes a terminal sends: each sequence is
// decoded whole, split byte by byte and with its bytes 60 ms apart (below
// the Esc delay, as over a slow link), and the keys go to the main menu, to
// a line entry and to the trapped keys of tracking.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "console/console.h"
#include "platform/headless.h"
#include "platform/terminal/keydecode.h"
#include "shell/startup.h"
#include "support/temp_folder.h"

namespace fs = std::filesystem;

namespace {

using platform::Key;

std::vector<Key> decoded(const std::string& bytes, std::size_t chunk, std::int64_t gapMs) {
  platform::KeyDecoder d;
  std::vector<Key> keys;
  std::int64_t t = 0;
  for (std::size_t at = 0; at < bytes.size(); at += chunk, t += gapMs) {
    const std::vector<Key> k = platform::decodeBytes(d, std::string_view(bytes).substr(at, chunk), t);
    keys.insert(keys.end(), k.begin(), k.end());
  }
  const std::vector<Key> late = platform::decodeTimeout(d, t + platform::kDefaultEscDelayMs);
  keys.insert(keys.end(), late.begin(), late.end());
  return keys;
}

enum class Menu { ErrorBeep, Ends };

struct TerminalKeyCase {
  const char* what;
  std::string bytes;
  Menu menu;                      // what the main menu does with the key
  const char* entered;            // a line entry of the key, then "ok" and Enter
  std::optional<int> trappedKey;  // tracking: the trap it sets (0-3 for F7-F10)
};

std::string esc(const std::string& rest) { return "\x1b" + rest; }

const TerminalKeyCase kCases[] = {
    {"Alt+P", esc("p"), Menu::ErrorBeep, "ok", std::nullopt},
    {"PuTTY's F1", esc("[11~"), Menu::ErrorBeep, "ok", std::nullopt},
    {"an unknown sequence", esc("[1;2y"), Menu::ErrorBeep, "ok", std::nullopt},
    {"Up", esc("[A"), Menu::ErrorBeep, "ok", std::nullopt},
    {"Up in application mode", esc("OA"), Menu::ErrorBeep, "ok", std::nullopt},
    {"Alt+O", esc("O"), Menu::ErrorBeep, "ok", std::nullopt},
    {"F7", esc("[18~"), Menu::ErrorBeep, "ok", 0},
    {"F8", esc("[19~"), Menu::ErrorBeep, "ok", 1},
    {"F9 as VT100 and xterm send it", esc("[20~"), Menu::ErrorBeep, "ok", 2},
    {"F10", esc("[21~"), Menu::ErrorBeep, "ok", 3},
    {"Shift+F9 is not F9", esc("[20;2~"), Menu::ErrorBeep, "ok", std::nullopt},
    {"keypad 7 in application mode", esc("Ow"), Menu::ErrorBeep, "7ok", std::nullopt},
    {"a lone Esc", esc(""), Menu::Ends, "ok", std::nullopt},
};

struct TerminalKeys : ::testing::Test {
  test_support::TempFolder folder{fs::path(SOURCE_DIR) / "sample"};  // the three data files among them
  const fs::path& dir = folder.path;
};

int errorBeeps(const std::vector<platform::Tone>& log) {
  // The error beep: eight 990 Hz tones of one tick; the chime has one.
  int oneTick = 0, chimes = 0;
  for (const platform::Tone& t : log) {
    oneTick += t.frequencyHz == 990 && t.ticks == 1;
    chimes += t.frequencyHz == 990 && t.ticks == 3;
  }
  return (oneTick - chimes) / 8;
}

TEST_F(TerminalKeys, WholeSplitOrLateEverySequenceIsOneKeyForTheScreens) {
  for (const TerminalKeyCase& c : kCases) {
    const std::vector<Key> whole = decoded(c.bytes, c.bytes.size(), 0);
    ASSERT_EQ(whole.size(), 1u) << c.what;
    EXPECT_EQ(decoded(c.bytes, 1, 0), whole) << c.what << ": split";
    EXPECT_EQ(decoded(c.bytes, 1, 60), whole) << c.what << ": 60 ms apart";
    const Key key = whole.front();

    {  // the main menu: the key, then Esc
      platform::HeadlessPc h(dir);
      h.press(key);
      if (c.menu != Menu::Ends) h.press(platform::asciiKey(platform::kEscCode));
      EXPECT_EQ(shell::runVellor(h.pc), 0) << c.what;
      EXPECT_TRUE(h.script.empty()) << c.what << ": the menu went on to the last key";
      EXPECT_EQ(errorBeeps(h.pc.speaker.log), c.menu == Menu::ErrorBeep ? 1 : 0) << c.what;
    }
    {  // a line entry
      platform::HeadlessPc h(dir);
      h.press(key);
      h.type("ok\r");
      EXPECT_EQ(console::enterText(h.pc, "NAME", {}), c.entered) << c.what;
    }
    {  // tracking: F7-F10 trapped, as the loop switches them on
      platform::HeadlessPc h(dir);
      for (int i = 0; i < platform::kTrapKeys; ++i) platform::setTrap(h.pc.keyboard, i, platform::TrapState::On);
      platform::keyFromUser(h.pc, key);
      EXPECT_EQ(platform::takePendingTrap(h.pc.keyboard), c.trappedKey) << c.what;
      EXPECT_EQ(platform::peekKey(h.pc.keyboard).has_value(), !c.trappedKey.has_value())
          << c.what << ": an untrapped key waits in the buffer (tracking takes and ignores it)";
    }
  }
}

}  // namespace
