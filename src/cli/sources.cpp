// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/sources.h"

#include "basic/year.h"
#include "cli/command.h"
#include "cli/options.h"
#include "data/station_file.h"
#include "platform/files.h"

namespace cli {

records::GroundStation stationFrom(platform::Pc& pc, const std::optional<std::string>& option) {
  if (option) return parseStation(*option);
  if (!platform::findDosName(pc.files.workDir, "SATBODN.DAT"))
    throw CommandFailure("no station: SATBODN.DAT is not in this folder (give --station LAT,LON,HEIGHT_M)");
  return data::loadStation(pc);
}

engine::SiderealTable siderealTableFor(int fourDigitYear) {
  engine::SiderealTable table;
  bool inRange = fourDigitYear >= 1958 && fourDigitYear <= 2056;
  if (!inRange || !engine::checkSiderealYears(table, basic::twoDigitYear(static_cast<float>(fourDigitYear))))
    throw UsageError("the span starts in " + std::to_string(fourDigitYear) +
                     ": the sidereal table holds the years 1990 to 2056");
  return table;
}

bool onSpanScale(const Satellite& s, int fourDigitYear, std::ostream& err) {
  int epoch = basic::fullYear(s.elements.epochYear);
  if (epoch == fourDigitYear || epoch == fourDigitYear - 1) return true;
  err << "elements of " << s.name << " are from " << epoch << ": "
      << (epoch < fourDigitYear ? "too old for " : "newer than ") << fourDigitYear << "\n";
  return false;
}

}  // namespace cli
