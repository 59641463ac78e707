// SPDX-License-Identifier: GPL-3.0-or-later
// Reading element sets in every form they are published in today: plain
// two-line sets, three-line sets (CelesTrak's 24-character names,
// Space-Track's "0 NAME" lines), the old NASA bulletins (full or prepared),
// and Orbit Mean-elements Messages as XML, JSON or CSV. The form is told
// from the content, never from a file name. A bad entry is reported with its
// line and reason and skipped; the others are kept.
#pragma once
#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "records/element_record.h"
#include "elements/element_set.h"

namespace elements {

enum class Form { TwoLine, ThreeLine, Bulletin, OmmXml, OmmJson, OmmCsv, Unknown };

struct ReadProblem {
  int line;  // line number in the text, from 1; 0 when the form is not line-based (JSON)
  std::string why;
};

struct ReadResult {
  Form form = Form::Unknown;
  std::vector<ElementSet> sets;
  std::vector<ReadProblem> problems;
};

// 64 MiB: a whole catalogue of today's objects as OMM JSON is a few tens
// of megabytes.
constexpr std::size_t kMaxElementBytes = std::size_t{64} << 20;

struct ReadOptions {
  // The modulo-10 checksum of TLE lines. The SGP4 verification sets fail it
  // on purpose; everything published for use passes it.
  bool checkChecksums = true;
  // The largest element file read (a larger one is refused whole, not cut),
  // the same as the largest answer getbul takes from a URL.
  std::size_t maxFileBytes = kMaxElementBytes;
};

ReadResult readElementSets(std::string_view text, const ReadOptions& options = {});
// The whole file, then readElementSets; throws std::runtime_error naming the
// file and the reason when it cannot be read. Only an ordinary file is read
// (the data-file rule of platform::readDataFile): a folder, a FIFO or a
// device is refused at once, and so is a file over options.maxFileBytes.
ReadResult readElementFile(const std::filesystem::path& file, const ReadOptions& options = {});

// The form's name for messages: "two-line", "three-line", "bulletin",
// "OMM XML", "OMM JSON", "OMM CSV", "unknown".
std::string formName(Form form);

// The two 69-column element lines of the standard layout, checksums
// computed. A catalogue number from 100000 to 339999 is written in Alpha-5
// form; a larger one as 00000 (the layout has no room for it).
std::array<std::string, 2> formatTleLines(const ElementSet& set);

// One bulletin entry: the name line and the two element lines, each ended
// by "\n". Of every set a reader gives, the entries read back as the same
// set (same name, same lines).
std::string formatEntry(const ElementSet& set);
// The same at the end of `text`, each line ended by `lineEnd` ("\r\n" as
// a bulletin file holds them).
void appendEntry(std::string& text, const ElementSet& set, std::string_view lineEnd = "\n");

// The 56-byte catalogue record elconv writes for this set: the same bits as
// elconv's scan of formatTleLines(set), the name cut and cleaned as elconv
// cuts it, beacon frequency 0.
records::ElementRecord toCatalogueRecord(const ElementSet& set);

// The full set among `sets` of which elconv made the catalogue record
// `record`: the same epoch and elements as its record (the name may have
// been replaced by bulsel's name list, or typed anew); of several, the one
// of the same name. Null when none.
const ElementSet* fullSetOf(const records::ElementRecord& record, const std::vector<ElementSet>& sets);

}  // namespace elements
