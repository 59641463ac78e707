// SPDX-License-Identifier: GPL-3.0-or-later
// The OMM JSON and CSV readers against the readers they replaced (a whole
// nlohmann document of string-keyed maps; a CSV split into rows of texts
// first), kept here as they were: on texts made to hit their edges, both
// give the same sets, the same problems and the same form.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "elements/omm.h"
#include "elements/readers.h"

namespace {

using elements::ReadResult;

ReadResult formerJson(std::string_view text) {
  ReadResult result;
  result.form = elements::Form::OmmJson;
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (doc.is_discarded()) {
    result.problems.push_back({0, "not a valid JSON document"});
    return result;
  }
  auto readObject = [&](const nlohmann::json& object, std::size_t index) {
    std::string where = "record " + std::to_string(index + 1) + ": ";
    if (!object.is_object()) {
      result.problems.push_back({0, where + "not an object"});
      return;
    }
    elements::OmmFields fields;
    for (auto it = object.begin(); it != object.end(); ++it) {
      const nlohmann::json& v = it.value();
      if (v.is_string()) {
        fields[it.key()] = v.get<std::string>();
      } else if (v.is_number()) {
        fields[it.key()] = v.dump();
      }
    }
    elements::OmmRead read = elements::fromOmmFields(fields);
    if (read.set) {
      result.sets.push_back(*read.set);
    } else {
      result.problems.push_back({0, where + read.why});
    }
  };
  if (doc.is_array()) {
    for (std::size_t i = 0; i < doc.size(); ++i) readObject(doc[i], i);
  } else {
    readObject(doc, 0);
  }
  return result;
}

struct Row {
  int line;
  std::vector<std::string> fields;
};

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

ReadResult formerCsv(std::string_view text) {
  ReadResult result;
  result.form = elements::Form::OmmCsv;
  std::vector<Row> rows;
  if (!splitRows(text, rows))
    result.problems.push_back({rows.empty() ? 1 : rows.back().line, "a quoted field is not closed"});
  if (rows.empty()) return result;
  std::vector<std::string> header = rows[0].fields;
  for (std::string& h : header) {
    while (!h.empty() && (h.back() == ' ' || h.back() == '\t')) h.pop_back();
    while (!h.empty() &&
           (h.front() == ' ' || h.front() == '\t' || h.front() == '\xef' || h.front() == '\xbb' || h.front() == '\xbf'))
      h.erase(0, 1);
  }
  for (std::size_t r = 1; r < rows.size(); ++r) {
    const Row& row = rows[r];
    if (row.fields.size() != header.size()) {
      result.problems.push_back({row.line, "a row of " + std::to_string(row.fields.size()) +
                                               " fields under a header of " + std::to_string(header.size())});
      continue;
    }
    elements::OmmFields fields;
    for (std::size_t k = 0; k < header.size(); ++k) fields[header[k]] = row.fields[k];
    elements::OmmRead read = elements::fromOmmFields(fields);
    if (read.set) {
      result.sets.push_back(*read.set);
    } else {
      result.problems.push_back({row.line, read.why});
    }
  }
  return result;
}

std::string described(const ReadResult& r) {
  std::string s = elements::formName(r.form) + "\n";
  for (const auto& set : r.sets) {
    auto lines = elements::formatTleLines(set);
    s += set.name + "|" + lines[0] + "|" + lines[1] + "\n";
  }
  for (const auto& p : r.problems) s += std::to_string(p.line) + ": " + p.why + "\n";
  return s;
}

// Texts from pieces that matter to a reader, joined at random.
std::string mixed(std::mt19937& random, const std::vector<std::string>& pieces, int count) {
  std::string s;
  for (int i = 0; i < count; ++i) s += pieces[random() % pieces.size()];
  return s;
}

const std::string kHeader =
    "OBJECT_NAME,OBJECT_ID,EPOCH,MEAN_MOTION,ECCENTRICITY,INCLINATION,RA_OF_ASC_NODE,ARG_OF_PERICENTER,MEAN_ANOMALY,"
    "NORAD_CAT_ID";
const std::string kRow = "ISS,1998-067A,2026-12-20T12:25:40,15.5,0.0006703,51.6,247.4,130.5,325.0,25544";

TEST(FormerReaders, CsvAsTheRowSplitterReadIt) {
  std::mt19937 random(22);
  const std::vector<std::string> pieces = {
      ",",    "\"",           "\"\"",        "\r",        "\n",          "\r\n", " ", "x", "\xef\xbb\xbf",
      "15.5", "NORAD_CAT_ID", "MEAN_MOTION", "\n" + kRow, "\r\n" + kRow, ",,",   "\t"};
  std::vector<std::string> texts = {"",
                                    ",",
                                    "\n",
                                    "a,b,",
                                    kHeader,
                                    kHeader + "\n",
                                    kHeader + "\n" + kRow,
                                    kHeader + "\r\n" + kRow + "\r\n\r\n" + kRow + ",\n\"" + kRow};
  for (int i = 0; i < 3000; ++i)
    texts.push_back((i % 2 ? kHeader : mixed(random, pieces, 3)) + mixed(random, pieces, 1 + i % 12));
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    ASSERT_EQ(described(elements::readOmmCsv(t)), described(formerCsv(t)));
  }
}

TEST(FormerReaders, JsonAsTheDocumentTreeReadIt) {
  std::mt19937 random(7);
  const std::string obj =
      "{\"OBJECT_NAME\":\"ISS\",\"EPOCH\":\"2026-12-20T12:25:40\",\"MEAN_MOTION\":15.5,\"ECCENTRICITY\":\"0.0006\","
      "\"INCLINATION\":51.6,\"RA_OF_ASC_NODE\":247,\"ARG_OF_PERICENTER\":130,\"MEAN_ANOMALY\":325,\"NORAD_CAT_ID\":25544}";
  const std::vector<std::string> pieces = {obj,
                                           ",",
                                           "[",
                                           "]",
                                           "{",
                                           "}",
                                           "null",
                                           "true",
                                           "1e400",
                                           "-0",
                                           "\"\\u0041\"",
                                           "\"\\ud800\"",
                                           "01",
                                           "1.5e3",
                                           "\"x\":",
                                           "\"MEAN_MOTION\":",
                                           "\"NORAD_CAT_ID\":",
                                           " ",
                                           "\"\\q\"",
                                           "tru",
                                           "\xff",
                                           "123456789012345678901234567890",
                                           "\n"};
  std::vector<std::string> texts = {"[]",
                                    "{}",
                                    "[" + obj + "]",
                                    obj,
                                    "[" + obj + "," + obj + "]",
                                    "[1,2]",
                                    "\"s\"",
                                    "[" + obj + "] x",
                                    "[" + obj + "",
                                    "[" + obj + ",{\"MEAN_MOTION\":null}]",
                                    "{\"MEAN_MOTION\":15,\"MEAN_MOTION\":null}",
                                    "[[[[[[1]]]]]]",
                                    "[{\"A\":[1,{\"B\":2}]}]"};
  // Keys that are a keyword only once unescaped, or that begin or end like one.
  const std::string afterName = obj.substr(obj.find(",\"EPOCH"));
  for (const char* keys : {"\"OBJECT\\u005fNAME\":\"ESCAPED\"", "\"OBJECT_NAMEX\":\"X\",\"OBJECT_NAM\":\"Y\"",
                           "\"OBJECT_NAME\":\"A\",\"OBJECT_NAME\":\"B\"", "\"\\u004fBJECT_NAME\":1.5e3"})
    texts.push_back("[{" + std::string(keys) + afterName + "]");
  for (int i = 0; i < 3000; ++i) {
    std::string t = "[" + obj + "," + mixed(random, pieces, 1 + i % 6) + "]";
    if (i % 3 == 0) t = "[" + mixed(random, pieces, 1 + i % 8);
    // One member of the record given another value.
    if (i % 3 == 1) {
      t = obj;
      std::size_t at = t.find(':', random() % t.size());
      if (at != std::string::npos) {
        std::size_t end = t.find_first_of(",}", at);
        t = "[" + t.substr(0, at + 1) + pieces[random() % pieces.size()] + t.substr(end) + "]";
      }
    }
    texts.push_back(t);
  }
  for (const std::string& t : texts) {
    SCOPED_TRACE(t);
    ASSERT_EQ(described(elements::readOmmJson(t)), described(formerJson(t)));
  }
  // Documents of many records, read in batches: the order of the sets and
  // problems is the document's, and a fault near the end gives no set.
  std::string many = "[";
  for (int i = 0; i < 9000; ++i) {
    std::string o = obj;
    o.replace(o.find("25544"), 5, std::to_string(10000 + i));
    if (i % 1000 == 999) o = "\"x\"";
    if (i % 777 == 0) o.replace(o.find("15.5"), 4, "-15");
    many += (i ? "," : "") + o;
  }
  for (const std::string& t : {many + "]", many + ",tru]", many + "] x"}) {
    SCOPED_TRACE(t.substr(t.size() - 20));
    ASSERT_EQ(described(elements::readOmmJson(t)), described(formerJson(t)));
  }
}

}  // namespace
