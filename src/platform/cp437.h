// SPDX-License-Identifier: GPL-3.0-or-later
// The PC character set (code page 437) and its Unicode glyphs. Codes 0-31
// and 127 are the PC's graphic characters (17 is U+25C4, 176 U+2591), never
// control characters; code 0 shows as a blank.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

char32_t cp437ToUnicode(std::uint8_t code);
// The CP437 code of a Unicode character, nullopt when the set has none.
// Codes 1-31 and 127 are not answered: typed or read text never means a glyph.
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);
// UTF-8 encoding of one character.
std::string utf8Of(char32_t ch);
// A CP437 text as UTF-8.
std::string cp437ToUtf8(std::string_view cp437);

}  // namespace platform
