// SPDX-License-Identifier: GPL-3.0-or-later
// A headless PC for tests: the keyboard is a script, the clocks are
// virtual, nothing is shown. When the script runs out while the program
// waits for a key, ScriptExhausted is thrown with a dump of the screen.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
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
  std::int64_t waitMs = 0;       // for a wait item: virtual time that passes with no key
  std::function<void()> action;  // for an action item: what happens outside the program meanwhile
};

struct HeadlessPc {
  Pc pc;
  std::deque<ScriptItem> script;
  std::int64_t monotonicMs = 0;
  std::int64_t utcMs = 0;     // host UTC, Unix ms; the PC clock adds pc.clock.offsetMs
  std::vector<Tone> sounded;  // what the host was asked to sound
  int bells = 0;              // times the host's bell rang (the host has no sound)
  // A poll (INKEY$) lets this much virtual time pass, so a program that only
  // polls sees its clock move and gets through idle items.
  std::int64_t pollStepMs = 1;
  // Virtual time that may pass in polls and timed waits once the script is
  // empty before ScriptExhausted ends the test (a program polling forever).
  std::int64_t exhaustedAfterMs = 600000;
  std::int64_t idleAfterScriptMs = 0;

  // Work dir for the DOS files; drive C is that directory.
  explicit HeadlessPc(const std::filesystem::path& workDir);
  HeadlessPc(const HeadlessPc&) = delete;
  HeadlessPc& operator=(const HeadlessPc&) = delete;

  // Script: the front key is delivered at the program's next wait for input
  // (a key wait, a timed pause, a poll, the length of a sounding tone), one
  // key per wait, in order; an idle item lets its time pass in those waits
  // first. Waiting for a key with the script empty throws ScriptExhausted.
  void type(std::string_view text);  // one key per byte; "\r" Enter, "\x1b" Esc, "\b" Backspace
  void press(Key k);
  void idle(std::int64_t ms);  // time passes without a key
  // Something done outside the program (another program writes a file)
  // when the program next waits for input, before the next key.
  void meanwhile(std::function<void()> action);
  // Keys already in the type-ahead buffer before the program looks.
  void typeAhead(std::string_view text);
  void setUtc(const CivilTime& t);
};

}  // namespace platform
