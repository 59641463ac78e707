// SPDX-License-Identifier: GPL-3.0-or-later
// PNG pictures: of the graphics screen's exact 640 x 200 pixels (colour 0
// black, colour 1 the foreground chosen by the colour select register), and
// of the whole monitor picture, both in the PC's 16-colour palette.
#pragma once
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "platform/graphics.h"
#include "platform/picture.h"

namespace platform {

// The RGB value of PC colour 0-15 as a CGA monitor shows it (0xRRGGBB).
std::uint32_t pcColorRgb(int color);

// Writes the snapshot; false (and no file left behind) when it cannot.
bool writePngSnapshot(const GraphicsScreen& g, const std::filesystem::path& path);

// Writes a picture of the monitor (picture.h) as an 8-bit image with the
// 16-colour palette; false (and no file left behind) when it cannot.
bool writePicturePng(const Picture& p, const std::filesystem::path& path);

// A decoded PNG as 8-bit RGB, row by row (for tests and tools).
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // 3 bytes a pixel
};
std::optional<RgbImage> readPng(const std::filesystem::path& path);
std::uint32_t rgbAt(const RgbImage& image, int x, int y);  // 0xRRGGBB

}  // namespace platform
