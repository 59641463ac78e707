// SPDX-License-Identifier: GPL-3.0-or-later
// What a destination's state stands for as a parallel-port status byte.
#include <gtest/gtest.h>

#include "platform/printer/printer.h"

namespace {

struct StateCase {
  int ippState;
  const char* reasons;
  bool accepting;
  int status;
};

class PrinterStateMapping : public ::testing::TestWithParam<StateCase> {};

TEST_P(PrinterStateMapping, GivesTheStatusByte) {
  const StateCase& c = GetParam();
  EXPECT_EQ(platform::statusForPrinterState(c.ippState, c.reasons, c.accepting), c.status)
      << "state " << c.ippState << " reasons '" << c.reasons << "' accepting " << c.accepting;
}

INSTANTIATE_TEST_SUITE_P(
    PrinterState, PrinterStateMapping,
    ::testing::Values(StateCase{platform::kIppIdle, "none", true, 192}, StateCase{platform::kIppIdle, "", true, 192},
                      StateCase{platform::kIppProcessing, "none", true, 64},
                      StateCase{platform::kIppProcessing, "toner-low-warning", true, 64},
                      StateCase{platform::kIppIdle, "media-empty", true, 96},
                      StateCase{platform::kIppProcessing, "media-empty-error", true, 96},
                      StateCase{platform::kIppIdle, "toner-low-report, media-empty-warning", true, 96},
                      // paper out wins over the stop the backend's failure caused
                      StateCase{platform::kIppStopped, "paused,media-empty-error", false, 96},
                      StateCase{platform::kIppStopped, "paused", true, 128},
                      StateCase{platform::kIppStopped, "none", true, 128},
                      StateCase{platform::kIppIdle, "none", false, 128},
                      StateCase{platform::kIppIdle, "offline-report", true, 128},
                      StateCase{platform::kIppProcessing, "offline-report", true, 128},
                      // a reason only resembling another does not count
                      StateCase{platform::kIppIdle, "xmedia-empty", true, 192}));

}  // namespace
