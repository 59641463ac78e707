// SPDX-License-Identifier: GPL-3.0-or-later
// The name list satnames.ORB and the matching of bulletin name lines.
// Each list line holds up to two fields in double quotes: the wanted name
// as it begins its name line in the bulletin, and an optional replacement
// name line. A line without a double quote is a comment. A first field of
// "#" and a catalogue number ("#25544", Alpha-5 "#A0123", six digits
// "#100123") wants the entry whose element line 1 carries that number,
// whatever its name line says.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace preparer {

constexpr std::size_t kMaxNames = 100;      // entries of `names`
constexpr std::size_t kMaxFieldChars = 25;  // characters of one field
constexpr std::size_t kMatchColumns = 11;   // a short name is padded to this width

struct NameList {
  std::vector<std::string> names;                  // padded with blanks to 11 when shorter than 12
  std::vector<std::optional<std::string>> anames;  // replacement name line of each entry
  std::vector<bool> found;                         // matched at least once
  std::vector<std::optional<long>> numbers;        // catalogue number of a "#" entry; none: by name
  int nindex() const { return static_cast<int>(names.size()); }
};

// get_name: from `position`, passes over characters up to the next double
// quote; -1 when the line ends first (position at the end, field
// untouched). Otherwise the field is the text after the quote up to the
// next quote or the end of the line, the position is left after the
// closing quote (or at the end) and the answer is 0. A field whose closing
// quote is missing ends before the line end.
int get_name(std::string_view line, std::string& field, std::size_t& position);

// untab: every TAB of the line becomes one blank.
void untab(std::string& line);

// Why a name list was refused: a message line for the user.
struct NameListError {
  std::string message;
};

// The catalogue number of a first field "#25544", "#A0123" or "#100123"
// (1 to 999999); nullopt when the field does not begin with "#" or what
// follows is no catalogue number.
std::optional<long> wantedNumber(std::string_view field);

// Adds the entry of one name list line, if it has one. Answers an error
// for a field over 25 characters or a 101st name: the tables hold no more.
std::optional<NameListError> addNameListLine(NameList& list, std::string_view line, int lineNumber);

// findname: turns the line's last character (normally the line end) into
// a blank, pads it to 11 characters or appends 12 blanks, and answers the
// index of the first name it begins with (exact, case-sensitive), or -1.
// Entries by catalogue number are passed over.
int findname(const NameList& list, std::string& line);

// The index of the first entry by catalogue number that `line1` carries in
// columns 3-7 (digits or Alpha-5) when it is an element line 1, or -1.
int findnumber(const NameList& list, std::string_view line1);

// The entry a candidate name line selects, its next line being `next`: the
// first in list order that matches by name (findname, which prepares
// `line`) or by the catalogue number of `next`; -1 for none.
int findentry(const NameList& list, std::string& line, std::string_view next);

}  // namespace preparer
