// SPDX-License-Identifier: GPL-3.0-or-later
// getbul's source list on any text: every source is a non-empty piece of
// one line, blanks cut, comments gone, and the line numbers rise within
// the text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "getbul/getbul.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  int lines = 1;
  for (char c : text)
    if (c == '\n') ++lines;
  int previous = 0;
  for (const getbul::ListedSource& s : getbul::readSourceList(text)) {
    if (s.text.empty() || s.text.find_first_of("#\n") != std::string::npos) std::abort();
    if (std::string_view(" \t\r").find(s.text.front()) != std::string_view::npos ||
        std::string_view(" \t\r").find(s.text.back()) != std::string_view::npos)
      std::abort();
    if (s.line <= previous || s.line > lines) std::abort();
    previous = s.line;
  }
  return 0;
}
