// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/bulletin.h"

namespace converter {

bool isSyncLine(std::string_view line) { return line.starts_with(kSyncPrefix); }
bool isPreparedHeader(std::string_view line) { return line.starts_with(kPreparedPrefix); }
bool passesHeaderTest(std::string_view line) { return line.starts_with(kHeaderPrefix); }

}  // namespace converter
