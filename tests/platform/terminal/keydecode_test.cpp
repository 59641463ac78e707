// SPDX-License-Identifier: GPL-3.0-or-later
// Terminal bytes to PC keys, without a terminal: every case is fed whole,
// byte by byte at once, and byte by byte 60 ms apart (a slow SSH link),
// and must give the same keys each way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keydecode.h"

namespace platform {
namespace {

const Key kForeign = extendedKey(scan::kForeign);
const Key kEsc = asciiKey(kEscCode);

struct ByteCase {
  const char* what;
  std::string bytes;
  std::vector<Key> want;
};

// Feeds `bytes` starting at `t0`, one chunk of `chunk` bytes every `gapMs`,
// then lets the delay pass with nothing more.
std::vector<Key> feed(const std::string& bytes, std::size_t chunk, std::int64_t gapMs) {
  KeyDecoder d;
  std::vector<Key> keys;
  std::int64_t t = 1000;
  for (std::size_t at = 0; at < bytes.size(); at += chunk, t += gapMs) {
    const std::vector<Key> k = decodeBytes(d, std::string_view(bytes).substr(at, chunk), t);
    keys.insert(keys.end(), k.begin(), k.end());
  }
  const std::vector<Key> late = decodeTimeout(d, t - gapMs + kDefaultEscDelayMs);
  keys.insert(keys.end(), late.begin(), late.end());
  EXPECT_TRUE(d.pending.empty());
  return keys;
}

std::string esc(const std::string& rest) { return "\x1b" + rest; }

TEST(KeyDecoder, ByteSequencesToPcKeysWholeSplitAndLate) {
  const ByteCase cases[] = {
      // characters
      {"letter", "p", {asciiKey('p')}},
      {"capital", "R", {asciiKey('R')}},
      {"digit and blank", "7 ", {asciiKey('7'), asciiKey(' ')}},
      {"carriage return is Enter", "\r", {asciiKey(13)}},
      {"line feed is Enter", "\n", {asciiKey(13)}},
      {"DEL is Backspace", "\x7f", {asciiKey(8)}},
      {"BS is Backspace", "\b", {asciiKey(8)}},
      {"Tab", "\t", {asciiKey(9)}},
      {"Ctrl-C is a key in raw mode", "\x03", {asciiKey(3)}},
      {"NUL is no key", std::string(1, '\0'), {}},
      {"umlaut in the PC set", "\xc3\xa4", {asciiKey(0x84)}},
      {"sharp s", "\xc3\x9f", {asciiKey(0xE1)}},
      {"euro sign has no PC code", "\xe2\x82\xac", {}},
      {"a stray continuation byte is dropped", "\x80q", {asciiKey('q')}},
      {"lone Esc after the delay", esc(""), {kEsc}},
      {"Esc twice", esc("\x1b"), {kEsc, kEsc}},
      // function keys, the VT220 / xterm way and the others
      {"F1 (xterm SS3)", esc("OP"), {extendedKey(59)}},
      {"F4 (xterm SS3)", esc("OS"), {extendedKey(62)}},
      {"F1 (PuTTY, rxvt)", esc("[11~"), {extendedKey(59)}},
      {"F5", esc("[15~"), {extendedKey(63)}},
      {"F6", esc("[17~"), {extendedKey(64)}},
      {"F7", esc("[18~"), {extendedKey(65)}},
      {"F8", esc("[19~"), {extendedKey(66)}},
      {"F9 (VT100 in tmux)", esc("[20~"), {extendedKey(67)}},
      {"F10", esc("[21~"), {extendedKey(68)}},
      {"F11", esc("[23~"), {extendedKey(133)}},
      {"F12", esc("[24~"), {extendedKey(134)}},
      {"F1 (Linux console)", esc("[[A"), {extendedKey(59)}},
      {"F5 (Linux console)", esc("[[E"), {extendedKey(63)}},
      {"Shift-F1", esc("[1;2P"), {extendedKey(84)}},
      {"Ctrl-F1 (old xterm SS3 modifier)", esc("O5P"), {extendedKey(94)}},
      {"Alt-F10", esc("[21;3~"), {extendedKey(113)}},
      {"Shift-F9 is not F9", esc("[20;2~"), {extendedKey(92)}},
      {"Ctrl-F12", esc("[24;5~"), {extendedKey(138)}},
      {"F13 has no PC key", esc("[25~"), {kForeign}},
      // cursor keys
      {"Up (normal mode)", esc("[A"), {extendedKey(72)}},
      {"Down (application mode)", esc("OB"), {extendedKey(80)}},
      {"Right", esc("[C"), {extendedKey(77)}},
      {"Left", esc("OD"), {extendedKey(75)}},
      {"Home", esc("[H"), {extendedKey(71)}},
      {"End", esc("OF"), {extendedKey(79)}},
      {"Home (VT220)", esc("[1~"), {extendedKey(71)}},
      {"End (rxvt)", esc("[8~"), {extendedKey(79)}},
      {"Ins", esc("[2~"), {extendedKey(82)}},
      {"Del", esc("[3~"), {extendedKey(83)}},
      {"PgUp", esc("[5~"), {extendedKey(73)}},
      {"PgDn", esc("[6~"), {extendedKey(81)}},
      {"Shift-Up is Up, as on the PC", esc("[1;2A"), {extendedKey(72)}},
      {"Ctrl-Left", esc("[1;5D"), {extendedKey(115)}},
      {"Alt-Right", esc("[1;3C"), {extendedKey(157)}},
      {"Ctrl-PgDn", esc("[6;5~"), {extendedKey(118)}},
      {"Ctrl-Alt-Del has no PC code", esc("[3;7~"), {kForeign}},
      {"Shift-Tab", esc("[Z"), {extendedKey(15)}},
      {"rxvt Shift-Ins", esc("[2$"), {extendedKey(82)}},
      {"rxvt Ctrl-Home", esc("[7^"), {extendedKey(119)}},
      {"keypad 5 has no PC code", esc("[E"), {kForeign}},
      {"keypad Enter (application keypad)", esc("OM"), {asciiKey(13)}},
      {"keypad 7 (application keypad)", esc("Ow"), {asciiKey('7')}},
      {"keypad minus", esc("Om"), {asciiKey('-')}},
      // Alt with a key: ESC and the key
      {"Alt-P", esc("p"), {extendedKey(25)}},
      {"Alt-Shift-P is Alt-P", esc("P"), {extendedKey(25)}},
      {"Alt-X", esc("x"), {extendedKey(45)}},
      {"Alt-1", esc("1"), {extendedKey(120)}},
      {"Alt-0", esc("0"), {extendedKey(129)}},
      {"Alt-comma has no PC code", esc(","), {kForeign}},
      {"Alt-Enter has no PC code", esc("\r"), {kForeign}},
      {"Alt-umlaut has no PC code", esc("\xc3\xa4"), {kForeign}},
      {"Alt-O after the delay", esc("O"), {extendedKey(24)}},
      {"Alt-[ after the delay", esc("["), {kForeign}},
      // the rest: read whole, one key that matches nothing
      {"unknown CSI final", esc("[1;2y"), {kForeign}},
      {"unknown SS3 final", esc("Oz"), {kForeign}},
      {"kitty Ctrl-a", esc("[97;5u"), {asciiKey(1)}},
      {"bracketed paste marks are no keys", esc("[200~") + "ab" + esc("[201~"), {asciiKey('a'), asciiKey('b')}},
      {"a report no one asked for is no key", esc("[?1;2c"), {}},
      {"a sequence broken by a control code", esc("[1\r"), {kForeign, asciiKey(13)}},
      {"a sequence cut short", esc("[1;"), {kForeign}},
      // several keys in one read, as a paste or a fast typist gives them
      {"keys in a row",
       esc("[A") + "x" + esc("OP") + "\r",
       {extendedKey(72), asciiKey('x'), extendedKey(59), asciiKey(13)}},
      {"Esc then an arrow", esc("\x1b[B"), {kEsc, extendedKey(80)}},
  };
  for (const ByteCase& c : cases) {
    EXPECT_EQ(feed(c.bytes, c.bytes.size() + 1, 0), c.want) << c.what << ": whole";
    EXPECT_EQ(feed(c.bytes, 1, 0), c.want) << c.what << ": split";
    EXPECT_EQ(feed(c.bytes, 1, 60), c.want) << c.what << ": 60 ms apart";
  }
}

TEST(KeyDecoder, LoneEscIsEscOnlyAfterTheDelay) {
  KeyDecoder d;
  EXPECT_TRUE(decodeBytes(d, "\x1b", 1000).empty());
  EXPECT_EQ(msUntilTimeout(d, 1000), 100);
  EXPECT_TRUE(decodeTimeout(d, 1099).empty()) << "an arrow's next byte may still come";
  EXPECT_EQ(msUntilTimeout(d, 1099), 1);
  EXPECT_EQ(decodeTimeout(d, 1100), std::vector<Key>{kEsc});
  EXPECT_EQ(msUntilTimeout(d, 1100), -1);
}

TEST(KeyDecoder, BytesLaterThanTheDelayStartAnew) {
  KeyDecoder d;
  EXPECT_TRUE(decodeBytes(d, "\x1b", 1000).empty());
  // 'p' 150 ms after the ESC: the user pressed Esc, then p.
  EXPECT_EQ(decodeBytes(d, "p", 1150), (std::vector<Key>{kEsc, asciiKey('p')}));
  // A sequence whose rest comes too late is one foreign key, the rest
  // ordinary characters.
  EXPECT_TRUE(decodeBytes(d, "\x1b[2", 2000).empty());
  EXPECT_EQ(decodeBytes(d, "0~", 2300), (std::vector<Key>{kForeign, asciiKey('0'), asciiKey('~')}));
}

TEST(KeyDecoder, TheDelayRunsFromTheLastByte) {
  KeyDecoder d;
  // Every byte 90 ms after the one before: 360 ms in all, still F9.
  std::vector<Key> keys;
  const std::string f9 = "\x1b[20~";
  for (std::size_t i = 0; i < f9.size(); ++i) {
    const std::vector<Key> k = decodeBytes(d, f9.substr(i, 1), 1000 + 90 * static_cast<std::int64_t>(i));
    keys.insert(keys.end(), k.begin(), k.end());
    EXPECT_TRUE(decodeTimeout(d, 1000 + 90 * static_cast<std::int64_t>(i) + 89).empty());
  }
  EXPECT_EQ(keys, std::vector<Key>{extendedKey(scan::kF9)});
}

TEST(KeyDecoder, EscDelayFromTheEnvironment) {
  struct Case {
    const char* value;
    int want;
  };
  const Case cases[] = {{nullptr, 100}, {"", 100},   {"250", 250},  {"0", 0},     {"2000", 2000},
                        {"2001", 100},  {"-5", 100}, {"25ms", 100}, {"fast", 100}};
  for (const Case& c : cases) EXPECT_EQ(escDelayFrom(c.value), c.want) << (c.value ? c.value : "unset");
  KeyDecoder d;
  d.escDelayMs = 0;
  EXPECT_TRUE(decodeBytes(d, "\x1b", 5).empty());
  EXPECT_EQ(decodeTimeout(d, 5), std::vector<Key>{kEsc}) << "ESCDELAY=0: Esc at once";
}

TEST(KeyDecoder, ForeignKeyIsExtendedAndNoTrappedKey) {
  EXPECT_TRUE(isExtended(kForeign));
  EXPECT_EQ(trapIndexOf(kForeign), -1);
  // 'A' and F7's scan code are both 65, and stay apart.
  EXPECT_NE(asciiKey(65), extendedKey(scan::kF7));
}

}  // namespace
}  // namespace platform
