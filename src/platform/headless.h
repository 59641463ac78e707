// A headless PC for tests: the keyboard is a script, the clocks are
// virtual, nothing is shown. When the script runs out while the program
// waits for a key, ScriptExhausted is thrown with a dump of the screen.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "platform/pc.h"

namespace platform {

struct ScriptExhausted : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ScriptItem {
  bool isKey = true;
  Key key{};
  std::int64_t waitMs = 0;  // for a wait item: virtual time that passes with no key
};

struct HeadlessPc {
  Pc pc;
  std::deque<ScriptItem> script;
  std::int64_t monotonicMs = 0;
  std::int64_t utcMs = 0;  // host UTC, Unix ms; the PC clock adds pc.clock.offsetMs
  std::vector<Tone> sounded;  // what the host was asked to sound

  // Work dir for the DOS files; drive C is that directory.
  explicit HeadlessPc(const std::filesystem::path& workDir);
  HeadlessPc(const HeadlessPc&) = delete;
  HeadlessPc& operator=(const HeadlessPc&) = delete;

  // Script: keys arrive one per wait of the program, in order.
  void type(std::string_view text);  // one key per byte; "\r" Enter, "\x1b" Esc, "\b" Backspace
  void press(Key k);
  void idle(std::int64_t ms);  // time passes without a key
  // Keys already in the type-ahead buffer before the program looks.
  void typeAhead(std::string_view text);
  void setUtc(const CivilTime& t);
};

}  // namespace platform
