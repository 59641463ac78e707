// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/printed_text.h"

#include <ctime>
#include <iomanip>
#include <sstream>

namespace test_support {

std::string iso(std::int64_t t) {
  char text[32];
  std::time_t tt = t;
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", std::gmtime(&tt));
  return text;
}

std::int64_t unixOf(const std::string& text, const char* format) {
  std::tm tm{};
  std::istringstream in(text);
  in >> std::get_time(&tm, format);
  return static_cast<std::int64_t>(timegm(&tm));
}

std::vector<std::string> wordsAfter(const std::string& line, const std::string& marker, std::size_t count) {
  std::vector<std::string> words;
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return words;
  std::istringstream in(line.substr(at + marker.size()));
  for (std::string w; words.size() < count && in >> w;) words.push_back(w);
  return words;
}

}  // namespace test_support
