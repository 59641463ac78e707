// SPDX-License-Identifier: GPL-3.0-or-later
// The size the terminal presenter asks a small terminal for, and the bytes
// of the request.
#include <gtest/gtest.h>

#include "platform/terminal/window_size.h"

namespace platform {
namespace {

TEST(WindowSize, TheRequestIsXtermsWindowOperationEight) {
  EXPECT_EQ(windowSizeRequest({25, 80}), "\x1b[8;25;80t");
  EXPECT_EQ(windowSizeRequest({24, 132}), "\x1b[8;24;132t");
}

TEST(WindowSize, ASmallTerminalIsAskedForThePcScreenKeepingWhatIsLargerAlready) {
  struct Case {
    TerminalSize now, want;
  };
  const TerminalSize pc{25, 80};
  const Case cases[] = {
      {{24, 80}, {25, 80}},    // the common default
      {{20, 60}, {25, 80}},    // smaller both ways
      {{24, 132}, {25, 132}},  // wide enough already: stays wide
      {{50, 70}, {50, 80}},    // tall enough already: stays tall
      {{25, 80}, {25, 80}},    // large enough: the same, nothing to ask
      {{40, 120}, {40, 120}},
  };
  for (const Case& c : cases) EXPECT_EQ(sizeToAskFor(c.now, pc), c.want) << c.now.rows << " x " << c.now.columns;
}

}  // namespace
}  // namespace platform
