// SPDX-License-Identifier: GPL-3.0-or-later
// The code and docs/fidelity.md point at each other: every "Mend:" comment
// of src/ and cmake/ names an entry of the fidelity page's table "Where
// each mend is marked", and every file that table names holds a Mend of
// that entry.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = SOURCE_DIR;

std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Entry -> files, from the rows "| entry | `a.cpp`, `b.cpp` |" of the table.
std::map<std::string, std::set<std::string>> tableOfMends() {
  const std::string page = readAll(kSource / "docs/fidelity.md");
  const std::size_t at = page.find("## Where each mend is marked");
  std::map<std::string, std::set<std::string>> table;
  if (at == std::string::npos) return table;
  static const std::regex row(R"re(\n\| ([^|`]+) \| (`[^|]+) \|)re");
  static const std::regex file("`([^`]+)`");
  const std::string rest = page.substr(at);
  for (std::sregex_iterator m(rest.begin(), rest.end(), row), end; m != end; ++m) {
    const std::string files = (*m)[2].str();
    for (std::sregex_iterator f(files.begin(), files.end(), file); f != end; ++f)
      table[(*m)[1].str()].insert((*f)[1].str());
  }
  return table;
}

// Entry -> files, from the comments: "Mend:" up to "(docs/fidelity.md, ENTRY)"
// within the comment lines that follow it.
std::map<std::string, std::set<std::string>> marksInTheCode(std::vector<std::string>& unnamed) {
  std::map<std::string, std::set<std::string>> marks;
  static const std::regex named(R"re(\(docs/fidelity\.md, ([^)]+)\))re");
  for (const char* folder : {"src", "cmake"}) {
    for (const auto& e : fs::recursive_directory_iterator(kSource / folder)) {
      if (!e.is_regular_file()) continue;
      const std::string relative = fs::relative(e.path(), kSource).generic_string();
      std::istringstream lines(readAll(e.path()));
      std::string line, comment;
      bool inMend = false;
      while (std::getline(lines, line)) {
        const std::size_t mark = line.find("Mend:");
        const bool isComment = line.find("//") != std::string::npos || line.find('#') != std::string::npos;
        if (mark != std::string::npos) {
          inMend = true;
          comment.clear();
        }
        if (!inMend) continue;
        if (!isComment) {
          unnamed.push_back(relative + ": " + comment);
          inMend = false;
          continue;
        }
        // The comment's words only, so that an entry's name may run on to the next line.
        const std::size_t slashes = line.find("//"), hash = line.find('#');
        const std::size_t start = slashes != std::string::npos ? slashes + 2 : hash + 1;
        const std::size_t word = line.find_first_not_of(' ', start);
        if (!comment.empty()) comment += ' ';
        if (word != std::string::npos) comment += line.substr(word);
        std::smatch m;
        if (std::regex_search(comment, m, named)) {
          marks[m[1].str()].insert(relative);
          inMend = false;
        }
      }
    }
  }
  return marks;
}

TEST(FidelityMarks, EveryMendNamesAnEntryAndEveryEntryIsMarkedWhereTheTableSays) {
  const auto table = tableOfMends();
  ASSERT_GT(table.size(), 40u) << "the table of docs/fidelity.md";
  std::vector<std::string> unnamed;
  const auto marks = marksInTheCode(unnamed);
  for (const std::string& u : unnamed) ADD_FAILURE() << "a Mend without (docs/fidelity.md, ENTRY): " << u;
  for (const auto& [entry, files] : marks) {
    if (!table.count(entry)) ADD_FAILURE() << "Mend of \"" << entry << "\" in " << *files.begin() << ": no such entry";
  }
  for (const auto& [entry, files] : table) {
    for (const std::string& f : files) {
      const auto found = marks.find(entry);
      if (found == marks.end() || !found->second.count(f))
        ADD_FAILURE() << "docs/fidelity.md says \"" << entry << "\" is marked in " << f << "; it is not";
    }
  }
}

}  // namespace
