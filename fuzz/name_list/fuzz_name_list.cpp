// SPDX-License-Identifier: GPL-3.0-or-later
// The name list parser and the matching on any text: the tables never
// exceed their sizes, a name that is found is a prefix of the line, and an
// entry found by catalogue number has that number on the next line.
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "elements/tle.h"
#include "platform/files.h"
#include "preparer/name_list.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  platform::TextReader r = platform::textReaderFromBytes(std::vector<std::uint8_t>(data, data + size));
  preparer::NameList list;
  std::vector<std::string> lines;
  std::string line;
  for (int n = 1; platform::readTextLine(r, line); ++n) {
    lines.push_back(line);
    if (preparer::addNameListLine(list, line, n)) break;  // refused: the run would stop here
  }
  if (list.names.size() > preparer::kMaxNames || list.anames.size() != list.names.size() ||
      list.found.size() != list.names.size() || list.numbers.size() != list.names.size())
    std::abort();
  for (std::size_t i = 0; i < list.names.size(); ++i) {
    const std::string& name = list.names[i];
    if (name.size() < preparer::kMatchColumns || name.size() > preparer::kMaxFieldChars) std::abort();
    if ((name[0] == '#') != list.numbers[i].has_value()) std::abort();
    if (list.numbers[i] && (*list.numbers[i] < 1 || *list.numbers[i] > 999999)) std::abort();
  }
  // The same text as bulletin lines, each with the line after it.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    std::string l = lines[k];
    const std::string next = k + 1 < lines.size() ? lines[k + 1] : std::string();
    preparer::untab(l);
    std::string byName = l;
    int i = preparer::findname(list, byName);
    if (i >= 0) {
      auto index = static_cast<std::size_t>(i);
      if (list.numbers[index] || byName.compare(0, list.names[index].size(), list.names[index]) != 0) std::abort();
    }
    int j = preparer::findnumber(list, next);
    if (j >= 0 && list.numbers[static_cast<std::size_t>(j)] != elements::fromAlpha5(next.substr(2, 5))) std::abort();
    int e = preparer::findentry(list, l, next);
    if (e != (i < 0 ? j : j < 0 ? i : std::min(i, j))) std::abort();
  }
  return 0;
}
