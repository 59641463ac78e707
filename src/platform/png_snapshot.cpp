// SPDX-License-Identifier: GPL-3.0-or-later
// PNG snapshots of the graphics screen through libpng: an 8-bit palette
// image of two entries, black and the colour select register's foreground.
#include "platform/png_snapshot.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

namespace platform {
namespace {

// The CGA colours as a monitor shows them (brown with its halved green).
constexpr std::array<std::uint32_t, 16> kCgaRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct FileCloser {
  std::FILE* f = nullptr;
  ~FileCloser() {
    if (f != nullptr) std::fclose(f);
  }
};

png_color pngColor(std::uint32_t rgb) {
  return png_color{static_cast<png_byte>(rgb >> 16), static_cast<png_byte>(rgb >> 8), static_cast<png_byte>(rgb)};
}

// libpng reports errors by longjmp; everything with a destructor lives
// outside the function that calls setjmp.
bool encode(std::FILE* f, const GraphicsScreen& g, std::array<std::uint8_t, kGraphicsWidth>* row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, kGraphicsWidth, kGraphicsHeight, 1, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[2] = {pngColor(kCgaRgb[0]), pngColor(pcColorRgb(foregroundColor(g)))};
  png_set_PLTE(png, info, palette, 2);
  png_write_info(png, info);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    // One bit a pixel, leftmost in the top bit: the buffer's own row layout.
    const std::size_t at = pixelOffset(0, y);
    std::copy_n(g.video.begin() + static_cast<std::ptrdiff_t>(at), kCgaBytesPerRow, row->begin());
    png_write_row(png, row->data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool encodePicture(std::FILE* f, const Picture& p) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  for (int c = 0; c < 16; ++c) palette[c] = pngColor(kCgaRgb[static_cast<std::size_t>(c)]);
  png_set_PLTE(png, info, palette, 16);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y)
    png_write_row(png, p.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(p.width));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool decode(std::FILE* f, RgbImage* out) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_init_io(png, f);
  png_read_info(png, info);
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_read_update_info(png, info);
  const auto width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (png_get_rowbytes(png, info) != width * 3 || width > 1u << 14 || height > 1u << 14) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  out->rgb.assign(static_cast<std::size_t>(width) * height * 3, 0);
  for (png_uint_32 y = 0; y < height; ++y)
    png_read_row(png, out->rgb.data() + static_cast<std::size_t>(y) * width * 3, nullptr);
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

std::uint32_t pcColorRgb(int color) { return kCgaRgb[static_cast<std::size_t>(color & 15)]; }

bool writePngSnapshot(const GraphicsScreen& g, const std::filesystem::path& path) {
  std::array<std::uint8_t, kGraphicsWidth> row{};
  bool ok = false;
  {
    FileCloser file{std::fopen(path.c_str(), "wb")};
    if (file.f == nullptr) return false;
    ok = encode(file.f, g, &row);
    if (std::fflush(file.f) != 0 || std::ferror(file.f)) ok = false;
  }
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return ok;
}

bool writePicturePng(const Picture& p, const std::filesystem::path& path) {
  if (p.width <= 0 || p.height <= 0 || p.pixels.size() != static_cast<std::size_t>(p.width) * p.height) return false;
  bool ok = false;
  {
    FileCloser file{std::fopen(path.c_str(), "wb")};
    if (file.f == nullptr) return false;
    ok = encodePicture(file.f, p);
    if (std::fflush(file.f) != 0 || std::ferror(file.f)) ok = false;
  }
  if (!ok) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
  }
  return ok;
}

std::optional<RgbImage> readPng(const std::filesystem::path& path) {
  FileCloser file{std::fopen(path.c_str(), "rb")};
  if (file.f == nullptr) return std::nullopt;
  RgbImage image;
  if (!decode(file.f, &image)) return std::nullopt;
  return image;
}

std::uint32_t rgbAt(const RgbImage& image, int x, int y) {
  if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
  const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
  return static_cast<std::uint32_t>(image.rgb[at]) << 16 | static_cast<std::uint32_t>(image.rgb[at + 1]) << 8 |
         image.rgb[at + 2];
}

}  // namespace platform
