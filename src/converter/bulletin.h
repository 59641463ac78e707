// SPDX-License-Identifier: GPL-3.0-or-later
// The bulletin text format: the lines both the converter and the preparer
// recognise. Lines come from platform::readTextLine (DOS text, 120-byte
// buffer); every test of a line beginning is exact and case-sensitive.
#pragma once
#include <string_view>

namespace converter {

// The sync line of a full bulletin, before its entries.
constexpr std::string_view kSyncPrefix = "- Current Two-Line Eleme";
// The preparer's test for a bulletin it prepared itself.
constexpr std::string_view kPreparedPrefix = "- Current NASA Prediction ***";
// The converter's header test.
constexpr std::string_view kHeaderPrefix = "- Current NASA";
// The header line the preparer writes (30 characters, the last a blank).
constexpr std::string_view kPreparedHeaderLine = "- Current NASA Prediction *** ";

bool isSyncLine(std::string_view line);
bool isPreparedHeader(std::string_view line);
bool passesHeaderTest(std::string_view line);

}  // namespace converter
