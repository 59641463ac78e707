// SPDX-License-Identifier: GPL-3.0-or-later
// Reading back what vellor printed: times in ISO 8601 (UTC) and the words
// after a marker on a line.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// A Unix second as "2018-01-21T00:42:17Z".
std::string iso(std::int64_t t);
// The Unix second of a UTC time written in `format` (std::get_time's).
std::int64_t unixOf(const std::string& text, const char* format = "%Y-%m-%dT%H:%M:%SZ");
// Up to `count` words after `marker` ("  P ", "  F ") on a line; none
// where the line does not hold it.
std::vector<std::string> wordsAfter(const std::string& line, const std::string& marker, std::size_t count);

}  // namespace test_support
