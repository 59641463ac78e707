#include "preparer/name_list.h"

namespace preparer {

namespace {

constexpr char kQuote = '"';
constexpr std::size_t kAppendedBlanks = 12;

// The line end is where the line stops, not part of a field.
std::size_t lineEnd(std::string_view line) {
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n') --end;
  return end;
}

}  // namespace

// Mend: on DOS an unclosed quote took the line end into the name; here the field ends before it
// (docs/fidelity.md, Unclosed quote in the name list).
int get_name(std::string_view line, std::string& field, std::size_t& position) {
  std::size_t end = lineEnd(line);
  std::size_t open = line.find(kQuote, position);
  if (open == std::string_view::npos || open >= end) {
    position = end;
    return -1;
  }
  std::size_t close = line.find(kQuote, open + 1);
  if (close == std::string_view::npos || close > end) close = end;
  field.assign(line.substr(open + 1, close - open - 1));
  position = close < end ? close + 1 : end;
  return 0;
}

void untab(std::string& line) {
  for (char& c : line)
    if (c == '\t') c = ' ';
}

std::optional<NameListError> addNameListLine(NameList& list, std::string_view line, int lineNumber) {
  std::string name, replacement;
  std::size_t position = 0;
  if (get_name(line, name, position) != 0 || name.empty()) return std::nullopt;
  bool hasReplacement = get_name(line, replacement, position) == 0 && !replacement.empty();
  if (name.size() > kMaxFieldChars || replacement.size() > kMaxFieldChars)
    return NameListError{"Name longer than 25 characters in 'satnames.ORB' line " + std::to_string(lineNumber)};
  if (list.names.size() >= kMaxNames)
    return NameListError{"More than 100 names in 'satnames.ORB' (line " + std::to_string(lineNumber) + ")"};
  if (name.size() < kMatchColumns + 1) name.resize(kMatchColumns, ' ');
  list.names.push_back(name);
  list.anames.push_back(hasReplacement ? std::optional<std::string>(replacement) : std::nullopt);
  list.found.push_back(false);
  return std::nullopt;
}

int findname(const NameList& list, std::string& line) {
  if (!line.empty()) line.back() = ' ';
  if (line.size() <= kMatchColumns)
    line.resize(kMatchColumns, ' ');
  else
    line.append(kAppendedBlanks, ' ');
  for (int i = 0; i < list.nindex(); ++i)
    if (std::string_view(line).starts_with(list.names[static_cast<std::size_t>(i)])) return i;
  return -1;
}

}  // namespace preparer
