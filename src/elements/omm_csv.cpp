// OMM as CSV: a header row of keywords, then one record a row. Fields as
// RFC 4180: separated by commas, optionally in double quotes, a doubled
// quote inside quotes is one quote, and quoted fields may hold commas and
// line ends. Rows end with CR LF or LF.
#include <vector>

#include "elements/omm.h"

namespace elements {

namespace {

struct Row {
  int line;  // where the row begins, from 1
  std::vector<std::string> fields;
};

// False when a quoted field is still open at the end of the text.
bool splitRows(std::string_view text, std::vector<Row>& rows) {
  int line = 1;
  Row row{line, {}};
  std::string field;
  bool quoted = false, any = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      if (c == '"') {
        if (i + 1 < text.size() && text[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          quoted = false;
        }
      } else {
        if (c == '\n') ++line;
        field += c;
      }
      continue;
    }
    if (c == '"') {
      quoted = any = true;
    } else if (c == ',') {
      row.fields.push_back(field);
      field.clear();
      any = true;
    } else if (c == '\n' || c == '\r') {
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      if (any || !field.empty()) {
        row.fields.push_back(field);
        rows.push_back(row);
      }
      field.clear();
      any = false;
      row = Row{++line, {}};
    } else {
      field += c;
      any = true;
    }
  }
  if (any || !field.empty()) {
    row.fields.push_back(field);
    rows.push_back(row);
  }
  return !quoted;
}

}  // namespace

ReadResult readOmmCsv(std::string_view text) {
  ReadResult result;
  result.form = Form::OmmCsv;
  std::vector<Row> rows;
  if (!splitRows(text, rows))
    result.problems.push_back({rows.empty() ? 1 : rows.back().line, "a quoted field is not closed"});
  if (rows.empty()) return result;
  std::vector<std::string> header = rows[0].fields;
  for (std::string& h : header) {
    while (!h.empty() && (h.back() == ' ' || h.back() == '\t')) h.pop_back();
    while (!h.empty() &&
           (h.front() == ' ' || h.front() == '\t' || h.front() == '\xef' || h.front() == '\xbb' || h.front() == '\xbf'))
      h.erase(0, 1);  // blanks and a UTF-8 byte-order mark
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row.fields.size() != header.size()) {
      result.problems.push_back({row.line, "a row of " + std::to_string(row.fields.size()) +
                                               " fields under a header of " + std::to_string(header.size())});
      continue;
    }
    OmmFields fields;
    for (std::size_t k = 0; k < header.size(); ++k) fields[header[k]] = row.fields[k];
    OmmRead read = fromOmmFields(fields);
    if (read.set) {
      result.sets.push_back(*read.set);
    } else {
      result.problems.push_back({row.line, read.why});
    }
  }
  return result;
}

}  // namespace elements
