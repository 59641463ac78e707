// The name list parser and the matching on any text: the tables never
// exceed their sizes, and a name that is found is a prefix of the line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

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
      list.found.size() != list.names.size())
    std::abort();
  for (const auto& name : list.names)
    if (name.size() < preparer::kMatchColumns || name.size() > preparer::kMaxFieldChars) std::abort();
  // The same text as bulletin lines.
  for (auto l : lines) {
    preparer::untab(l);
    int i = preparer::findname(list, l);
    if (i >= 0 &&
        l.compare(0, list.names[static_cast<std::size_t>(i)].size(), list.names[static_cast<std::size_t>(i)]) != 0)
      std::abort();
  }
  return 0;
}
