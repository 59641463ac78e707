// SPDX-License-Identifier: GPL-3.0-or-later
// The map display's state that outlives a tracking run: whether SATMAP.DAT
// has been loaded, the saved map area with its tracks, the last large
// cross of every catalogue entry, and the two mark images.
#pragma once
#include <array>

#include "records/element_record.h"
#include "platform/graphics.h"

namespace state {

// Top-left corner (x - 4, y - 2) of a 9 x 5 mark block, pixels.
struct MarkCorner {
  int x = 0;
  int y = 0;
  bool drawn = false;  // a large cross of this entry stands at the corner
};

struct MapState {
  bool mapLoaded = false;            // SATMAP.DAT was loaded in this program run
  platform::GraphicsImage mapImage;  // pixel rows 0-144, all 640 columns, as left by GRAPH mode
  bool firstPassDone = false;        // drawing a mark also retires the entry's previous one
  std::array<MarkCorner, records::kCatalogueSlots> previous{};
  platform::GraphicsImage satelliteIcon;  // 9 x 5, a large plus sign
  platform::GraphicsImage trackMark;      // 9 x 5, a small plus sign in the middle
};

}  // namespace state
