// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshot names, the PNG file, and the SIGUSR1 request flag.
#include "platform/snapshot.h"

#include <cstdio>
#include <string>
#include <system_error>

#include "platform/clock.h"
#include "platform/png_snapshot.h"

namespace platform {
namespace {

volatile std::sig_atomic_t snapshotRequested = 0;
struct sigaction savedUsr1 = {};
bool usr1Installed = false;

void onSnapshotSignal(int) { snapshotRequested = 1; }

}  // namespace

// Mend: on DOS Print Screen went to the printer; here F12 and SIGUSR1 write a PNG into the data
// folder (docs/fidelity.md, Snapshots).
std::filesystem::path snapshotPath(const std::filesystem::path& dir, std::int64_t utcMs) {
  const CivilTime t = civilFromUnixMs(utcMs);
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "vellor-%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::error_code ec;
  std::filesystem::path path = dir / (std::string(stamp) + ".png");
  for (int n = 2; std::filesystem::exists(path, ec) && n < 1000; ++n)
    path = dir / (std::string(stamp) + "-" + std::to_string(n) + ".png");
  return path;
}

std::optional<std::filesystem::path> saveSnapshot(const Picture& p, const std::filesystem::path& dir,
                                                  std::int64_t utcMs) {
  // Written under a temporary name and renamed when complete, so no one
  // ever finds half a picture under the snapshot's name.
  const std::filesystem::path path = snapshotPath(dir, utcMs);
  std::filesystem::path partial = path;
  partial += ".part";
  if (!writePicturePng(p, partial)) return std::nullopt;
  std::error_code ec;
  std::filesystem::rename(partial, path, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return std::nullopt;
  }
  return path;
}

void installSnapshotSignal() {
  if (usr1Installed) return;
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = onSnapshotSignal;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR1, &sa, &savedUsr1);
  usr1Installed = true;
}

void restoreSnapshotSignal() {
  if (!usr1Installed) return;
  sigaction(SIGUSR1, &savedUsr1, nullptr);
  usr1Installed = false;
}

bool takeSnapshotRequest() {
  if (snapshotRequested == 0) return false;
  snapshotRequested = 0;
  return true;
}

}  // namespace platform
