// SPDX-License-Identifier: GPL-3.0-or-later
// The PC character faces: 8 x 8, used to draw text into the graphics
// screen, and 8 x 16, the VGA text-mode face a window shows; read at run time from the console fonts of Debian's console-data package
// (PSF1 or PSF2, gzip-compressed or plain).
#pragma once
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>

namespace platform {

// 256 glyphs of 8 rows; in each row byte the leftmost pixel is the top bit.
struct Font8x8 {
  std::array<std::array<std::uint8_t, 8>, 256> glyphs{};
};

// 256 glyphs of 16 rows, the same row layout.
struct Font8x16 {
  std::array<std::array<std::uint8_t, 16>, 256> glyphs{};
};

// Where console-data puts the IBM 8 x 8 face (code page 865) and the
// code page 850 face that supplies the glyphs where 865 differs from 437.
inline const std::filesystem::path kConsoleFontDir = "/usr/share/consolefonts";
inline constexpr const char* kCp865Font8x8 = "cp865-8x8.psf.gz";
inline constexpr const char* kCp850Font8x8 = "cp850-8x8.psf.gz";
// The PC's own 8 x 16 text face, its glyphs in CP437 order.
inline constexpr const char* kDefaultFont8x16 = "default8x16.psf.gz";

// Code points where code page 865 differs from 437: 155 (o slash vs cent),
// 157 (O slash vs yen) and 175 (currency sign vs right guillemet).
inline constexpr std::array<int, 3> kCp865DiffersFrom437 = {155, 157, 175};

// Decodes a PSF1 or PSF2 font (already decompressed) whose glyphs are
// 8 pixels wide and 8 high; nothing when the bytes are no such font.
std::optional<Font8x8> parsePsf8x8(std::span<const std::uint8_t> bytes);
// The same for a face 8 pixels wide and 16 high.
std::optional<Font8x16> parsePsf8x16(std::span<const std::uint8_t> bytes);
// Reads a font file, gunzipping it when it starts with the gzip magic;
// nothing when the file is missing, unreadable or not an 8 x 8 font.
std::optional<Font8x8> readPsf8x8(const std::filesystem::path& path);
std::optional<Font8x16> readPsf8x16(const std::filesystem::path& path);
// The CP437 8 x 8 face: cp865-8x8 with the three differing glyphs taken
// from cp850-8x8, which holds the CP437 shapes at other places: the cent
// sign at 189, the yen sign at 190, the right guillemet at 175.
// Null when either file is missing or unreadable in `dir`.
std::shared_ptr<const Font8x8> loadCp437Font8x8(const std::filesystem::path& dir = kConsoleFontDir);
// The CP437 8 x 16 face (default8x16); null when missing or unreadable.
std::shared_ptr<const Font8x16> loadCp437Font8x16(const std::filesystem::path& dir = kConsoleFontDir);

}  // namespace platform
