// SPDX-License-Identifier: GPL-3.0-or-later
// The recognised lines of a bulletin and the cleaning of name lines.
#include <gtest/gtest.h>

#include "converter/bulletin.h"
#include "converter/elconv.h"

namespace {

struct LineCase {
  std::string line;
  bool sync, prepared, header;
};

TEST(Bulletin, RecognisedLinesAreExactAndCaseSensitive) {
  const LineCase cases[] = {
      {"- Current NASA Prediction *** \n", false, true, true},
      {"- Current NASA Prediction ***", false, true, true},
      {"- Current NASA Prediction **\n", false, false, true},
      {"- Current NASA Elements of today\n", false, false, true},
      {"- Current NASA", false, false, true},
      {"- Current NAS\n", false, false, false},
      {"- current NASA Prediction *** \n", false, false, false},
      {" - Current NASA Prediction *** \n", false, false, false},
      {"- Current Two-Line Element Sets #018 -\n", true, false, false},
      {"- Current Two-Line Eleme", true, false, false},
      {"- Current Two-Line Elem\n", false, false, false},
      {"- CURRENT TWO-LINE ELEMENT SETS\n", false, false, false},
      {"", false, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(converter::isSyncLine(c.line), c.sync) << c.line;
    EXPECT_EQ(converter::isPreparedHeader(c.line), c.prepared) << c.line;
    EXPECT_EQ(converter::passesHeaderTest(c.line), c.header) << c.line;
  }
  EXPECT_EQ(converter::kPreparedHeaderLine.size(), 30u);
  EXPECT_TRUE(converter::isPreparedHeader(converter::kPreparedHeaderLine));
}

struct NameCase {
  std::string line;
  std::string field;
};

TEST(CleanName, BlanksInsideBecomeUnderscoresAndTheRestIsPadded) {
  const NameCase cases[] = {
      {"OSCAR 13\n", "OSCAR_13  "},
      {"oscar 13\n", "OSCAR_13  "},
      {"MIR\n", "MIR       "},
      {"MIR", "MIR       "},  // last line without a line end
      {"METEOR 2-17\n", "METEOR_2- "},
      {" NOAA 9\n", "_NOAA_9   "},
      {"AB\tCD\n", "AB CD     "},
      {"AB  CD\n", "AB__CD    "},
      {"NOAA 15                 \n", "NOAA_15   "},
      {"\n", "          "},
      {std::string("AB\0CD\n", 6), "AB        "},  // the copy stops at a NUL
      {"123456789X\n", "123456789 "},
      {"a\x01 b\n", "A\x01_B      "},
      {"\xE9t\xE9 1\n", "\xE9T\xE9_1     "},  // codes above 127 kept, not upper-cased
  };
  for (const auto& c : cases) EXPECT_EQ(converter::cleanName(c.line), c.field) << c.line;
}

}  // namespace
