// SPDX-License-Identifier: GPL-3.0-or-later
// The 56-byte element record and the 42-byte station record, byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <limits>

#include "records/element_record.h"
#include "records/station.h"
#include "platform/error.h"
#include "support/elements.h"

namespace {

using records::ElementRecord;
using records::RecordBytes;

RecordBytes bytesOf(std::initializer_list<int> values) {
  RecordBytes b{};
  std::size_t i = 0;
  for (int v : values) b[i++] = static_cast<std::uint8_t>(v);
  return b;
}

ElementRecord sampleRecord() {
  return test_support::elementSet("OSCAR_13", 90, 105.5, 57.0f, 0.25f, 0.5f, 180.0f, -1.0f, 2.0, 1024.0f, 145.8125f);
}

// The same record written out by hand from the IEEE 754 bit patterns.
const RecordBytes kSampleBytes = bytesOf({
    'O',  'S',  'C',  'A',  'R',  '_',  '1',  '3',  ' ', ' ',  // name, blank-padded
    0x5A, 0x00,                                                // 90
    0x00, 0x00, 0x00, 0x00, 0x00, 0x60, 0x5A, 0x40,            // 105.5
    0x00, 0x00, 0x64, 0x42,                                    // 57.0
    0x00, 0x00, 0x80, 0x3E,                                    // 0.25
    0x00, 0x00, 0x00, 0x3F,                                    // 0.5
    0x00, 0x00, 0x34, 0x43,                                    // 180.0
    0x00, 0x00, 0x80, 0xBF,                                    // -1.0
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40,            // 2.0
    0x00, 0x00, 0x80, 0x44,                                    // 1024.0
    0x00, 0xD0, 0x11, 0x43,                                    // 145.8125
});

TEST(ElementRecord, EncodesToTheHandWrittenBytes) { EXPECT_EQ(records::encodeRecord(sampleRecord()), kSampleBytes); }

TEST(ElementRecord, DecodesTheHandWrittenBytes) {
  ElementRecord r = records::decodeRecord(kSampleBytes);
  ElementRecord want = sampleRecord();
  EXPECT_EQ(r.name, "OSCAR_13  ");  // all ten bytes of the field
  EXPECT_EQ(r.epochYear, want.epochYear);
  EXPECT_EQ(r.epochDay, want.epochDay);
  EXPECT_EQ(r.inclination, want.inclination);
  EXPECT_EQ(r.raan, want.raan);
  EXPECT_EQ(r.eccentricity, want.eccentricity);
  EXPECT_EQ(r.argPerigee, want.argPerigee);
  EXPECT_EQ(r.meanAnomaly, want.meanAnomaly);
  EXPECT_EQ(r.meanMotion, want.meanMotion);
  EXPECT_EQ(r.epochOrbit, want.epochOrbit);
  EXPECT_EQ(r.beaconFreq, want.beaconFreq);
}

TEST(ElementRecord, NegativeYearIsTwosComplement) {
  ElementRecord r;
  r.epochYear = -2;
  RecordBytes b = records::encodeRecord(r);
  EXPECT_EQ(b[10], 0xFE);
  EXPECT_EQ(b[11], 0xFF);
  EXPECT_EQ(records::decodeRecord(b).epochYear, -2.0f);
}

struct NameCase {
  const char* given;
  const char* field;
};

TEST(ElementRecord, NameIsPaddedOrCutToTenCharacters) {
  const NameCase cases[] = {
      {"MIR", "MIR       "},
      {"", "          "},
      {"ABCDEFGHIJ", "ABCDEFGHIJ"},
      {"ABCDEFGHIJKLM", "ABCDEFGHIJ"},
  };
  for (const auto& c : cases) {
    ElementRecord r;
    r.name = c.given;
    EXPECT_EQ(records::nameField(records::encodeRecord(r)), c.field) << c.given;
  }
}

struct YearCase {
  float year;
  int stored;
};

TEST(ElementRecord, YearIsRoundedHalfToEven) {
  const YearCase cases[] = {
      {90.0f, 90}, {90.4f, 90}, {90.5f, 90},       {91.5f, 92},         {90.6f, 91},
      {-0.5f, 0},  {-1.5f, -2}, {32767.0f, 32767}, {-32768.0f, -32768},
  };
  for (const auto& c : cases) {
    ElementRecord r;
    r.epochYear = c.year;
    RecordBytes b = records::encodeRecord(r);
    auto stored = static_cast<std::int16_t>(b[10] | (b[11] << 8));
    EXPECT_EQ(stored, c.stored) << c.year;
  }
}

TEST(ElementRecord, YearOutsideSixteenBitsIsOverflow) {
  for (float year : {32768.0f, -32769.0f, std::numeric_limits<float>::quiet_NaN()}) {
    ElementRecord r;
    r.epochYear = year;
    try {
      records::encodeRecord(r);
      ADD_FAILURE() << "no overflow for " << year;
    } catch (const platform::DosError& e) {
      EXPECT_EQ(e.code, platform::kOverflow);
    }
  }
}

TEST(ElementRecord, SpecialRecords) {
  RecordBytes end = records::terminatorRecord();
  RecordBytes blank = records::blankRecordBytes();
  EXPECT_EQ(records::nameField(end), "END       ");
  EXPECT_EQ(records::nameField(blank), "          ");
  for (std::size_t i = records::kNameBytes; i < end.size(); ++i) {
    EXPECT_EQ(end[i], 0) << i;
    EXPECT_EQ(blank[i], 0) << i;
  }
}

TEST(ElementRecord, ZeroBytesDecodeToNulNameAndZeros) {
  ElementRecord r = records::decodeRecord(RecordBytes{});
  EXPECT_EQ(r.name, std::string(10, '\0'));
  EXPECT_EQ(r.epochYear, 0.0f);
  EXPECT_EQ(r.meanMotion, 0.0);
}

struct ListingCase {
  int first;
  bool ends;
};

TEST(ElementRecord, ListingEndsBelow33OrAbove90) {
  const ListingCase cases[] = {
      {0, true},    {' ', true}, {'!', false}, {'0', false}, {'A', false},
      {'Z', false}, {'[', true}, {'a', true},  {200, true},
  };
  for (const auto& c : cases) {
    RecordBytes b{};
    b[0] = static_cast<std::uint8_t>(c.first);
    EXPECT_EQ(records::endsListing(b), c.ends) << c.first;
  }
}

TEST(ElementRecord, CatalogueNameIsCutBeforeTheFirstBlank) {
  EXPECT_EQ(records::catalogueName("OSCAR     "), "OSCAR");
  EXPECT_EQ(records::catalogueName("ABCDEFGHIJ"), "ABCDEFGHIJ");
  EXPECT_EQ(records::catalogueName("END       "), "END");
  EXPECT_EQ(records::catalogueName("          "), "");
  EXPECT_EQ(records::catalogueName("NOAA 9    "), "NOAA");
}

// SATBODN.DAT

TEST(Station, EncodesToTheHandWrittenBytes) {
  const records::GroundStation s = test_support::groundStation("DL1ABC", "MUENCHEN", 520.0, 348.5f, 48.25f);
  records::StationBytes want{};
  const char text[] = "DL1ABC    MUENCHEN            ";
  for (std::size_t i = 0; i < 30; ++i) want[i] = static_cast<std::uint8_t>(text[i]);
  const std::uint8_t numbers[] = {0x00, 0x00, 0x02, 0x44,   // 520.0
                                  0x00, 0x40, 0xAE, 0x43,   // 348.5
                                  0x00, 0x00, 0x41, 0x42};  // 48.25
  for (std::size_t i = 0; i < 12; ++i) want[30 + i] = numbers[i];
  EXPECT_EQ(records::encodeStation(s), want);

  records::GroundStation back = records::decodeStation(want);
  EXPECT_EQ(back.callSign, "DL1ABC    ");
  EXPECT_EQ(back.location, "MUENCHEN            ");
  EXPECT_EQ(back.height, 520.0);
  EXPECT_EQ(back.westLongitude, 348.5f);
  EXPECT_EQ(back.latitude, 48.25f);
  EXPECT_EQ(back.label, "DL1ABC MUENCHEN");
}

TEST(Station, FieldsAreCutAndHeightRoundedToSingle) {
  records::GroundStation s;
  s.callSign = "abcdefghijkl";               // 12 characters, lower case kept
  s.location = "A LOCATION OF 25 LETTERS.";  // 25 characters
  s.height = 987.6;
  records::GroundStation back = records::decodeStation(records::encodeStation(s));
  EXPECT_EQ(back.callSign, "abcdefghij");
  EXPECT_EQ(back.location, "A LOCATION OF 25 LET");
  EXPECT_EQ(back.height, static_cast<double>(987.6f));
}

struct LabelCase {
  const char* callSign;
  const char* location;
  const char* label;
};

TEST(Station, LabelDropsTrailingBlanksOnly) {
  const LabelCase cases[] = {
      {"ABC       ", "TOWN                ", "ABC TOWN"},
      {"ABCDEFGHIJ", "LOCATION OF TWENTY C", "ABCDEFGHIJ LOCATION OF TWENTY C"},
      {"          ", "                    ", " "},
      {" X        ", "  Y Z               ", " X   Y Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(records::stationLabel(c.callSign, c.location), c.label);
}

TEST(Station, EmptyRecordReadsAsNulAndZeros) {
  records::GroundStation s = records::decodeStation(records::StationBytes{});
  EXPECT_EQ(s.callSign, std::string(10, '\0'));
  EXPECT_EQ(s.location, std::string(20, '\0'));
  EXPECT_EQ(s.height, 0.0);
  EXPECT_EQ(s.westLongitude, 0.0f);
}

}  // namespace
