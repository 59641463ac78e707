// SPDX-License-Identifier: GPL-3.0-or-later
// A progress bar on standard error for long work, drawn only when standard
// error is a terminal and the work has taken more than half a second.
#pragma once
#include <chrono>
#include <cstddef>
#include <ostream>

namespace cli {

struct ProgressBar {
  std::ostream& err;
  bool enabled = false;
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  bool drawn = false;
};

void showProgress(ProgressBar& bar, std::size_t done, std::size_t total);
// Removes the bar, so the results start on a clean line.
void endProgress(ProgressBar& bar);

}  // namespace cli
