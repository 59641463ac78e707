// Reading element sets in every form they are published in today: plain
// two-line sets, three-line sets (CelesTrak's 24-character names,
// Space-Track's "0 NAME" lines), the old NASA bulletins (full or prepared),
// and Orbit Mean-elements Messages as XML, JSON or CSV. The form is told
// from the content, never from a file name. A bad entry is reported with its
// line and reason and skipped; the others are kept.
#pragma once
#include <array>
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

struct ReadOptions {
  // The modulo-10 checksum of TLE lines. The SGP4 verification sets fail it
  // on purpose; everything published for use passes it.
  bool checkChecksums = true;
};

ReadResult readElementSets(std::string_view text, const ReadOptions& options = {});
// The whole file, then readElementSets; throws std::runtime_error naming the
// file and the reason when it cannot be read.
ReadResult readElementFile(const std::filesystem::path& file, const ReadOptions& options = {});

// The form's name for messages: "two-line", "three-line", "bulletin",
// "OMM XML", "OMM JSON", "OMM CSV", "unknown".
std::string formName(Form form);

// The two 69-column element lines of the standard layout, checksums
// computed. A catalogue number from 100000 to 339999 is written in Alpha-5
// form; a larger one as 00000 (the layout has no room for it).
std::array<std::string, 2> formatTleLines(const ElementSet& set);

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
