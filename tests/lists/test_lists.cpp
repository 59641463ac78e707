// SPDX-License-Identifier: GPL-3.0-or-later
#include "lists/test_lists.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace test_support {

namespace fs = std::filesystem;

namespace {

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool startsWith(const std::string& text, const std::string& head) { return text.compare(0, head.size(), head) == 0; }

// The list's text without comments, its parentheses and quotes as blanks.
std::string wordsOf(const fs::path& cmakeList) {
  std::ifstream in(cmakeList);
  std::string line, out;
  while (std::getline(in, line)) {
    line = line.substr(0, line.find('#'));
    for (char& c : line)
      if (c == '(' || c == ')' || c == '"') c = ' ';
    out += line + '\n';
  }
  return out;
}

bool isFixtureFolder(const fs::path& folder) {
  const std::string name = folder.filename().string();
  return name == "fixture" || name == "fixtures";
}

}  // namespace

std::set<std::string> namedSources(const fs::path& root, const fs::path& cmakeList) {
  static const std::string kOwnFolder = "${CMAKE_CURRENT_SOURCE_DIR}/";
  static const std::string kRoot = "${PROJECT_SOURCE_DIR}/";
  std::set<std::string> named;
  std::istringstream words(wordsOf(cmakeList));
  std::string word;
  while (words >> word) {
    if (endsWith(word, "_test")) word += ".cpp";
    if (!endsWith(word, ".cpp")) continue;
    fs::path file;
    if (startsWith(word, kRoot))
      file = root / word.substr(kRoot.size());
    else if (startsWith(word, kOwnFolder))
      file = cmakeList.parent_path() / word.substr(kOwnFolder.size());
    else
      file = cmakeList.parent_path() / word;
    if (file.generic_string().find('$') != std::string::npos) continue;  // a variable's value: not known here
    named.insert(fs::relative(file.lexically_normal(), root).generic_string());
  }
  return named;
}

std::vector<std::string> unlistedTests(const fs::path& root) {
  std::set<std::string> named;
  std::vector<std::string> tests;
  for (auto it = fs::recursive_directory_iterator(root / "tests"); it != fs::recursive_directory_iterator(); ++it) {
    if (it->is_directory() && isFixtureFolder(it->path())) {
      it.disable_recursion_pending();
    } else if (it->is_regular_file() && it->path().filename() == "CMakeLists.txt") {
      const auto inList = namedSources(root, it->path());
      named.insert(inList.begin(), inList.end());
    } else if (it->is_regular_file() && endsWith(it->path().filename().string(), "_test.cpp")) {
      tests.push_back(fs::relative(it->path(), root).generic_string());
    }
  }
  std::vector<std::string> unlisted;
  for (const auto& test : tests)
    if (!named.count(test)) unlisted.push_back(test);
  std::sort(unlisted.begin(), unlisted.end());
  return unlisted;
}

}  // namespace test_support
