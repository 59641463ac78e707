// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/temp_folder.h"

#include <stdlib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace test_support {

namespace fs = std::filesystem;

TempFolder::TempFolder(const fs::path& copyFrom) {
  std::string pattern = (fs::temp_directory_path() / "vellor-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp " + pattern);
  path = pattern;
  if (!copyFrom.empty()) fs::copy(copyFrom, path, fs::copy_options::recursive);
}

ProgramCopy::ProgramCopy(const fs::path& program) : path(folder.path / program.filename()) {
  fs::permissions(folder.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec);
  fs::copy_file(program, path);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);
}

TempFolder::~TempFolder() {
  std::error_code ec;
  fs::remove_all(path, ec);
}

void TempFolder::write(const std::string& name, const std::string& bytes) const {
  std::ofstream(path / name, std::ios::binary) << bytes;
}

std::string TempFolder::read(const std::string& name) const { return readFile(path / name); }

bool TempFolder::has(const std::string& name) const { return fs::exists(path / name); }

std::vector<std::string> TempFolder::names() const {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string goldenMismatch(const fs::path& golden, const std::string& got) {
  if (const char* u = std::getenv("VELLOR_UPDATE_GOLDEN"); u && std::string(u) == "1") {
    fs::create_directories(golden.parent_path());
    std::ofstream(golden, std::ios::binary) << got;
    return {};
  }
  if (!fs::exists(golden)) return "missing golden file " + golden.string();
  std::string want = readFile(golden);
  if (want == got) return {};
  return "differs from " + golden.string() + "\n--- got ---\n" + got;
}

}  // namespace test_support
