// SPDX-License-Identifier: GPL-3.0-or-later
// DOS text lines from any bytes: every line fits the 120-byte buffer, and
// the lines together are the text before the first Ctrl-Z with CR LF read
// as LF.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> bytes(data, data + size);
  std::string expected;
  for (std::size_t i = 0; i < size && data[i] != 26; ++i) {
    if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n') continue;
    expected.push_back(static_cast<char>(data[i]));
  }
  platform::TextReader r = platform::textReaderFromBytes(std::move(bytes));
  std::string line, joined;
  while (platform::readTextLine(r, line)) {
    if (line.empty() || line.size() > platform::kLineBufferBytes - 1) std::abort();
    std::size_t lf = line.find('\n');
    if (lf != std::string::npos && lf + 1 != line.size()) std::abort();  // a line end ends the line
    joined += line;
  }
  if (joined != expected) std::abort();
  return 0;
}
