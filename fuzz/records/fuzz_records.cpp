// SPDX-License-Identifier: GPL-3.0-or-later
// Element and station records from any bytes: decoding and encoding again
// gives back the very bytes read, and the listing and name helpers hold.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "records/element_record.h"
#include "records/station.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  records::RecordBytes rec{};
  std::copy_n(data, std::min(size, rec.size()), rec.begin());
  if (records::encodeRecord(records::decodeRecord(rec)) != rec) std::abort();
  std::string field = records::nameField(rec);
  if (records::catalogueName(field).find(' ') != std::string::npos) std::abort();

  records::StationBytes st{};
  std::copy_n(data, std::min(size, st.size()), st.begin());
  records::GroundStation s = records::decodeStation(st);
  records::StationBytes again = records::encodeStation(s);
  // The height is widened to a double in memory, which quiets a signalling
  // NaN: any NaN there may come back as another NaN.
  if (std::isnan(s.height)) {
    if (!std::isnan(records::decodeStation(again).height)) std::abort();
    std::copy_n(st.begin() + 30, 4, again.begin() + 30);
  }
  if (again != st) std::abort();
  if (s.label.size() > 31) std::abort();  // 10 + blank + 20
  return 0;
}
