// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/data_folder.h"

#include <system_error>

#include "platform/error.h"
#include "platform/files.h"

namespace platform {

namespace fs = std::filesystem;

fs::path sampleFolderBeside(const fs::path& programDir) {
  return (programDir / ".." / "share" / "vellor" / "sample").lexically_normal();
}

bool makeFolder(const fs::path& dir, std::string& why) {
  std::error_code ec;
  if (fs::is_directory(dir, ec)) return true;
  if (fs::exists(dir, ec)) {
    why = "it exists and is not a folder";
    return false;
  }
  fs::create_directories(dir, ec);
  if (ec) why = ec.message();
  return !ec;
}

std::optional<std::string> readWholeFile(const fs::path& path) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  auto bytes = readFileStart(path, static_cast<std::size_t>(size));
  if (!bytes || bytes->size() != size) return std::nullopt;  // changed or unreadable while being read
  return std::string(bytes->begin(), bytes->end());
}

bool writeWholeFile(const fs::path& target, std::string_view bytes) {
  try {
    ReplacingWriter w = beginReplace(target, false);
    if (writeBytes(w, bytes) != bytes.size()) {
      abandonReplace(w);
      return false;
    }
    return commitReplace(w);
  } catch (const DosError&) {
    return false;
  }
}

}  // namespace platform
