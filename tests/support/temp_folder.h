// SPDX-License-Identifier: GPL-3.0-or-later
// A temporary folder for one test, removed with everything in it.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct TempFolder {
  std::filesystem::path path;
  // A fresh folder under the system's temporary folder; with `copyFrom`,
  // that folder's files copied into it.
  explicit TempFolder(const std::filesystem::path& copyFrom = {});
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  void write(const std::string& name, const std::string& bytes) const;
  std::string read(const std::string& name) const;  // empty when missing
  bool has(const std::string& name) const;
  std::vector<std::string> names() const;  // sorted
};

// A copy of a program that any user may run, in a fresh folder of mode
// 0755: the build tree may lie in a folder only its owner can enter
// (mktemp -d makes 0700), and a test that runs the program as user nobody
// must reach it.
struct ProgramCopy {
  explicit ProgramCopy(const std::filesystem::path& program);
  TempFolder folder;
  std::filesystem::path path;  // the copy
};

// The whole file as bytes; empty when it cannot be read.
std::string readFile(const std::filesystem::path& p);

// Compares `got` with the golden file; VELLOR_UPDATE_GOLDEN=1 rewrites the
// golden instead (review the difference before committing it). Empty when
// they agree, otherwise what to show.
std::string goldenMismatch(const std::filesystem::path& golden, const std::string& got);

}  // namespace test_support
