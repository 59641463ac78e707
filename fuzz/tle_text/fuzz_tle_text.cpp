// The reader on any text: no crash, and every set it gives writes as two
// 69-column element lines with good checksums that read back as one set.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "elements/text_forms.h"
#include "elements/readers.h"
#include "elements/tle.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  elements::ReadResult r = elements::readTextForms(text, {.checkChecksums = (size % 2) == 0});
  for (const elements::ElementSet& s : r.sets) {
    auto lines = elements::formatTleLines(s);
    if (lines[0].size() != 69 || lines[1].size() != 69) std::abort();
    if (!elements::readTle({lines[0], lines[1], s.name}, true).set) std::abort();
    records::encodeRecord(elements::toCatalogueRecord(s));
  }
  return 0;
}
