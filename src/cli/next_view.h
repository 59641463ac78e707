// SPDX-License-Identifier: GPL-3.0-or-later
// The live view of `vellor next --watch`, drawn into a frame of any size
// from 80 x 24: the passes with their countdowns (those in progress first,
// with their elevation now), the sky plot of the chosen pass, the chosen
// satellite's azimuth, elevation, range, range rate and received beacon
// frequency, the last message, and the keys. Pure: the presenter shows it.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "cli/next_list.h"
#include "cli/next_satellites.h"
#include "platform/terminal/frame.h"

namespace cli {

constexpr int kLeastViewCols = 80, kLeastViewRows = 24;
constexpr int kTrackStepSeconds = 10;  // the sky plot's track is sampled this often from AOS, and at LOS

struct PassKey {
  std::size_t satellite = 0;
  std::int64_t aosUnix = 0;
  friend bool operator==(const PassKey&, const PassKey&) = default;
};

struct NextView {
  records::GroundStation station;
  NextPasses report;  // the passes from some time before now
  std::int64_t nowUnix = 0;
  std::optional<PassKey> chosen;         // the pass the user chose; the first when it is gone
  std::optional<std::size_t> following;  // the satellite the rotator and radio follow
  bool rigConfigured = false;
  std::vector<std::string> messages;  // the latest last
};

// The passes not yet set at the view's now, in AOS order (so those up come first).
std::vector<passes::ListedPass> viewPasses(const NextView& v);
// Index of the chosen pass in viewPasses (0 when it is gone or none was chosen).
std::size_t chosenIndex(const NextView& v, const std::vector<passes::ListedPass>& list);
// Moves the choice `step` rows (clamped).
void moveChoice(NextView& v, int step);

platform::Frame drawNextView(const NextView& v, const std::vector<NextSatellite>& sats, int cols, int rows);

}  // namespace cli
