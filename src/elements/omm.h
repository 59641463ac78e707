// SPDX-License-Identifier: GPL-3.0-or-later
// Orbit Mean-elements Messages (CCSDS OMM, CCSDS 502.0-B) in the three
// encodings the element-set services give them: NDM/XML, a JSON array of
// objects, and CSV with a header row. Each reader gathers a record's values
// by keyword (the OMM keywords, e.g. MEAN_MOTION) into an OmmRecord, then
// one shared function makes the element set, so the three encodings cannot
// drift apart.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "elements/readers.h"

namespace elements {

// The keywords an element set is made from; every other keyword is passed over.
enum class OmmKey : std::uint8_t {
  ObjectName,
  ObjectId,
  Epoch,
  MeanMotion,
  Eccentricity,
  Inclination,
  RaOfAscNode,
  ArgOfPericenter,
  MeanAnomaly,
  EphemerisType,
  ClassificationType,
  NoradCatId,
  ElementSetNo,
  RevAtEpoch,
  Bstar,
  MeanMotionDot,
  MeanMotionDdot,
};
constexpr std::size_t kOmmKeyCount = 17;

// The key of a keyword, spelt exactly ("MEAN_MOTION"); nullopt for another.
std::optional<OmmKey> ommKey(std::string_view keyword);

// One keyword's value as a reader found it: missing, a text (Space-Track
// gives every value as a text, XML and CSV have nothing else), or a number
// the reader has parsed already (JSON's numbers), with its text as written.
// The texts are views into the reader's own buffer.
struct OmmValue {
  enum class Kind : std::uint8_t { Missing, Text, Number };
  Kind kind = Kind::Missing;
  std::string_view text;
  double number = 0;
};
struct OmmRecord {
  std::array<OmmValue, kOmmKeyCount> values;
};
// A keyword given twice: the later value counts, as it would in a map.
void setText(OmmRecord& record, OmmKey key, std::string_view text);
void setNumber(OmmRecord& record, OmmKey key, double number, std::string_view text);
void setMissing(OmmRecord& record, OmmKey key);

struct OmmRead {
  std::optional<ElementSet> set;
  std::string why;
};
// EPOCH, MEAN_MOTION, ECCENTRICITY, INCLINATION, RA_OF_ASC_NODE,
// ARG_OF_PERICENTER, MEAN_ANOMALY and NORAD_CAT_ID are required; the TLE
// parameters (BSTAR, MEAN_MOTION_DOT, ...) are 0 when missing. A value the
// two-line layout cannot hold is refused with the keyword and the value
// ("MEAN_MOTION -15 is out of range (...)").
OmmRead fromOmmRecord(const OmmRecord& record);

using OmmFields = std::map<std::string, std::string>;
// The same from keyword -> text.
OmmRead fromOmmFields(const OmmFields& fields);

// EPOCH as "YYYY-MM-DDThh:mm:ss[.ffffff][Z]" or "YYYY-DDDThh:mm:ss...":
// year and day of the year with fraction (1.0 = 0h UTC on 1 January). A
// day of the month the month does not have is refused.
bool parseOmmEpoch(std::string_view text, int& year, double& day);

// OBJECT_ID "1998-067A" as the TLE's designator "98067A"; other texts as they stand.
std::string tleDesignator(std::string_view objectId);

ReadResult readOmmXml(std::string_view text);
ReadResult readOmmJson(std::string_view text);
// The same on a text followed in memory by kJsonPadding bytes that may be
// read (readElementFile reads its files so): the text is read where it is,
// without a copy.
constexpr std::size_t kJsonPadding = 64;
ReadResult readOmmJsonPadded(std::string_view text);
ReadResult readOmmCsv(std::string_view text);

}  // namespace elements
