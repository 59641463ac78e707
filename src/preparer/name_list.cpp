// SPDX-License-Identifier: GPL-3.0-or-later
#include "preparer/name_list.h"

#include <algorithm>

#include "elements/tle.h"

namespace preparer {

namespace {

constexpr char kQuote = '"';
constexpr std::size_t kAppendedBlanks = 12;
constexpr char kNumberMark = '#';
constexpr std::size_t kMaxNumberDigits = 6;  // catalogue numbers run to 999999

bool allDigits(std::string_view s) { return s.find_first_not_of("0123456789") == std::string_view::npos; }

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

std::optional<long> wantedNumber(std::string_view field) {
  if (field.empty() || field[0] != kNumberMark) return std::nullopt;
  std::string_view number = field.substr(1);
  std::optional<long> value;
  if (!number.empty() && number.size() <= kMaxNumberDigits && allDigits(number))
    value = std::stol(std::string(number));
  else if (number.size() == 5 && allDigits(number.substr(1)))
    value = elements::fromAlpha5(number);  // a letter for 10 to 33 (no I, no O), then four digits
  if (!value || *value < 1) return std::nullopt;
  return value;
}

std::optional<NameListError> addNameListLine(NameList& list, std::string_view line, int lineNumber) {
  std::string name, replacement;
  std::size_t position = 0;
  if (get_name(line, name, position) != 0 || name.empty()) return std::nullopt;
  bool hasReplacement = get_name(line, replacement, position) == 0 && !replacement.empty();
  if (name.size() > kMaxFieldChars || replacement.size() > kMaxFieldChars)
    return NameListError{"Name longer than 25 characters in 'satnames.ORB' line " + std::to_string(lineNumber)};
  // A name never begins with "#" in the bulletins, so an old list reads as it did.
  std::optional<long> number = wantedNumber(name);
  if (name[0] == kNumberMark && !number)
    return NameListError{"No catalogue number in \"" + name + "\" in 'satnames.ORB' line " +
                         std::to_string(lineNumber)};
  if (list.names.size() >= kMaxNames)
    return NameListError{"More than 100 names in 'satnames.ORB' (line " + std::to_string(lineNumber) + ")"};
  if (name.size() < kMatchColumns + 1) name.resize(kMatchColumns, ' ');
  list.names.push_back(name);
  list.anames.push_back(hasReplacement ? std::optional<std::string>(replacement) : std::nullopt);
  list.found.push_back(false);
  list.numbers.push_back(number);
  return std::nullopt;
}

int findname(const NameList& list, std::string& line) {
  if (!line.empty()) line.back() = ' ';
  if (line.size() <= kMatchColumns)
    line.resize(kMatchColumns, ' ');
  else
    line.append(kAppendedBlanks, ' ');
  for (int i = 0; i < list.nindex(); ++i) {
    auto index = static_cast<std::size_t>(i);
    if (!list.numbers[index] && std::string_view(line).starts_with(list.names[index])) return i;
  }
  return -1;
}

int findnumber(const NameList& list, std::string_view line1) {
  if (!line1.starts_with("1 ") || line1.size() < 7) return -1;
  std::optional<long> carried = elements::fromAlpha5(line1.substr(2, 5));  // columns 3-7
  if (!carried) return -1;
  for (int i = 0; i < list.nindex(); ++i)
    if (list.numbers[static_cast<std::size_t>(i)] == carried) return i;
  return -1;
}

int findentry(const NameList& list, std::string& line, std::string_view next) {
  int byName = findname(list, line);
  int byNumber = findnumber(list, next);
  if (byName < 0) return byNumber;
  if (byNumber < 0) return byName;
  return std::min(byName, byNumber);
}

}  // namespace preparer
