// SPDX-License-Identifier: GPL-3.0-or-later
// The headless host: keys from a script, virtual clocks, nothing shown.
#include "platform/headless.h"

#include <algorithm>
#include <string>

namespace platform {
namespace {

const CivilTime kDefaultUtc{1990, 4, 15, 12, 30, 0, 0};

bool frontIsKey(const HeadlessPc& h) { return !h.script.empty() && h.script.front().isKey; }

void deliverFront(HeadlessPc& h) {
  keyFromUser(h.pc, h.script.front().key);
  h.script.pop_front();
}

void advance(HeadlessPc& h, std::int64_t ms) {
  h.monotonicMs += ms;
  h.utcMs += ms;
}

[[noreturn]] void exhausted(const HeadlessPc& h, const std::string& why) {
  throw ScriptExhausted("key script exhausted: " + why + "; screen:\n" + screenDump(h.pc.screen));
}

// Time passing with nothing left in the script.
void idleAfterScript(HeadlessPc& h, std::int64_t ms) {
  advance(h, ms);
  h.idleAfterScriptMs += ms;
  if (h.idleAfterScriptMs > h.exhaustedAfterMs)
    exhausted(h, "the program kept polling or pausing for " + std::to_string(h.idleAfterScriptMs) +
                     " ms with no key to come");
}

// Lets up to `ms` pass against the front idle item; answers the time used.
std::int64_t consumeIdle(HeadlessPc& h, std::int64_t ms) {
  ScriptItem& item = h.script.front();
  const std::int64_t step = std::min(ms, item.waitMs);
  advance(h, step);
  item.waitMs -= step;
  if (item.waitMs <= 0) h.script.pop_front();
  return step;
}

// The action items at the front of the script, done in order.
void runActions(HeadlessPc& h) {
  while (!h.script.empty() && h.script.front().action) {
    std::function<void()> action = std::move(h.script.front().action);
    h.script.pop_front();
    action();
  }
}

void waitInput(HeadlessPc& h, std::int64_t timeoutMs) {
  runActions(h);
  if (timeoutMs == 0) {
    if (frontIsKey(h))
      deliverFront(h);
    else if (!h.script.empty())
      consumeIdle(h, h.pollStepMs);
    else
      idleAfterScript(h, h.pollStepMs);
    return;
  }
  std::int64_t left = timeoutMs;
  while (timeoutMs < 0 || left > 0) {
    if (frontIsKey(h)) {
      deliverFront(h);
      return;
    }
    if (h.script.empty()) {
      if (timeoutMs < 0) exhausted(h, "the program waits for a key");
      idleAfterScript(h, left);
      return;
    }
    const std::int64_t used = consumeIdle(h, timeoutMs < 0 ? h.script.front().waitMs : left);
    left -= used;
    runActions(h);
  }
}

}  // namespace

HeadlessPc::HeadlessPc(const std::filesystem::path& workDir) {
  initTextScreen(pc.screen);
  pc.files.workDir = workDir;
  utcMs = unixMsFromCivil(kDefaultUtc);
  pc.host.waitInput = [this](Pc&, std::int64_t timeoutMs) { platform::waitInput(*this, timeoutMs); };
  pc.host.monotonicMs = [this] { return monotonicMs; };
  pc.host.utcNowMs = [this] { return utcMs; };
  pc.host.sound = [this](const Tone& t) { sounded.push_back(t); };
  pc.host.bell = [this] { ++bells; };
}

void HeadlessPc::type(std::string_view text) {
  for (char c : text) press(asciiKey(static_cast<std::uint8_t>(c)));
}

void HeadlessPc::press(Key k) { script.push_back(ScriptItem{true, k, 0, {}}); }

void HeadlessPc::idle(std::int64_t ms) {
  if (ms > 0) script.push_back(ScriptItem{false, Key{}, ms, {}});
}

void HeadlessPc::meanwhile(std::function<void()> action) {
  script.push_back(ScriptItem{false, Key{}, 0, std::move(action)});
}

void HeadlessPc::typeAhead(std::string_view text) {
  for (char c : text) deliverKey(pc.keyboard, asciiKey(static_cast<std::uint8_t>(c)));
}

void HeadlessPc::setUtc(const CivilTime& t) { utcMs = unixMsFromCivil(t); }

}  // namespace platform
