// SPDX-License-Identifier: GPL-3.0-or-later
// The CGA graphics screen of the emulated PC: 640 x 200 pixels at one bit
// a pixel in the adapter's 16 KB video buffer (segment B800h), the colour
// select register (port 3D9h) and the CRT controller's registers (index
// port 3D4h, data port 3D5h), with the BASIC drawing statements that work
// on it. Pixel (0,0) is top left; x counts 0-639, y 0-199.
//
// The buffer is interlaced as on the adapter: pixel row y lies at
// 80 * (y / 2) for even y and at 2000h + 80 * (y / 2) for odd y, 80 bytes
// a row, the leftmost pixel in the top bit of its byte.
//
// The graphics screen is part of the display (TextScreen::graphics): in
// graphics mode (SCREEN 2) the text services of screen.h keep the cursor,
// colour and the character of every cell as in text mode, and also draw
// each character into the pixels with the 8 x 8 face; text row r covers
// pixel rows 8(r-1) to 8r-1, column c pixels 8(c-1) to 8c-1. CLS clears
// the pixels, a scroll moves them with the text.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/font.h"

namespace platform {

struct DosFiles;

constexpr int kGraphicsWidth = 640;   // pixels
constexpr int kGraphicsHeight = 200;  // pixels
constexpr std::size_t kCgaBufferBytes = 0x4000;
constexpr std::size_t kCgaOddRowOffset = 0x2000;  // odd pixel rows start here
constexpr std::size_t kCgaBytesPerRow = 80;

// BASIC SCREEN numbers this PC has.
constexpr int kTextMode = 0;      // 80 x 25 colour text
constexpr int kGraphicsMode = 2;  // 640 x 200, two colours, colour burst off

constexpr std::uint16_t kColorSelectPort = 0x3D9;
constexpr std::uint16_t kCrtIndexPort = 0x3D4;
constexpr std::uint16_t kCrtDataPort = 0x3D5;
constexpr int kCrtHorizontalSyncRegister = 2;
constexpr int kCrtRegisterCount = 18;

// A BLOAD file starts with this many header bytes: type byte (FDh on DOS,
// any value accepted), segment and offset it was saved from (ignored), and
// the length of the image that follows, all words little-endian.
constexpr std::size_t kBloadHeaderBytes = 7;

// The default aspect of CIRCLE on this screen: 5/12 of a pixel row per
// pixel column, as BASIC takes it when the aspect is omitted.
constexpr double kScreen2DefaultAspect = 5.0 / 12.0;

struct GraphicsScreen {
  std::array<std::uint8_t, kCgaBufferBytes> video{};
  // Colour select register: bits 0-3 the foreground colour of mode 2
  // (0-15), in text mode the border colour.
  std::uint8_t colorSelect = 0;
  std::uint8_t crtIndex = 0;
  // CRT controller registers as last written (0 until written); register 2
  // is the horizontal sync position.
  std::array<std::uint8_t, kCrtRegisterCount> crtRegisters{};
  // The face that text is drawn with; null when no font could be read, in
  // which case text keeps its cells and leaves the pixels as they are.
  std::shared_ptr<const Font8x8> font;
};

// The action of PUT: PSET copies the image, PRESET its inverse, AND, OR and
// XOR combine image and screen bit by bit.
enum class PutAction { Pset, Preset, And, Or, Xor };

// A block captured by GET in BASIC's array form: width and height in
// pixels, then the rows top to bottom, each packed into (width + 7) / 8
// bytes, leftmost pixel in the top bit, the unused low bits of a row's last
// byte zero.
struct GraphicsImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rows;
};

// --- the registers -----------------------------------------------------------
// OUT port, value for the adapter's ports (3D9h, 3D4h, 3D5h); other ports
// are ignored.
void writePort(GraphicsScreen& graphics, std::uint16_t port, std::uint8_t value);
// OUT 3D9h: colour select.
void setColorSelect(GraphicsScreen& graphics, std::uint8_t value);
// OUT 3D4h, index : OUT 3D5h, value.
void setCrtRegister(GraphicsScreen& graphics, int index, std::uint8_t value);
// The mode-2 foreground colour (0-15) from the colour select register.
int foregroundColor(const GraphicsScreen& graphics);

// --- pixels -----------------------------------------------------------------
// Offset of the byte that holds pixel (x, y), and the bit mask within it.
std::size_t pixelOffset(int x, int y);
std::uint8_t pixelMask(int x);
bool onScreen(int x, int y);
// POINT(x, y): 0 or 1; -1 outside the screen, as BASIC answers.
int pointAt(const GraphicsScreen& graphics, int x, int y);
// PSET (x, y)[, colour] / PRESET (x, y): colour 0 clears, any other sets.
// Points outside the screen are clipped, as BASIC does.
void pset(GraphicsScreen& graphics, int x, int y, int color = 1);
void preset(GraphicsScreen& graphics, int x, int y);

// --- drawing ----------------------------------------------------------------
// LINE (x1,y1)-(x2,y2)[, colour]: both end points drawn, Bresenham steps
// from the first point to the second; clipped at the screen's edges.
void drawLine(GraphicsScreen& graphics, int x1, int y1, int x2, int y2, int color = 1);
// CIRCLE (x, y), r[, colour[,,, aspect]]: an ellipse; with aspect <= 1 the
// horizontal radius is r and the vertical r * aspect, with aspect > 1 the
// vertical radius is r and the horizontal r / aspect. Clipped.
void drawCircle(GraphicsScreen& graphics, int cx, int cy, int radius, int color = 1,
                double aspect = kScreen2DefaultAspect);
// GET (x1,y1)-(x2,y2): corners in any order; a block not wholly on the
// screen throws DosError(5).
GraphicsImage getBlock(const GraphicsScreen& graphics, int x1, int y1, int x2, int y2);
// PUT (x, y), image, action: top-left corner at (x, y); an image that does
// not fit on the screen throws DosError(5).
void putBlock(GraphicsScreen& graphics, int x, int y, const GraphicsImage& image, PutAction action);
// CLS of the graphics screen's pixels (the cells are cleared by cls()).
void clearPixels(GraphicsScreen& graphics);

// --- memory images ------------------------------------------------------------
// The buffer as a BLOAD memory image gives it: the header, then its length
// of bytes copied to the buffer from offset 0 on. A file shorter than its
// header claims copies what is there; bytes beyond 16 KB are not copied.
// Throws DosError(53) when the file is missing and DosError(54) ("Bad file
// mode") when it is shorter than the header.
void bload(GraphicsScreen& graphics, const DosFiles& files, std::string_view dosName);
void loadMemoryImage(GraphicsScreen& graphics, const std::vector<std::uint8_t>& fileBytes);
// The header and buffer as BSAVE would write them (type FDh, segment
// B800h, offset 0, length 4000h).
std::vector<std::uint8_t> memoryImage(const GraphicsScreen& graphics);

// --- text in the pixels -------------------------------------------------------
// The 8 x 8 pixels of text cell (row, col), one byte a pixel row.
std::array<std::uint8_t, 8> cellPixels(const GraphicsScreen& graphics, int row, int col);
// Draws `code` into cell (row, col) with the held face, foreground on
// black (colour 0 draws it inverse-less black: all pixels cleared). No-op
// without a face.
void drawGlyph(GraphicsScreen& graphics, int row, int col, std::uint8_t code, int color = 1);
// Moves pixel rows 8-191 (text rows 2-24) up by one text row and clears
// pixel rows 184-191 (text row 24), as a scroll of the text screen does.
void scrollPixelsUp(GraphicsScreen& graphics);

// --- presentation ----------------------------------------------------------------
// The braille code point (U+2800 + dots) for an 8 x 8 cell: each of the 8
// dots is the OR of a 4 x 2 pixel block, columns 0-3 the left dots and 4-7
// the right ones, pixel rows 0-1, 2-3, 4-5, 6-7 the dot rows 1-4.
char32_t brailleForCell(const std::array<std::uint8_t, 8>& pixels);
// The same as UTF-8; a blank for an empty cell.
std::string brailleUtf8(const std::array<std::uint8_t, 8>& pixels);

}  // namespace platform
