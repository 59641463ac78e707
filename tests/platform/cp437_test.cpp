// SPDX-License-Identifier: GPL-3.0-or-later
// The PC character set table.
#include <gtest/gtest.h>

#include "platform/cp437.h"

namespace platform {
namespace {

TEST(Cp437, GlyphsOfTheCodesInUse) {
  const struct {
    std::uint8_t code;
    char32_t glyph;
  } cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {10, U'\u25D9'},  {13, U'\u266A'},  {17, U'\u25C4'},
      {27, U'\u2190'},  {31, U'\u25BC'},  {32, U' '},       {65, U'A'},       {126, U'~'},      {127, U'\u2302'},
      {128, U'\u00C7'}, {176, U'\u2591'}, {177, U'\u2592'}, {178, U'\u2593'}, {196, U'\u2500'}, {217, U'\u2518'},
      {219, U'\u2588'}, {225, U'\u00DF'}, {255, U'\u00A0'},
  };
  for (const auto& c : cases) EXPECT_EQ(cp437ToUnicode(c.code), c.glyph) << int(c.code);
}

TEST(Cp437, NoCodeShowsAsAControlCharacter) {
  for (int code = 0; code < 256; ++code) {
    const char32_t g = cp437ToUnicode(static_cast<std::uint8_t>(code));
    EXPECT_TRUE(g >= 0x20 && !(g >= 0x7F && g < 0xA0)) << code;
  }
}

TEST(Cp437, UpperHalfRoundTripsThroughUnicode) {
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    EXPECT_EQ(unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(code))), code) << code;
  }
  EXPECT_EQ(unicodeToCp437(U'\u20AC'), std::nullopt);  // the euro sign is not in the set
}

TEST(Cp437, Utf8Text) {
  EXPECT_EQ(cp437ToUtf8("\x11\xC4\xD9"), "\u25C4\u2500\u2518");  // the Enter-key symbol
  EXPECT_EQ(cp437ToUtf8("OK \xB0"), "OK \u2591");
  EXPECT_EQ(utf8Of(U'\U0001F600'), "\xF0\x9F\x98\x80");
}

}  // namespace
}  // namespace platform
