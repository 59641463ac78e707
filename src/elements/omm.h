// Orbit Mean-elements Messages (CCSDS OMM) in the three encodings the
// element-set services give them: NDM/XML, a JSON array of objects, and CSV
// with a header row. Each record is first gathered as keyword -> text (the
// OMM keywords, e.g. MEAN_MOTION), then made into an element set by one
// shared function, so the three encodings cannot drift apart.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "elements/readers.h"

namespace elements {

using OmmFields = std::map<std::string, std::string>;

struct OmmRead {
  std::optional<ElementSet> set;
  std::string why;
};
// EPOCH, MEAN_MOTION, ECCENTRICITY, INCLINATION, RA_OF_ASC_NODE,
// ARG_OF_PERICENTER, MEAN_ANOMALY and NORAD_CAT_ID are required; the TLE
// parameters (BSTAR, MEAN_MOTION_DOT, ...) are 0 when missing.
OmmRead fromOmmFields(const OmmFields& fields);

// EPOCH as "YYYY-MM-DDThh:mm:ss[.ffffff][Z]" or "YYYY-DDDThh:mm:ss...":
// year and day of the year with fraction (1.0 = 0h UTC on 1 January).
bool parseOmmEpoch(std::string_view text, int& year, double& day);

// OBJECT_ID "1998-067A" as the TLE's designator "98067A"; other texts as they stand.
std::string tleDesignator(std::string_view objectId);

ReadResult readOmmXml(std::string_view text);
ReadResult readOmmJson(std::string_view text);
ReadResult readOmmCsv(std::string_view text);

}  // namespace elements
