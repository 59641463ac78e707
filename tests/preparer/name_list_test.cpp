// SPDX-License-Identifier: GPL-3.0-or-later
// The name list fields, the padding of names and the matching rule.
#include <gtest/gtest.h>

#include "preparer/bulsel.h"
#include "preparer/name_list.h"

namespace {

using preparer::NameList;

struct GetNameCase {
  const char* name;
  std::string line;
  std::size_t start;
  int answer;
  std::string field;  // "(unchanged)" when untouched
  std::size_t position;
};

TEST(GetName, FieldsBetweenDoubleQuotes) {
  const GetNameCase cases[] = {
      {"one field", "\"RS-10\"\n", 0, 0, "RS-10", 7},
      {"text around", "x \"AO-10\" y\n", 0, 0, "AO-10", 9},
      {"second field", "\"A\" \"B\"\n", 3, 0, "B", 7},
      {"no quote", "comment line\n", 0, -1, "(unchanged)", 12},
      {"no quote, no line end", "comment", 0, -1, "(unchanged)", 7},
      {"none after position", "\"A\" rest\n", 3, -1, "(unchanged)", 8},
      {"empty field", "\"\" \"B\"\n", 0, 0, "", 2},
      {"closing quote missing", "\"OSCAR 13\n", 0, 0, "OSCAR 13", 9},
      {"closing quote missing, last line", "\"OSCAR 13", 0, 0, "OSCAR 13", 9},
      {"blanks kept", "\" NOAA 9 \"\n", 0, 0, " NOAA 9 ", 10},
  };
  for (const auto& c : cases) {
    std::string field = "(unchanged)";
    std::size_t position = c.start;
    EXPECT_EQ(preparer::get_name(c.line, field, position), c.answer) << c.name;
    EXPECT_EQ(field, c.field) << c.name;
    EXPECT_EQ(position, c.position) << c.name;
  }
}

struct ListLineCase {
  const char* line;
  int entries;  // 0 or 1
  std::string name;
  std::optional<std::string> replacement;
};

TEST(NameListLine, EntriesPaddedAndReplacementsKept) {
  const ListLineCase cases[] = {
      {"\"RS-10\"\n", 1, "RS-10      ", std::nullopt},
      {"\"METEOR 2-17\" \"MET-17\"\n", 1, "METEOR 2-17", "MET-17"},
      {"\"ISS (ZARYA)\"\n", 1, "ISS (ZARYA)", std::nullopt},    // 11: kept as it is
      {"\"OSCAR 10 XYZ\"\n", 1, "OSCAR 10 XYZ", std::nullopt},  // 12: kept
      {"\"12345678901\"\n", 1, "12345678901", std::nullopt},
      {"\"A\" \"\"\n", 1, "A          ", std::nullopt},        // empty replacement is none
      {"\"A\" and \"B\" and \"C\"\n", 1, "A          ", "B"},  // a third field is ignored
      {"\"RS-10\n", 1, "RS-10      ", std::nullopt},           // missing quote: the line end is no part
      {"comment without quotes\n", 0, "", std::nullopt},
      {"\"\" \"MET-17\"\n", 0, "", std::nullopt},
      {"\n", 0, "", std::nullopt},
  };
  for (const auto& c : cases) {
    NameList list;
    EXPECT_FALSE(preparer::addNameListLine(list, c.line, 1)) << c.line;
    ASSERT_EQ(list.nindex(), c.entries) << c.line;
    if (c.entries == 0) continue;
    EXPECT_EQ(list.names[0], c.name) << c.line;
    EXPECT_EQ(list.anames[0], c.replacement) << c.line;
    EXPECT_FALSE(list.found[0]);
  }
}

TEST(NameListLine, TablesHoldNoMoreThanTheyCan) {
  NameList list;
  const std::string twentyFive(25, 'N'), twentySix(26, 'N');
  EXPECT_FALSE(preparer::addNameListLine(list, "\"" + twentyFive + "\" \"" + twentyFive + "\"\n", 1));
  auto longName = preparer::addNameListLine(list, "\"" + twentySix + "\"\n", 7);
  ASSERT_TRUE(longName);
  EXPECT_EQ(longName->message, "Name longer than 25 characters in 'satnames.ORB' line 7");
  EXPECT_TRUE(preparer::addNameListLine(list, "\"A\" \"" + twentySix + "\"\n", 8));
  EXPECT_TRUE(preparer::addNameListLine(list, "\"" + twentySix + "\n", 9));  // unterminated
  EXPECT_EQ(list.nindex(), 1);

  for (int i = 2; i <= 100; ++i) EXPECT_FALSE(preparer::addNameListLine(list, "\"N" + std::to_string(i) + "\"\n", i));
  EXPECT_EQ(list.nindex(), 100);
  auto tooMany = preparer::addNameListLine(list, "\"N101\"\n", 101);
  ASSERT_TRUE(tooMany);
  EXPECT_EQ(tooMany->message, "More than 100 names in 'satnames.ORB' (line 101)");
  EXPECT_EQ(list.nindex(), 100);
}

struct FindCase {
  const char* name;
  std::vector<const char*> wanted;
  std::string line;
  int index;
  std::string prepared;  // the line as findname leaves it
};

TEST(Findname, ExactPrefixOfThePaddedName) {
  const FindCase cases[] = {
      {"short name, short line", {"RS-10"}, "RS-10\n", 0, "RS-10      "},
      {"short name, padded line",
       {"RS-10"},
       "RS-10                   \n",
       0,
       "RS-10                   " + std::string(13, ' ')},
      {"RS-10 does not match RS-10/11", {"RS-10"}, "RS-10/11\n", -1, "RS-10/11   "},
      {"RS-10/11 matches", {"RS-10", "RS-10/11"}, "RS-10/11\n", 1, "RS-10/11   "},
      {"case matters", {"rs-10"}, "RS-10\n", -1, "RS-10      "},
      {"first in list order", {"NOAA 9", "NOAA 9"}, "NOAA 9\n", 0, "NOAA 9     "},
      {"long name is a prefix",
       {"ISS (ZARYA)"},
       "ISS (ZARYA) MODULE\n",
       0,
       "ISS (ZARYA) MODULE" + std::string(13, ' ')},
      {"11-character line", {"ABCDEFGHIJK"}, "ABCDEFGHIJK\n", 0, "ABCDEFGHIJK" + std::string(13, ' ')},
      {"last line without line end loses its last character", {"MIR"}, "MIRX", 0, "MIR        "},
      {"longer than the line", {"METEOR 2-17 A"}, "METEOR 2-17\n", -1, "METEOR 2-17" + std::string(13, ' ')},
      {"element line is no name", {"1 19216U"}, "1 19216U 88051B\n", -1, "1 19216U 88051B" + std::string(13, ' ')},
  };
  for (const auto& c : cases) {
    NameList list;
    for (const char* w : c.wanted) preparer::addNameListLine(list, std::string("\"") + w + "\"\n", 1);
    std::string line = c.line;
    EXPECT_EQ(preparer::findname(list, line), c.index) << c.name;
    EXPECT_EQ(line, c.prepared) << c.name;
  }
}

TEST(WantedNumber, HashAndACatalogueNumber) {
  const std::pair<const char*, std::optional<long>> cases[] = {
      {"#25544", 25544},
      {"#5", 5},
      {"#00005", 5},
      {"#43017", 43017},
      {"#A0123", 100123},
      {"#Z9999", 339999},
      {"#100123", 100123},
      {"#999999", 999999},
      {"#1000000", std::nullopt},
      {"#I0123", std::nullopt},  // I and O are no Alpha-5 letters
      {"#a0123", std::nullopt},
      {"#A012", std::nullopt},
      {"#A01 3", std::nullopt},
      {"#0", std::nullopt},
      {"#", std::nullopt},
      {"# 25544", std::nullopt},
      {"#25544 ", std::nullopt},
      {"#-5", std::nullopt},
      {"25544", std::nullopt},
      {"ISS (ZARYA)", std::nullopt},
  };
  for (const auto& [field, number] : cases) EXPECT_EQ(preparer::wantedNumber(field), number) << field;
}

TEST(NameListLine, EntriesByCatalogueNumber) {
  NameList list;
  EXPECT_FALSE(preparer::addNameListLine(list, "\"#43017\" \"AO-91\"\r\n", 1));
  EXPECT_FALSE(preparer::addNameListLine(list, "\"#A0123\"\n", 2));
  EXPECT_FALSE(preparer::addNameListLine(list, "\"NOAA 15\"\n", 3));
  ASSERT_EQ(list.nindex(), 3);
  EXPECT_EQ(list.names[0], "#43017     ");  // shown and reported as a name is
  EXPECT_EQ(list.anames[0], "AO-91");
  EXPECT_EQ(list.numbers, (std::vector<std::optional<long>>{43017, 100123, std::nullopt}));
  auto bad = preparer::addNameListLine(list, "\"#2554A\" \"ISS\"\n", 4);
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->message, "No catalogue number in \"#2554A\" in 'satnames.ORB' line 4");
  EXPECT_EQ(list.nindex(), 3);
}

struct EntryCase {
  const char* name;
  std::vector<const char*> wanted;
  std::string line, next;
  int index;
};

TEST(Findentry, ByNameOrByTheNumberOfElementLineOne) {
  const std::string iss1 = "1 25544U 98067A   26354.50000000  .00002078  00000-0  38550-4 0  9997\n";
  const std::string new1 = "1 A0123U 26100A   26354.50000000  .00001000  00000-0  10000-3 0  9990\n";
  const EntryCase cases[] = {
      {"number, whatever the name", {"#25544"}, "RENAMED STATION\n", iss1, 0},
      {"number, Alpha-5 line", {"#100123"}, "TESTSAT 6 (TO-123)\n", new1, 0},
      {"number written Alpha-5", {"#A0123"}, "TESTSAT 6\n", new1, 0},
      {"another number", {"#25545"}, "ISS (ZARYA)\n", iss1, -1},
      {"number on line 2 only", {"#25544"}, "ISS (ZARYA)\n", "2" + iss1.substr(1), -1},
      {"next line is a name line", {"#25544"}, "junk\n", "ISS (ZARYA)\n", -1},
      {"no next line", {"#25544"}, "ISS (ZARYA)\n", "", -1},
      {"a name line never matches a # entry", {"#25544"}, "#25544\n", "", -1},
      {"first in list order: the name", {"ISS (ZARYA)", "#25544"}, "ISS (ZARYA)\n", iss1, 0},
      {"first in list order: the number", {"#25544", "ISS (ZARYA)"}, "ISS (ZARYA)\n", iss1, 0},
      {"name after a number entry", {"#25544", "NOAA 15"}, "NOAA 15\n", "", 1},
  };
  for (const auto& c : cases) {
    NameList list;
    for (const char* w : c.wanted) ASSERT_FALSE(preparer::addNameListLine(list, std::string("\"") + w + "\"\n", 1));
    std::string line = c.line;
    EXPECT_EQ(preparer::findentry(list, line, c.next), c.index) << c.name;
  }
}

TEST(Untab, EveryTabBecomesOneBlank) {
  std::string line = "NOAA\t9\t\tX\n";
  preparer::untab(line);
  EXPECT_EQ(line, "NOAA 9  X\n");
}

TEST(FollowUp, LetterLSelectsGetbul) {
  const std::pair<std::optional<std::string>, const char*> cases[] = {
      {std::nullopt, "elconv"}, {"", "elconv"},     {"new", "elconv"}, {"l", "getbul"},
      {"L", "getbul"},          {"load", "getbul"}, {"xl", "elconv"},
  };
  for (const auto& [arg, program] : cases) EXPECT_EQ(preparer::followUpProgram(arg), program) << arg.value_or("(none)");
}

}  // namespace
