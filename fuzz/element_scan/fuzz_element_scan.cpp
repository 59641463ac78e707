// SPDX-License-Identifier: GPL-3.0-or-later
// The element-line scan and the name cleaning on any text: no crash, a
// 10-character name with a blank 10th, and a record that always encodes.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "converter/elconv.h"
#include "converter/element_scan.h"
#include "records/element_record.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // Three lines of an entry, split at the first two line ends.
  std::size_t a = text.find('\n');
  std::string_view name = text.substr(0, a);
  std::string_view rest = a == std::string_view::npos ? std::string_view() : text.substr(a + 1);
  std::size_t b = rest.find('\n');
  std::string_view line1 = rest.substr(0, b);
  std::string_view line2 = b == std::string_view::npos ? std::string_view() : rest.substr(b + 1);

  records::ElementRecord working = records::decodeRecord(records::RecordBytes{});
  for (int entry = 0; entry < 2; ++entry) {  // the second entry starts from the first's values
    working.name = converter::cleanName(name);
    if (working.name.size() != 10 || working.name[9] != ' ') std::abort();
    converter::scanElementLine1(line1, working);
    converter::scanElementLine2(line2, working);
    converter::readMotionAndOrbit(line2, working);
    converter::scaleEccentricity(working);
    if (working.epochYear < -9 || working.epochYear > 99) std::abort();  // two characters at most
    records::RecordBytes bytes = records::encodeRecord(working);
    if (records::nameField(bytes) != working.name) std::abort();
  }
  return 0;
}
