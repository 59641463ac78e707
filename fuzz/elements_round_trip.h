// SPDX-License-Identifier: GPL-3.0-or-later
// What every set an element-set reader gives must keep to, whatever the
// text it came from: its two element lines are 69 columns with good
// checksums, and its bulletin entry (getbul's NASADATA.ORB holds nothing
// else) reads back as the same set, with the same name and the same
// lines, nothing skipped. A breach stops the fuzzer.
#pragma once
#include <cstdlib>
#include <string>

#include "elements/readers.h"
#include "elements/text_forms.h"
#include "elements/tle.h"

namespace fuzz {

inline void checkSets(const elements::ReadResult& r) {
  std::string bulletin = "getbul\n- Current Two-Line Element Sets -\n";
  for (const elements::ElementSet& s : r.sets) {
    auto lines = elements::formatTleLines(s);
    if (lines[0].size() != 69 || lines[1].size() != 69) std::abort();
    if (!elements::readTle({lines[0], lines[1], s.name}, true).set) std::abort();
    records::encodeRecord(elements::toCatalogueRecord(s));
    bulletin += elements::formatEntry(s);
  }
  elements::ReadResult back = elements::readTextForms(bulletin, {});
  if (!back.problems.empty() || back.sets.size() != r.sets.size()) std::abort();
  for (std::size_t i = 0; i < r.sets.size(); ++i)
    if (back.sets[i].name != r.sets[i].name ||
        elements::formatTleLines(back.sets[i]) != elements::formatTleLines(r.sets[i]))
      std::abort();
}

}  // namespace fuzz
