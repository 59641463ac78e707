// SPDX-License-Identifier: GPL-3.0-or-later
// The line-based forms: two-line sets, three-line sets, and the old
// bulletins (full, with free text and a sync line; or prepared, under a
// header line). Entries of all three are read alike: a line beginning "1 ",
// the next beginning "2 ", and the name line just before them if there is one.
#pragma once
#include <string_view>

#include "elements/readers.h"

namespace elements {

// Form TwoLine, ThreeLine or Bulletin; Unknown when no entry is found and
// nothing looks like one.
ReadResult readTextForms(std::string_view text, const ReadOptions& options);

}  // namespace elements
