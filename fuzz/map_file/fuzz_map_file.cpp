// SPDX-License-Identifier: GPL-3.0-or-later
// Map images (SATMAP.DAT) and console fonts from any bytes: a memory image
// never writes past the 16 KB buffer, whatever length its header claims,
// and a font either parses as 256 glyphs or is refused.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/error.h"
#include "platform/font.h"
#include "platform/graphics.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  platform::GraphicsScreen g;
  try {
    platform::loadMemoryImage(g, bytes);
  } catch (const platform::DosError& e) {
    if (e.code != 54) std::abort();  // only a file shorter than its header is refused
  }
  (void)platform::parsePsf8x8(bytes);
  return 0;
}
