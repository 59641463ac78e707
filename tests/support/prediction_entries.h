// SPDX-License-Identifier: GPL-3.0-or-later
// Element sets, requests and file helpers shared by the prediction tests.
#pragma once
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "prediction/request.h"
#include "support/elements.h"
#include "support/temp_folder.h"

namespace test_support {

inline prediction::RequestEntries entries(float year, float month, float day, double hour, float minute,
                                          double spanHours, float spanMinutes, float stepMinutes,
                                          float minimumElevation = 0) {
  prediction::RequestEntries in;
  in.startYear = year;
  in.month = month;
  in.day = day;
  in.hour = hour;
  in.minute = minute;
  in.spanHours = spanHours;
  in.spanMinutes = spanMinutes;
  in.stepMinutes = stepMinutes;
  in.minimumElevation = minimumElevation;
  in.satellite = 1;
  return in;
}

// SATKEPN.DAT holding `records` and the END record.
inline void writeElementFile(const std::filesystem::path& dir, const std::vector<records::ElementRecord>& records) {
  std::ofstream out(dir / "SATKEPN.DAT", std::ios::binary);
  for (const records::ElementRecord& r : records) {
    records::RecordBytes b = records::encodeRecord(r);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  }
  records::RecordBytes end = records::terminatorRecord();
  out.write(reinterpret_cast<const char*>(end.data()), static_cast<std::streamsize>(end.size()));
}

}  // namespace test_support
