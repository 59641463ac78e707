// SPDX-License-Identifier: GPL-3.0-or-later
#include "elements/text_forms.h"

#include <string>
#include <vector>

#include "converter/bulletin.h"
#include "elements/tle.h"

namespace elements {

namespace {

struct Line {
  int number;        // from 1
  std::string text;  // without its line end, trailing blanks cut
};

// LF, CR LF and a lone CR each end a line; Ctrl-Z ends the text, as in DOS
// text files.
std::vector<Line> splitLines(std::string_view text) {
  std::vector<Line> lines;
  std::size_t end = text.find('\x1a');
  if (end != std::string_view::npos) text = text.substr(0, end);
  int number = 0;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t j = text.find_first_of("\r\n", i);
    std::string_view piece = text.substr(i, j == std::string_view::npos ? std::string_view::npos : j - i);
    std::string s(piece);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
    lines.push_back({++number, s});
    if (j == std::string_view::npos) break;
    i = j + 1;
    if (text[j] == '\r' && i < text.size() && text[i] == '\n') ++i;
  }
  return lines;
}

bool isLine1(const std::string& s) { return s.size() >= 2 && s[0] == '1' && s[1] == ' '; }
bool isLine2(const std::string& s) { return s.size() >= 2 && s[0] == '2' && s[1] == ' '; }

// A name line: Space-Track's "0 " taken off, CelesTrak's padding already cut.
std::string nameOf(const std::string& s) {
  if (s.size() >= 2 && s[0] == '0' && s[1] == ' ') return s.substr(2);
  return s;
}

// Where the entries begin: after the sync line of a full bulletin, after the
// header line of a prepared one, else from the top.
std::size_t firstEntryLine(const std::vector<Line>& lines, bool& bulletin) {
  bulletin = false;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (converter::isSyncLine(lines[i].text)) {
      bulletin = true;
      return i + 1;
    }
  }
  if (!lines.empty() && converter::passesHeaderTest(lines[0].text)) {
    bulletin = true;
    return 1;
  }
  return 0;
}

}  // namespace

ReadResult readTextForms(std::string_view text, const ReadOptions& options) {
  ReadResult result;
  std::vector<Line> lines = splitLines(text);
  bool bulletin = false;
  const std::size_t first = firstEntryLine(lines, bulletin);
  std::size_t i = first;
  bool named = false, anyEntry = false;
  for (; i < lines.size(); ++i) {
    const Line& l = lines[i];
    if (isLine2(l.text)) {
      result.problems.push_back({l.number, "line 2 without a line 1 before it"});
      anyEntry = true;
      continue;
    }
    if (!isLine1(l.text)) continue;  // a name line, or free text between entries
    anyEntry = true;
    if (i + 1 >= lines.size()) {
      result.problems.push_back({l.number, "line 2 missing at the end"});
      break;
    }
    if (!isLine2(lines[i + 1].text)) {
      result.problems.push_back({l.number, "line 2 missing after line 1"});
      continue;
    }
    TleLines entry;
    entry.line1 = l.text;
    entry.line2 = lines[i + 1].text;
    if (i > first && !lines[i - 1].text.empty() && !isLine1(lines[i - 1].text) && !isLine2(lines[i - 1].text)) {
      entry.name = nameOf(lines[i - 1].text);
      named = true;
    }
    TleRead r = readTle(entry, options.checkChecksums);
    if (r.set) {
      result.sets.push_back(*r.set);
    } else {
      result.problems.push_back({r.faultyLine == 2 ? lines[i + 1].number : l.number, r.why});
    }
    ++i;  // line 2 is taken
  }
  if (bulletin) {
    result.form = Form::Bulletin;
  } else if (anyEntry) {
    result.form = named ? Form::ThreeLine : Form::TwoLine;
  }
  return result;
}

}  // namespace elements
