// SPDX-License-Identifier: GPL-3.0-or-later
// Snapshots a user takes of the screen (a key, or SIGUSR1): the monitor
// picture written as a PNG into the data folder under a name with the date
// and time, e.g. vellor-20261221-020304.png (UTC).
#pragma once
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/picture.h"

namespace platform {

// The file a snapshot taken at `utcMs` (Unix milliseconds) goes to in
// `dir`: vellor-yyyymmdd-hhmmss.png, or with -2, -3, ... before ".png"
// when that name is taken already.
std::filesystem::path snapshotPath(const std::filesystem::path& dir, std::int64_t utcMs);

// Writes the picture; the file written, nothing when it could not be.
std::optional<std::filesystem::path> saveSnapshot(const Picture& p, const std::filesystem::path& dir,
                                                  std::int64_t utcMs);

// SIGUSR1 asks the presenter for a snapshot: the handler only raises a
// flag, which the presenter takes at its next look for input.
void installSnapshotSignal();
void restoreSnapshotSignal();
bool takeSnapshotRequest();  // true once per SIGUSR1 received

}  // namespace platform
