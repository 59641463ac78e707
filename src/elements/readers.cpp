// SPDX-License-Identifier: GPL-3.0-or-later
#include "elements/readers.h"

#include <cctype>
#include <stdexcept>

#include "converter/elconv.h"
#include "converter/element_scan.h"
#include "elements/omm.h"
#include "elements/text_forms.h"
#include "elements/tle.h"
#include "platform/error.h"
#include "platform/files.h"

namespace elements {

namespace {

std::string_view withoutByteOrderMark(std::string_view text) {
  if (text.substr(0, 3) == "\xef\xbb\xbf") text.remove_prefix(3);
  return text;
}

std::string_view firstLine(std::string_view text) { return text.substr(0, text.find_first_of("\r\n")); }

std::string lowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// An OMM CSV header row names the OMM keywords.
bool looksLikeOmmCsv(std::string_view text) {
  std::string_view header = firstLine(text);
  return header.find(',') != std::string_view::npos && header.find("NORAD_CAT_ID") != std::string_view::npos &&
         header.find("MEAN_MOTION") != std::string_view::npos;
}

// `padded`: kJsonPadding readable bytes follow the text in memory.
ReadResult detectAndRead(std::string_view text, const ReadOptions& options, bool padded) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) {
    ReadResult empty;
    empty.problems.push_back({0, "empty"});
    return empty;
  }
  std::string_view body = text.substr(start);
  if (body[0] == '<') {
    std::string head = lowerCase(body.substr(0, 512));
    if (head.find("<omm") != std::string::npos || head.find("<ndm") != std::string::npos) return readOmmXml(text);
    ReadResult page;
    page.problems.push_back(
        {0, head.find("<html") != std::string::npos || head.find("<!doctype html") != std::string::npos
                ? "an HTML page, not element sets"
                : "XML without an <omm> element"});
    return page;
  }
  if (body[0] == '[' || body[0] == '{') return padded ? readOmmJsonPadded(text) : readOmmJson(text);
  if (looksLikeOmmCsv(body)) return readOmmCsv(text);
  return readTextForms(text, options);
}

}  // namespace

ReadResult readElementSets(std::string_view text, const ReadOptions& options) {
  return detectAndRead(withoutByteOrderMark(text), options, false);
}

ReadResult readElementFile(const std::filesystem::path& file, const ReadOptions& options) {
  platform::DataFileBytes bytes;
  try {
    bytes = platform::readDataFile(file, options.maxFileBytes, kJsonPadding);
  } catch (const platform::DosError& e) {
    throw std::runtime_error(e.what());
  }
  return detectAndRead(withoutByteOrderMark(bytes.file()), options, true);
}

std::string formName(Form form) {
  switch (form) {
    case Form::TwoLine: return "two-line";
    case Form::ThreeLine: return "three-line";
    case Form::Bulletin: return "bulletin";
    case Form::OmmXml: return "OMM XML";
    case Form::OmmJson: return "OMM JSON";
    case Form::OmmCsv: return "OMM CSV";
    case Form::Unknown: break;
  }
  return "unknown";
}

void appendEntry(std::string& text, const ElementSet& set, std::string_view lineEnd) {
  char line1[69], line2[69];
  writeTleLines(set, line1, line2);
  text.append(set.name).append(lineEnd).append(line1, sizeof line1).append(lineEnd);
  text.append(line2, sizeof line2).append(lineEnd);
}

std::string formatEntry(const ElementSet& set) {
  std::string text;
  appendEntry(text, set);
  return text;
}

records::ElementRecord toCatalogueRecord(const ElementSet& set) {
  std::array<std::string, 2> lines = formatTleLines(set);
  // elconv's own scan on a fresh working record, so the record is the one
  // elconv writes for this set in a bulletin.
  records::ElementRecord r = records::decodeRecord(records::RecordBytes{});
  r.name = converter::cleanName(set.name);
  converter::scanElementLine1(lines[0], r);
  converter::scanElementLine2(lines[1], r);
  converter::readMotionAndOrbit(lines[1], r);
  converter::scaleEccentricity(r);
  r.beaconFreq = 0.0f;
  return r;
}

}  // namespace elements

namespace elements {

namespace {

std::string trimmedName(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

bool sameEpochAndElements(const records::ElementRecord& a, const records::ElementRecord& b) {
  return a.epochYear == b.epochYear && a.epochDay == b.epochDay && a.meanMotion == b.meanMotion &&
         a.inclination == b.inclination && a.raan == b.raan && a.eccentricity == b.eccentricity;
}

}  // namespace

const ElementSet* fullSetOf(const records::ElementRecord& record, const std::vector<ElementSet>& sets) {
  const ElementSet* found = nullptr;
  for (const ElementSet& set : sets) {
    const records::ElementRecord made = toCatalogueRecord(set);
    if (!sameEpochAndElements(made, record)) continue;
    if (trimmedName(made.name) == trimmedName(record.name)) return &set;
    if (!found) found = &set;
  }
  return found;
}

}  // namespace elements
