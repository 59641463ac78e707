// SPDX-License-Identifier: GPL-3.0-or-later
// SATBODN.DAT read for each prediction request and tracking run.
#include "data/station_file.h"

#include "platform/files.h"

namespace data {

records::GroundStation loadStation(platform::Pc& pc) {
  platform::RandomFile file = platform::openRandomFile(pc.files, "SATBODN.DAT", records::kStationBytes);
  records::StationBytes bytes{};
  try {
    platform::readRecord(file, 1, bytes);
  } catch (...) {
    platform::closeFile(file);
    throw;
  }
  platform::closeFile(file);
  return records::decodeStation(bytes);  // the label is formed here, after the file is closed
}

}  // namespace data
