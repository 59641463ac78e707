// SPDX-License-Identifier: GPL-3.0-or-later
// PSF font reading: both PSF versions, compressed or not, bad files
// refused, and the CP437 face put together from the console fonts.
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>

#include "platform/font.h"

using namespace platform;

namespace {

std::vector<std::uint8_t> psf1(std::uint8_t height, int glyphs) {
  std::vector<std::uint8_t> b = {0x36, 0x04, static_cast<std::uint8_t>(glyphs == 512 ? 1 : 0), height};
  for (int g = 0; g < glyphs; ++g)
    for (int r = 0; r < height; ++r) b.push_back(static_cast<std::uint8_t>(g ^ r));
  return b;
}

void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

std::vector<std::uint8_t> psf2(std::uint32_t width, std::uint32_t height, std::uint32_t glyphs) {
  std::vector<std::uint8_t> b = {0x72, 0xb5, 0x4a, 0x86};
  put32(b, 0);   // version
  put32(b, 32);  // header size
  put32(b, 0);   // flags
  put32(b, glyphs);
  put32(b, height * ((width + 7) / 8));
  put32(b, height);
  put32(b, width);
  for (std::uint32_t g = 0; g < glyphs; ++g)
    for (std::uint32_t r = 0; r < height * ((width + 7) / 8); ++r) b.push_back(static_cast<std::uint8_t>(g + r));
  return b;
}

std::vector<std::uint8_t> gzip(const std::vector<std::uint8_t>& plain) {
  z_stream z{};
  deflateInit2(&z, 9, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(plain.size())) + 64);
  z.next_in = const_cast<Bytef*>(plain.data());
  z.avail_in = static_cast<uInt>(plain.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

struct FontFiles : ::testing::Test {
  std::filesystem::path dir = std::filesystem::temp_directory_path() / ("graphics-font-" + std::to_string(::getpid()));
  void SetUp() override { std::filesystem::create_directories(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return dir / name;
  }
};

}  // namespace

TEST(PsfParsing, AcceptsOnlyWholeEightByEightFonts) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
    bool accepted;
  } cases[] = {
      {"PSF1 of 256 glyphs", psf1(8, 256), true},  {"PSF1 of 512 glyphs", psf1(8, 512), true},
      {"PSF1 of height 16", psf1(16, 256), false}, {"PSF2 8 x 8", psf2(8, 8, 256), true},
      {"PSF2 8 x 16", psf2(8, 16, 256), false},    {"PSF2 of 128 glyphs", psf2(8, 8, 128), false},
      {"no magic", {1, 2, 3, 4, 5, 6}, false},     {"empty", {}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(parsePsf8x8(c.bytes).has_value(), c.accepted) << c.what;
  auto cut = psf1(8, 256);
  cut.resize(cut.size() - 1);
  EXPECT_FALSE(parsePsf8x8(cut)) << "a glyph short";
  auto header = psf2(8, 8, 256);
  header.resize(20);
  EXPECT_FALSE(parsePsf8x8(header)) << "a header short";
}

TEST(PsfParsing, GlyphsAreTheRowsInOrder) {
  const auto f1 = parsePsf8x8(psf1(8, 256));
  ASSERT_TRUE(f1);
  EXPECT_EQ(f1->glyphs[65][0], 65);
  EXPECT_EQ(f1->glyphs[65][3], 65 ^ 3);
  const auto f2 = parsePsf8x8(psf2(8, 8, 256));
  ASSERT_TRUE(f2);
  EXPECT_EQ(f2->glyphs[200][7], static_cast<std::uint8_t>(207));
}

TEST_F(FontFiles, ReadsPlainAndGzippedFilesAndRefusesBrokenOnes) {
  const auto plain = psf1(8, 256);
  EXPECT_TRUE(readPsf8x8(write("plain.psf", plain)));
  EXPECT_TRUE(readPsf8x8(write("packed.psf.gz", gzip(plain))));
  auto truncated = gzip(plain);
  truncated.resize(truncated.size() / 2);
  EXPECT_FALSE(readPsf8x8(write("cut.psf.gz", truncated)));
  auto corrupt = gzip(plain);
  for (std::size_t i = 12; i < corrupt.size(); i += 7) corrupt[i] ^= 0x5A;
  EXPECT_FALSE(readPsf8x8(write("bad.psf.gz", corrupt)));
  EXPECT_FALSE(readPsf8x8(dir / "missing.psf.gz"));
  EXPECT_FALSE(readPsf8x8(dir)) << "a directory";
}

TEST_F(FontFiles, Cp437FaceTakesTheThreeDifferingGlyphsFromCp850) {
  auto face = psf1(8, 256), other = psf1(8, 256);
  for (int r = 0; r < 8; ++r) {
    other[4 + 189 * 8 + r] = 0xA1;  // cent sign's place in 850
    other[4 + 190 * 8 + r] = 0xA2;  // yen sign's place
    other[4 + 175 * 8 + r] = 0xA3;  // right guillemet
  }
  write(kCp865Font8x8, gzip(face));
  EXPECT_EQ(loadCp437Font8x8(dir), nullptr) << "cp850 missing";
  write(kCp850Font8x8, gzip(other));
  const auto font = loadCp437Font8x8(dir);
  ASSERT_NE(font, nullptr);
  EXPECT_EQ(font->glyphs[155][0], 0xA1);
  EXPECT_EQ(font->glyphs[157][4], 0xA2);
  EXPECT_EQ(font->glyphs[175][7], 0xA3);
  EXPECT_EQ(font->glyphs[65][2], 65 ^ 2) << "the rest is cp865's";
  EXPECT_EQ(font->glyphs[189][0], 189) << "cp865's own 189 stays";
}

TEST(ConsoleFonts, InstalledFaceHasTheCp437Shapes) {
  const auto font = loadCp437Font8x8();
  if (!font) GTEST_SKIP() << "console-data's 8 x 8 fonts are not installed";
  // The cent sign: a vertical stroke through a "c"; not the o slash of 865.
  EXPECT_EQ(font->glyphs[155], (std::array<std::uint8_t, 8>{0x18, 0x18, 0x7E, 0xC0, 0xC0, 0x7E, 0x18, 0x18}));
  EXPECT_EQ(font->glyphs[157], (std::array<std::uint8_t, 8>{0x66, 0x66, 0x3C, 0x7E, 0x18, 0x7E, 0x18, 0x18}));
  EXPECT_EQ(font->glyphs[175], (std::array<std::uint8_t, 8>{0x00, 0xCC, 0x66, 0x33, 0x66, 0xCC, 0x00, 0x00}));
  EXPECT_EQ(font->glyphs['A'], (std::array<std::uint8_t, 8>{0x38, 0x6C, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0x00}));
  EXPECT_EQ(font->glyphs[219], (std::array<std::uint8_t, 8>{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
}
