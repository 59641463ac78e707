// SPDX-License-Identifier: GPL-3.0-or-later
// OMM as CSV: a header row of keywords, then one record a row. Fields as
// RFC 4180: separated by commas, optionally in double quotes, a doubled
// quote inside quotes is one quote, and quoted fields may hold commas and
// line ends. Rows end with CR LF, LF or CR; a row with nothing in it is
// passed over.
//
// The rows are read one at a time, straight into an OmmRecord through the
// header's columns: a field is a view into the text where it stands whole,
// and is put together only when quotes split it.
#include <deque>
#include <vector>

#include "elements/omm.h"

namespace elements {

namespace {

struct Cursor {
  std::string_view text;
  std::size_t at = 0;
  int line = 1;           // of the character at `at`, from 1
  bool unclosed = false;  // a quoted field ran to the end of the text
};

// One field being read: its pieces, joined only when there is more than one.
struct Field {
  std::string_view view;
  std::string* joined;  // a buffer of this column's own
  bool isJoined = false;
  bool any = false;  // a character, a quote or a comma was seen
  void add(std::string_view piece) {
    if (!isJoined && view.empty()) {
      view = piece;
      return;
    }
    if (!isJoined) {
      joined->assign(view);
      isJoined = true;
    }
    joined->append(piece);
    view = *joined;
  }
};

// A quoted section from the character after its opening quote: its pieces
// (a doubled quote is one quote, taken with the piece before it), up to
// the closing quote or the end of the text.
void readQuoted(Cursor& c, Field& f) {
  const std::string_view t = c.text;
  std::size_t from = c.at;
  for (;;) {
    std::size_t q = t.find('"', c.at);
    std::size_t stop = q == std::string_view::npos ? t.size() : q;
    for (std::size_t i = c.at; i < stop; ++i)
      if (t[i] == '\n') ++c.line;
    if (q == std::string_view::npos) {
      f.add(t.substr(from));
      c.at = t.size();
      c.unclosed = true;
      return;
    }
    if (q + 1 < t.size() && t[q + 1] == '"') {  // "" is one quote
      f.add(t.substr(from, q + 1 - from));
      c.at = from = q + 2;
      continue;
    }
    f.add(t.substr(from, q - from));
    c.at = q + 1;
    return;
  }
}

// The next row that holds anything: its fields, and the line it begins
// on. False at the end of the text.
bool nextRow(Cursor& c, std::vector<std::string_view>& fields, std::deque<std::string>& buffers, int& rowLine) {
  const std::string_view t = c.text;
  while (c.at < t.size()) {
    rowLine = c.line;
    fields.clear();
    bool rowAny = false;
    for (;;) {  // one field
      if (buffers.size() <= fields.size()) buffers.emplace_back();
      Field f{{}, &buffers[fields.size()]};
      bool rowEnd = false, byComma = false;
      while (c.at < t.size()) {
        std::size_t stop = t.find_first_of(",\"\r\n", c.at);
        if (stop == std::string_view::npos) stop = t.size();
        if (stop > c.at) {
          f.add(t.substr(c.at, stop - c.at));
          f.any = true;
          c.at = stop;
        }
        if (c.at >= t.size()) break;
        char ch = t[c.at];
        if (ch == '"') {
          f.any = true;
          ++c.at;
          readQuoted(c, f);
          continue;
        }
        if (ch == ',') {
          ++c.at;
          f.any = rowAny = byComma = true;
          break;
        }
        // A line end: CR LF counts once.
        if (ch == '\r' && c.at + 1 < t.size() && t[c.at + 1] == '\n') ++c.at;
        ++c.at;
        ++c.line;
        rowEnd = true;
        break;
      }
      bool last = !byComma && (rowEnd || c.at >= t.size());
      rowAny = rowAny || f.any || !f.view.empty();
      if (!last) {
        fields.push_back(f.view);
        continue;
      }
      if (rowAny) {
        fields.push_back(f.view);
        return true;
      }
      break;  // an empty row: the next one
    }
  }
  return false;
}

// The header's cell: blanks around it and a UTF-8 byte-order mark cut.
std::string_view headerWord(std::string_view h) {
  while (!h.empty() && (h.back() == ' ' || h.back() == '\t')) h.remove_suffix(1);
  while (!h.empty() &&
         (h.front() == ' ' || h.front() == '\t' || h.front() == '\xef' || h.front() == '\xbb' || h.front() == '\xbf'))
    h.remove_prefix(1);
  return h;
}

}  // namespace

ReadResult readOmmCsv(std::string_view text) {
  ReadResult result;
  result.form = Form::OmmCsv;
  Cursor c{text};
  std::vector<std::string_view> fields;
  std::deque<std::string> buffers;
  int line = 1;
  if (!nextRow(c, fields, buffers, line)) return result;
  std::vector<std::optional<OmmKey>> columns;
  for (std::string_view h : fields) columns.push_back(ommKey(headerWord(h)));
  const std::size_t width = columns.size();
  // The header's words live in `buffers` only while its row is read: the
  // keys are all that is kept of it.
  int lastLine = line;
  while (nextRow(c, fields, buffers, line)) {
    lastLine = line;
    if (fields.size() != width) {
      result.problems.push_back(
          {line, "a row of " + std::to_string(fields.size()) + " fields under a header of " + std::to_string(width)});
      continue;
    }
    OmmRecord record;
    for (std::size_t k = 0; k < width; ++k)
      if (columns[k]) setText(record, *columns[k], fields[k]);
    OmmRead read = fromOmmRecord(record);
    if (read.set) {
      result.sets.push_back(std::move(*read.set));
    } else {
      result.problems.push_back({line, read.why});
    }
  }
  // Told first, as it concerns the text as a whole: the row it is in.
  if (c.unclosed) result.problems.insert(result.problems.begin(), {lastLine, "a quoted field is not closed"});
  return result;
}

}  // namespace elements
