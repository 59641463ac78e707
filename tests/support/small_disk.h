// SPDX-License-Identifier: GPL-3.0-or-later
// A real full disk for a test: a tmpfs of a few kilobytes mounted on a
// folder, in a mount namespace of the test process's own, so nothing
// outside sees it and it goes when the process ends (the programs the test
// starts inherit it). Needs root (CAP_SYS_ADMIN); where the process may not
// mount, `mounted` is false and the test says it cannot run.
#pragma once
#include <cstddef>
#include <filesystem>

namespace test_support {

struct SmallDisk {
  SmallDisk(const std::filesystem::path& folder, std::size_t bytes);
  ~SmallDisk();  // unmounted
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  // Writes a file "filler" until the disk takes no more.
  void fill() const;

  std::filesystem::path folder;
  bool mounted = false;
};

}  // namespace test_support
