// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/progress_bar.h"

#include <string>

namespace cli {

namespace {
constexpr auto kQuietFor = std::chrono::milliseconds(500);
constexpr std::size_t kBarWidth = 40;  // characters
}  // namespace

void showProgress(ProgressBar& bar, std::size_t done, std::size_t total) {
  if (!bar.enabled || total == 0) return;
  if (!bar.drawn && std::chrono::steady_clock::now() - bar.started < kQuietFor) return;
  std::size_t filled = done * kBarWidth / total;
  bar.err << "\r[" << std::string(filled, '#') << std::string(kBarWidth - filled, ' ') << "] " << done << "/" << total
          << " satellites" << std::flush;
  bar.drawn = true;
}

void endProgress(ProgressBar& bar) {
  if (!bar.drawn) return;
  bar.err << "\r" << std::string(kBarWidth + 40, ' ') << "\r" << std::flush;
  bar.drawn = false;
}

}  // namespace cli
