// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/small_disk.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <string>

namespace test_support {

SmallDisk::SmallDisk(const std::filesystem::path& f, std::size_t bytes) : folder(f) {
  std::filesystem::create_directories(folder);
  // A namespace of our own, its mounts not passed back to the system's.
  static bool ownNamespace =
      ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  if (!ownNamespace) return;
  std::string options = "size=" + std::to_string(bytes);
  mounted = ::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
}

SmallDisk::~SmallDisk() {
  if (mounted) ::umount2(folder.c_str(), MNT_DETACH);
}

void SmallDisk::fill() const {
  int fd = ::open((folder / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  char block[4096] = {};
  while (::write(fd, block, sizeof block) > 0) {
  }
  // The last part of a page.
  while (::write(fd, block, 1) > 0) {
  }
  ::close(fd);
}

}  // namespace test_support
