// Element and station records from any bytes: decoding and encoding again
// gives back the very bytes read, and the listing and name helpers hold.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "records/element_record.h"
#include "records/station.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  data::RecordBytes rec{};
  std::copy_n(data, std::min(size, rec.size()), rec.begin());
  if (data::encodeRecord(data::decodeRecord(rec)) != rec) std::abort();
  std::string field = data::nameField(rec);
  if (data::catalogueName(field).find(' ') != std::string::npos) std::abort();

  data::StationBytes st{};
  std::copy_n(data, std::min(size, st.size()), st.begin());
  data::GroundStation s = data::decodeStation(st);
  data::StationBytes again = data::encodeStation(s);
  // The height is widened to a double in memory, which quiets a signalling
  // NaN: any NaN there may come back as another NaN.
  if (std::isnan(s.height)) {
    if (!std::isnan(data::decodeStation(again).height)) std::abort();
    std::copy_n(st.begin() + 30, 4, again.begin() + 30);
  }
  if (again != st) std::abort();
  if (s.label.size() > 31) std::abort();  // 10 + blank + 20
  return 0;
}
