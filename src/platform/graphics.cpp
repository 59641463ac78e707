// SPDX-License-Identifier: GPL-3.0-or-later
// The CGA graphics screen: pixel addressing in the interlaced buffer, the
// BASIC drawing statements, memory images, and text drawn into pixels.
#include "platform/graphics.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/cp437.h"
#include "platform/error.h"
#include "platform/files.h"

namespace platform {
namespace {

constexpr int kBadFileMode = 54;  // BASIC's "Bad file mode"
constexpr int kCellPixels = 8;
// The text cells over the pixels: 25 rows of 80, of which a scroll moves
// rows 1-24 (the text screen's own numbers, from the pixel geometry).
constexpr int kCellRows = kGraphicsHeight / kCellPixels;
constexpr int kCellCols = kGraphicsWidth / kCellPixels;
constexpr int kScrolledCellRows = kCellRows - 1;

int rowBytes(int width) { return (width + 7) / 8; }

// The buffer offset of the byte holding cell (row, col)'s pixel row `line`.
std::size_t cellByte(int row, int col, int line) {
  return pixelOffset(kCellPixels * (col - 1), kCellPixels * (row - 1) + line);
}

bool cellInScreen(int row, int col) { return row >= 1 && row <= kCellRows && col >= 1 && col <= kCellCols; }

bool imageBit(const GraphicsImage& image, int x, int y) {
  const std::size_t at = static_cast<std::size_t>(y * rowBytes(image.width) + x / 8);
  return (image.rows[at] & pixelMask(x)) != 0;
}

bool combine(bool image, bool screen, PutAction action) {
  switch (action) {
    case PutAction::Pset: return image;
    case PutAction::Preset: return !image;
    case PutAction::And: return image && screen;
    case PutAction::Or: return image || screen;
    case PutAction::Xor: return image != screen;
  }
  return screen;
}

// The four mirror images of an ellipse point.
void plotMirrored(GraphicsScreen& g, int cx, int cy, int dx, int dy, int color) {
  pset(g, cx + dx, cy + dy, color);
  pset(g, cx - dx, cy + dy, color);
  pset(g, cx + dx, cy - dy, color);
  pset(g, cx - dx, cy - dy, color);
}

}  // namespace

// --- the mode and the registers ---------------------------------------------

void writePort(GraphicsScreen& g, std::uint16_t port, std::uint8_t value) {
  switch (port) {
    case kColorSelectPort: setColorSelect(g, value); break;
    case kCrtIndexPort: g.crtIndex = value; break;
    case kCrtDataPort: setCrtRegister(g, g.crtIndex, value); break;
    default: break;
  }
}

void setColorSelect(GraphicsScreen& g, std::uint8_t value) { g.colorSelect = value; }

void setCrtRegister(GraphicsScreen& g, int index, std::uint8_t value) {
  g.crtIndex = static_cast<std::uint8_t>(index);
  // The controller decodes only the index's low five bits; 18-31 are no registers.
  const int reg = index & 0x1F;
  if (reg < kCrtRegisterCount) g.crtRegisters[static_cast<std::size_t>(reg)] = value;
}

int foregroundColor(const GraphicsScreen& g) { return g.colorSelect & 0x0F; }

// --- pixels ------------------------------------------------------------------

std::size_t pixelOffset(int x, int y) {
  const std::size_t bank = (y & 1) ? kCgaOddRowOffset : 0;
  return bank + kCgaBytesPerRow * static_cast<std::size_t>(y >> 1) + static_cast<std::size_t>(x >> 3);
}

std::uint8_t pixelMask(int x) { return static_cast<std::uint8_t>(0x80 >> (x & 7)); }

bool onScreen(int x, int y) { return x >= 0 && x < kGraphicsWidth && y >= 0 && y < kGraphicsHeight; }

int pointAt(const GraphicsScreen& g, int x, int y) {
  if (!onScreen(x, y)) return -1;
  return (g.video[pixelOffset(x, y)] & pixelMask(x)) ? 1 : 0;
}

void pset(GraphicsScreen& g, int x, int y, int color) {
  if (!onScreen(x, y)) return;
  std::uint8_t& byte = g.video[pixelOffset(x, y)];
  if (color != 0)
    byte = static_cast<std::uint8_t>(byte | pixelMask(x));
  else
    byte = static_cast<std::uint8_t>(byte & ~pixelMask(x));
}

void preset(GraphicsScreen& g, int x, int y) { pset(g, x, y, 0); }

// --- drawing -----------------------------------------------------------------

// Bresenham along the major axis, starting at the first point with half a
// step of error, so a line and its reverse cover the same pixels except on
// exact ties.
void drawLine(GraphicsScreen& g, int x1, int y1, int x2, int y2, int color) {
  const int dx = std::abs(x2 - x1), dy = std::abs(y2 - y1);
  const int sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  const bool xMajor = dx >= dy;
  const int major = xMajor ? dx : dy, minor = xMajor ? dy : dx;
  int x = x1, y = y1;
  int error = major / 2;
  for (int step = 0; step <= major; ++step) {
    pset(g, x, y, color);
    error -= minor;
    if (error < 0) {
      error += major;
      if (xMajor)
        y += sy;
      else
        x += sx;
    }
    if (xMajor)
      x += sx;
    else
      y += sy;
  }
}

// The ellipse is drawn from both axes: one point for every whole column
// offset and one for every whole row offset, each rounded to the nearest
// pixel, so that it is closed for any aspect and symmetric about both axes.
void drawCircle(GraphicsScreen& g, int cx, int cy, int radius, int color, double aspect) {
  if (radius < 0 || !(aspect > 0.0)) throwDosError(kIllegalFunctionCall, "CIRCLE radius or aspect");
  const double rx = aspect <= 1.0 ? radius : radius / aspect;  // pixels
  const double ry = aspect <= 1.0 ? radius * aspect : radius;  // pixels
  if (rx < 0.5 && ry < 0.5) {
    pset(g, cx, cy, color);
    return;
  }
  for (int dx = 0; dx <= static_cast<int>(std::floor(rx)); ++dx) {
    const double t = rx > 0 ? dx / rx : 0.0;
    const int dy = static_cast<int>(std::lround(ry * std::sqrt(std::max(0.0, 1.0 - t * t))));
    plotMirrored(g, cx, cy, dx, dy, color);
  }
  for (int dy = 0; dy <= static_cast<int>(std::floor(ry)); ++dy) {
    const double t = ry > 0 ? dy / ry : 0.0;
    const int dx = static_cast<int>(std::lround(rx * std::sqrt(std::max(0.0, 1.0 - t * t))));
    plotMirrored(g, cx, cy, dx, dy, color);
  }
}

GraphicsImage getBlock(const GraphicsScreen& g, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (!onScreen(x1, y1) || !onScreen(x2, y2)) throwDosError(kIllegalFunctionCall, "GET outside the screen");
  GraphicsImage image;
  image.width = x2 - x1 + 1;
  image.height = y2 - y1 + 1;
  image.rows.assign(static_cast<std::size_t>(rowBytes(image.width) * image.height), 0);
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (pointAt(g, x1 + x, y1 + y) == 1)
        image.rows[static_cast<std::size_t>(y * rowBytes(image.width) + x / 8)] |= pixelMask(x);
  return image;
}

void putBlock(GraphicsScreen& g, int x, int y, const GraphicsImage& image, PutAction action) {
  if (image.width <= 0 || image.height <= 0 ||
      image.rows.size() < static_cast<std::size_t>(rowBytes(image.width) * image.height))
    throwDosError(kIllegalFunctionCall, "PUT of an empty image");
  if (!onScreen(x, y) || !onScreen(x + image.width - 1, y + image.height - 1))
    throwDosError(kIllegalFunctionCall, "PUT outside the screen");
  for (int row = 0; row < image.height; ++row)
    for (int col = 0; col < image.width; ++col) {
      const bool screen = pointAt(g, x + col, y + row) == 1;
      pset(g, x + col, y + row, combine(imageBit(image, col, row), screen, action) ? 1 : 0);
    }
}

void clearPixels(GraphicsScreen& g) { g.video.fill(0); }

// --- memory images --------------------------------------------------------------

void loadMemoryImage(GraphicsScreen& g, const std::vector<std::uint8_t>& fileBytes) {
  if (fileBytes.size() < kBloadHeaderBytes) throwDosError(kBadFileMode, "BLOAD file without its header");
  const std::size_t length = static_cast<std::size_t>(fileBytes[5]) | static_cast<std::size_t>(fileBytes[6]) << 8;
  const std::size_t available = fileBytes.size() - kBloadHeaderBytes;
  const std::size_t count = std::min({length, available, kCgaBufferBytes});
  std::copy_n(fileBytes.begin() + static_cast<std::ptrdiff_t>(kBloadHeaderBytes), count, g.video.begin());
}

void bload(GraphicsScreen& g, const DosFiles& files, std::string_view dosName) {
  checkFileExists(files, dosName);
  auto found = findDosName(files.workDir, dosName);
  auto image = found ? readFileStart(*found, kBloadHeaderBytes + kCgaBufferBytes) : std::nullopt;
  if (!image) throwDosError(kFileNotFound, "File not found: " + std::string(dosName));
  loadMemoryImage(g, *image);
}

std::vector<std::uint8_t> memoryImage(const GraphicsScreen& g) {
  std::vector<std::uint8_t> bytes(kBloadHeaderBytes + kCgaBufferBytes, 0);
  bytes[0] = 0xFD;  // the type byte BSAVE writes
  bytes[2] = 0xB8;  // segment B800h
  bytes[5] = static_cast<std::uint8_t>(kCgaBufferBytes & 0xFF);
  bytes[6] = static_cast<std::uint8_t>(kCgaBufferBytes >> 8);
  std::copy(g.video.begin(), g.video.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kBloadHeaderBytes));
  return bytes;
}

// --- text in the pixels ------------------------------------------------------------

std::array<std::uint8_t, 8> cellPixels(const GraphicsScreen& g, int row, int col) {
  std::array<std::uint8_t, 8> pixels{};
  if (!cellInScreen(row, col)) return pixels;
  for (int line = 0; line < kCellPixels; ++line)
    pixels[static_cast<std::size_t>(line)] = g.video[cellByte(row, col, line)];
  return pixels;
}

void drawGlyph(GraphicsScreen& g, int row, int col, std::uint8_t code, int color) {
  if (!cellInScreen(row, col)) return;
  for (int line = 0; line < kCellPixels; ++line) {
    std::uint8_t bits = 0;
    if (g.font && color != 0) bits = g.font->glyphs[code][static_cast<std::size_t>(line)];
    g.video[cellByte(row, col, line)] = bits;
  }
}

void scrollPixelsUp(GraphicsScreen& g) {
  const int firstLine = kCellPixels;                         // text row 2
  const int lastLine = kCellPixels * kScrolledCellRows - 1;  // text row 24
  for (int y = firstLine; y <= lastLine; ++y) {
    const std::size_t to = pixelOffset(0, y - kCellPixels), from = pixelOffset(0, y);
    std::copy_n(g.video.begin() + static_cast<std::ptrdiff_t>(from), kCgaBytesPerRow,
                g.video.begin() + static_cast<std::ptrdiff_t>(to));
  }
  for (int y = lastLine - kCellPixels + 1; y <= lastLine; ++y)
    std::fill_n(g.video.begin() + static_cast<std::ptrdiff_t>(pixelOffset(0, y)), kCgaBytesPerRow, 0);
}

// --- presentation -------------------------------------------------------------------

char32_t brailleForCell(const std::array<std::uint8_t, 8>& pixels) {
  // Dot bits of U+2800: left column dots 1, 2, 3, 7 and right column 4, 5, 6, 8.
  constexpr int kLeftDot[4] = {0x01, 0x02, 0x04, 0x40};
  constexpr int kRightDot[4] = {0x08, 0x10, 0x20, 0x80};
  int dots = 0;
  for (int dotRow = 0; dotRow < 4; ++dotRow) {
    const int two = pixels[static_cast<std::size_t>(2 * dotRow)] | pixels[static_cast<std::size_t>(2 * dotRow + 1)];
    if (two & 0xF0) dots |= kLeftDot[dotRow];
    if (two & 0x0F) dots |= kRightDot[dotRow];
  }
  return static_cast<char32_t>(0x2800 + dots);
}

std::string brailleUtf8(const std::array<std::uint8_t, 8>& pixels) {
  const char32_t c = brailleForCell(pixels);
  if (c == 0x2800) return " ";
  // U+2800-U+28FF: three bytes of UTF-8.
  std::string out;
  out.push_back(static_cast<char>(0xE0 | (c >> 12)));
  out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
  out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  return out;
}

}  // namespace platform
