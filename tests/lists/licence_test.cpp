// SPDX-License-Identifier: GPL-3.0-or-later
// Every source file of the project names its licence in its first lines,
// as SPDX gives it, so that a file copied out of the tree still says under
// which terms it may be used.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr const char* kLicenceLine = "SPDX-License-Identifier: GPL-3.0-or-later";

bool isSource(const fs::path& p) {
  const std::string ext = p.extension().string();
  return ext == ".cpp" || ext == ".h" || ext == ".js" || ext == ".py" || ext == ".sh" ||
         p.filename() == "CMakeLists.txt";
}

// A fixture is another check's input, kept as it came; node_modules are npm's.
bool isSkipped(const fs::path& p) {
  for (const fs::path& part : p) {
    const std::string s = part.string();
    if (s == "fixture" || s == "fixtures" || s == "node_modules") return true;
  }
  return false;
}

bool namesTheLicence(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  for (int i = 0; i < 3 && std::getline(in, line); ++i)
    if (line.find(kLicenceLine) != std::string::npos) return true;
  return false;
}

TEST(Licence, EverySourceFileNamesItsLicence) {
  const fs::path root(SOURCE_DIR);
  for (const char* top : {"src", "tests", "bench", "fuzz", "tools", "scripts"}) {
    for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
      const fs::path rel = fs::relative(it->path(), root);
      if (isSkipped(rel)) {
        if (it->is_directory()) it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file() && isSource(rel) && !namesTheLicence(it->path()))
        ADD_FAILURE() << rel.string() << " does not say \"" << kLicenceLine << "\" in its first lines";
    }
  }
}

}  // namespace
