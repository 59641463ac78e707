// SPDX-License-Identifier: GPL-3.0-or-later
// PSF console fonts: PSF1 (magic 36 04) and PSF2 (magic 72 b5 4a 86),
// optionally gzip-compressed, as Debian's console-data ships them.
#include "platform/font.h"

#include <zlib.h>

#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t kGlyphRows = 8;
constexpr std::size_t kGlyphRows16 = 16;
constexpr std::size_t kGlyphCount = 256;

// The glyph places in cp850 that hold the CP437 shapes of 155, 157, 175.
constexpr std::array<int, 3> kCp850PlaceOf437 = {189, 190, 175};

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// A face of 256 glyphs, each `Rows` bytes, from `count` glyphs at `start`.
template <typename Face, std::size_t Rows>
std::optional<Face> glyphsFrom(std::span<const std::uint8_t> bytes, std::size_t start, std::size_t count) {
  if (count < kGlyphCount) return std::nullopt;
  if (start > bytes.size() || bytes.size() - start < kGlyphCount * Rows) return std::nullopt;
  Face font;
  for (std::size_t g = 0; g < kGlyphCount; ++g)
    std::memcpy(font.glyphs[g].data(), bytes.data() + start + g * Rows, Rows);
  return font;
}

template <typename Face, std::size_t Rows>
std::optional<Face> parsePsf1(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeader = 4;
  if (bytes.size() < kHeader) return std::nullopt;
  const std::uint8_t mode = bytes[2];
  const std::uint8_t height = bytes[3];
  if (height != Rows) return std::nullopt;
  const std::size_t count = (mode & 1) ? 512 : 256;
  return glyphsFrom<Face, Rows>(bytes, kHeader, count);
}

template <typename Face, std::size_t Rows>
std::optional<Face> parsePsf2(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kHeader = 32;
  if (bytes.size() < kHeader) return std::nullopt;
  const std::uint32_t headerSize = le32(bytes, 8);
  const std::uint32_t count = le32(bytes, 16);
  const std::uint32_t bytesPerGlyph = le32(bytes, 20);
  const std::uint32_t height = le32(bytes, 24);
  const std::uint32_t width = le32(bytes, 28);
  if (width != 8 || height != Rows || bytesPerGlyph != Rows) return std::nullopt;
  return glyphsFrom<Face, Rows>(bytes, headerSize, count);
}

template <typename Face, std::size_t Rows>
std::optional<Face> parsePsf(std::span<const std::uint8_t> bytes) {
  if (bytes.size() >= 2 && bytes[0] == 0x36 && bytes[1] == 0x04) return parsePsf1<Face, Rows>(bytes);
  if (bytes.size() >= 4 && bytes[0] == 0x72 && bytes[1] == 0xb5 && bytes[2] == 0x4a && bytes[3] == 0x86)
    return parsePsf2<Face, Rows>(bytes);
  return std::nullopt;
}

bool isGzip(const std::vector<std::uint8_t>& b) { return b.size() >= 2 && b[0] == 0x1f && b[1] == 0x8b; }

std::optional<std::vector<std::uint8_t>> gunzip(const std::vector<std::uint8_t>& in) {
  constexpr std::size_t kMaxFontBytes = 1 << 20;  // console fonts are a few KB
  z_stream z{};
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;
  std::vector<std::uint8_t> out;
  std::array<std::uint8_t, 4096> chunk{};
  z.next_in = const_cast<Bytef*>(in.data());
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  while (rc == Z_OK) {
    z.next_out = chunk.data();
    z.avail_out = static_cast<uInt>(chunk.size());
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) break;
    out.insert(out.end(), chunk.data(), chunk.data() + (chunk.size() - z.avail_out));
    if (out.size() > kMaxFontBytes) rc = Z_DATA_ERROR;
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) rc = Z_BUF_ERROR;  // truncated input
  }
  inflateEnd(&z);
  if (rc != Z_STREAM_END) return std::nullopt;
  return out;
}

}  // namespace

std::optional<Font8x8> parsePsf8x8(std::span<const std::uint8_t> bytes) { return parsePsf<Font8x8, kGlyphRows>(bytes); }

std::optional<Font8x16> parsePsf8x16(std::span<const std::uint8_t> bytes) {
  return parsePsf<Font8x16, kGlyphRows16>(bytes);
}

namespace {

// The bytes of a font file, gunzipped when it starts with the gzip magic.
std::optional<std::vector<std::uint8_t>> fontFileBytes(const std::filesystem::path& path) {
  constexpr std::uintmax_t kMaxFileBytes = 1 << 20;  // console fonts are a few KB
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > kMaxFileBytes) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (in.gcount() != static_cast<std::streamsize>(bytes.size())) return std::nullopt;
  if (isGzip(bytes)) return gunzip(bytes);
  return bytes;
}

}  // namespace

std::optional<Font8x8> readPsf8x8(const std::filesystem::path& path) {
  const auto bytes = fontFileBytes(path);
  if (!bytes) return std::nullopt;
  return parsePsf8x8(*bytes);
}

std::optional<Font8x16> readPsf8x16(const std::filesystem::path& path) {
  const auto bytes = fontFileBytes(path);
  if (!bytes) return std::nullopt;
  return parsePsf8x16(*bytes);
}

std::shared_ptr<const Font8x16> loadCp437Font8x16(const std::filesystem::path& dir) {
  auto face = readPsf8x16(dir / kDefaultFont8x16);
  if (!face) return nullptr;
  return std::make_shared<const Font8x16>(*face);
}

std::shared_ptr<const Font8x8> loadCp437Font8x8(const std::filesystem::path& dir) {
  auto face = readPsf8x8(dir / kCp865Font8x8);
  const auto supplement = readPsf8x8(dir / kCp850Font8x8);
  if (!face || !supplement) return nullptr;
  for (std::size_t i = 0; i < kCp865DiffersFrom437.size(); ++i)
    face->glyphs[static_cast<std::size_t>(kCp865DiffersFrom437[i])] =
        supplement->glyphs[static_cast<std::size_t>(kCp850PlaceOf437[i])];
  return std::make_shared<const Font8x8>(*face);
}

}  // namespace platform
