// SPDX-License-Identifier: GPL-3.0-or-later
// The words of a hook's command line from any bytes: either a problem and no
// word, or at least one word; and the words, each written back in single
// quotes (a quote as '\''), split again into the same words.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/child.h"

namespace {

std::string quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const platform::SplitCommand split = platform::splitWords(line);
  if (split.problem.empty() == split.words.empty()) std::abort();
  if (split.words.empty()) return 0;
  std::string again;
  for (const std::string& w : split.words) again += (again.empty() ? "" : " ") + quoted(w);
  const platform::SplitCommand back = platform::splitWords(again);
  if (!back.problem.empty() || back.words != split.words) std::abort();
  return 0;
}
