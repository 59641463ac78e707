// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal input to PC keys: the bytes a terminal sends (characters in
// UTF-8, control codes, escape sequences of CSI and SS3 form with their
// parameters and modifiers, Alt+key as ESC and the key) decoded into the
// keys a PC keyboard gives. Pure and driven by the caller's clock, so it is
// tested without a terminal, with bytes arriving whole, split and late.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

// A lone ESC is the Esc key only when no byte follows within this time: over
// a slow link (SSH) the bytes of one escape sequence arrive tens of
// milliseconds apart. The environment's ESCDELAY (milliseconds) sets it.
constexpr int kDefaultEscDelayMs = 100;
constexpr int kLongestEscDelayMs = 2000;

// ESCDELAY as given in the environment (nullptr when unset): a whole number
// of milliseconds from 0 to kLongestEscDelayMs, else the default.
int escDelayFrom(const char* value);

struct KeyDecoder {
  std::string pending;          // the bytes of a key not yet complete
  std::int64_t lastByteMs = 0;  // when the last of them arrived
  int escDelayMs = kDefaultEscDelayMs;
};

// Bytes arriving at `nowMs`: the keys they complete, in order. Bytes still
// pending from before that came longer than the delay ago are ended first.
std::vector<Key> decodeBytes(KeyDecoder& d, std::string_view bytes, std::int64_t nowMs);
// No byte came: once the delay has passed since the last one, what is
// pending becomes keys (a lone ESC the Esc key, ESC and a letter Alt+letter,
// an unfinished sequence a key that matches nothing).
std::vector<Key> decodeTimeout(KeyDecoder& d, std::int64_t nowMs);
// Milliseconds until pending bytes are ended by decodeTimeout; -1 when
// nothing is pending.
std::int64_t msUntilTimeout(const KeyDecoder& d, std::int64_t nowMs);

}  // namespace platform
