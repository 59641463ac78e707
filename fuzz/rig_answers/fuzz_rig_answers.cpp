// SPDX-License-Identifier: GPL-3.0-or-later
// A rotator daemon's \dump_caps answer from any bytes: whatever it says,
// the travel taken is finite with each minimum at most its maximum, and
// every value left out is named; the meaning of any answer code is a text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "rig/rig.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rig::RotatorLimits l;
  std::vector<std::string> ignored;
  const int taken = rig::readRotatorLimits(text, l, ignored);
  if (taken < 0 || taken > 4) std::abort();
  for (double v : {l.minAzimuth, l.maxAzimuth, l.minElevation, l.maxElevation})
    if (!std::isfinite(v)) std::abort();
  if (l.minAzimuth > l.maxAzimuth || l.minElevation > l.maxElevation) std::abort();
  for (const std::string& i : ignored)
    if (i.empty()) std::abort();
  int code = 0;
  std::memcpy(&code, data, size < sizeof code ? size : sizeof code);
  if (rig::reportMeaning(code).empty()) std::abort();
  return 0;
}
