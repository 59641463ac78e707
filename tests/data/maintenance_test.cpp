// SPDX-License-Identifier: GPL-3.0-or-later
// Catalogue maintenance driven as a user drives it: keys typed at the
// maintenance menu of a headless PC, then the screen and the bytes of
// SATKEPN.DAT checked. A script that ends while the program waits leaves
// the screen as it was at that wait, which the "stop at" tests read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "data/catalogue.h"
#include "records/element_record.h"
#include "data/maintenance.h"
#include "platform/error.h"
#include "platform/headless.h"
#include "platform/screen.h"
#include "support/elements.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using platform::HeadlessPc;
using platform::ScriptExhausted;
using records::ElementRecord;
using records::RecordBytes;

// A plausible element set for slot i; values with many digits, so that a
// record written back through the form shows any loss of precision.
ElementRecord satellite(int i) {
  char name[16];
  std::snprintf(name, sizeof name, "SAT-%02d", i);
  const auto f = static_cast<float>(i);
  return test_support::elementSet(name, 90, 100.0 + i + 0.123456789012, 57.0123f + f, 123.4567f + f, 0.00123457f,
                                  250.987f, 109.321f, 14.123456789012 + 0.01 * i, 1000.0f + f, 145.825f);
}

using Records = std::vector<RecordBytes>;

Records satellites(int k) {
  Records out;
  for (int i = 1; i <= k; ++i) out.push_back(records::encodeRecord(satellite(i)));
  return out;
}

// As maintenance leaves a file: the satellites, then a blank record.
Records maintenanceFile(int k) {
  Records out = satellites(k);
  out.push_back(records::blankRecordBytes());
  return out;
}

// As the converter writes it: the satellites, then the END record.
Records converterFile(int k) {
  Records out = satellites(k);
  out.push_back(records::terminatorRecord());
  return out;
}

RecordBytes zeroRecord() { return RecordBytes{}; }

// The satellite a user types in full into the form, and its keys.
ElementRecord typedSatellite() {
  return test_support::elementSet("AO-13", 90, 105.25, 57.1f, 250.5f, 0.6f, 200, 10, 2.097, 1234, 145.812f);
}
const std::string kTypedForm = "ao-13\r90\r105.25\r57.1\r250.5\r.6\r200\r10\r2.097\r1234\r145.812\r";
const std::string kEnterEveryField(11, '\r');
constexpr std::int64_t kBeepMs = 1500;  // an error beep sounds for about 0.9 s

class MaintenanceScreen : public ::testing::Test {
 protected:
  void SetUp() override { host_ = std::make_unique<HeadlessPc>(dir_); }
  void TearDown() override { host_.reset(); }

  fs::path elementFile() const { return dir_ / "SATKEPN.DAT"; }

  void writeFile(const Records& records) {
    std::ofstream out(elementFile(), std::ios::binary | std::ios::trunc);
    for (const RecordBytes& r : records)
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
  }
  Records readFile() const {
    std::ifstream in(elementFile(), std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.size() % records::kRecordBytes, 0u) << "file is not whole records";
    Records out(bytes.size() / records::kRecordBytes);
    for (std::size_t i = 0; i < bytes.size(); ++i)
      out[i / records::kRecordBytes][i % records::kRecordBytes] = static_cast<std::uint8_t>(bytes[i]);
    return out;
  }
  // Slot n counted from 1; past the end of the file a slot reads as zeros.
  RecordBytes slot(int n) const {
    const Records all = readFile();
    return n <= static_cast<int>(all.size()) ? all[n - 1] : zeroRecord();
  }

  // Keys, then an idle pause that lets an error beep finish before the next
  // keys arrive (the type-ahead buffer holds only 15 keys).
  void type(const std::string& keys) { host_->type(keys); }
  void afterBeep() { host_->idle(kBeepMs); }

  // The whole path to key R.
  void runToReturn() {
    type("R");
    ASSERT_NO_THROW(data::runMaintenance(host_->pc)) << platform::screenDump(host_->pc.screen);
  }
  // The path until the script has run out at a wait for a key.
  void runUntilWaiting() { EXPECT_THROW(data::runMaintenance(host_->pc), ScriptExhausted); }

  std::string row(int r) const { return platform::rowText(host_->pc.screen, r); }
  std::string dump() const { return platform::screenDump(host_->pc.screen); }
  bool shows(int r, int col, const std::string& text) const {
    return row(r).compare(static_cast<std::size_t>(col - 1), text.size(), text) == 0;
  }
  int errorBeeps() const {
    int tones = 0;
    for (const platform::Tone& t : host_->sounded) {
      if (t.frequencyHz == 990 && t.ticks == 1) ++tones;
    }
    return tones / 8;
  }

  test_support::TempFolder folder_;
  const fs::path dir_ = folder_.path;
  std::unique_ptr<HeadlessPc> host_;
};

// --- adding ---

enum class Layout { Maintenance, Converter, Full, Empty, Missing };

Records layoutRecords(Layout layout, int k) {
  switch (layout) {
    case Layout::Maintenance: return maintenanceFile(k);
    case Layout::Converter: return converterFile(k);
    case Layout::Full: return satellites(20);
    case Layout::Empty:
    case Layout::Missing: return {};
  }
  return {};
}

struct AddCase {
  const char* label;
  Layout layout;
  int k;
  const char* offered;  // the position question's range text
  int landsIn;          // slot of the new record when not inserted
};

class AddSatellite : public MaintenanceScreen, public ::testing::WithParamInterface<AddCase> {
 protected:
  void SetUp() override {
    MaintenanceScreen::SetUp();
    if (GetParam().layout != Layout::Missing) writeFile(layoutRecords(GetParam().layout, GetParam().k));
  }
};

TEST_P(AddSatellite, PositionQuestionOffersTheSlotsBeforeTheFirstFreeOne) {
  type("AY");
  runUntilWaiting();
  EXPECT_TRUE(shows(19, 25, "Do you wish to insert the record")) << dump();
  EXPECT_TRUE(shows(21, 25, std::string("Which position ( 1 TO ") + GetParam().offered + ")? ")) << dump();
}

TEST_P(AddSatellite, AnsweredNoTheNewRecordLandsInTheFirstFreeSlot) {
  const Records before = layoutRecords(GetParam().layout, GetParam().k);
  type("AN" + kTypedForm + "Y");
  runToReturn();
  EXPECT_EQ(slot(GetParam().landsIn), records::encodeRecord(typedSatellite()));
  const Records after = readFile();
  ASSERT_EQ(after.size(), std::max<std::size_t>(before.size(), GetParam().landsIn));
  for (std::size_t i = 0; i < before.size(); ++i) {
    if (static_cast<int>(i) + 1 != GetParam().landsIn) {
      EXPECT_EQ(after[i], before[i]) << "slot " << i + 1;
    }
  }
  EXPECT_TRUE(shows(18, 31, "CHANGES are filed ")) << dump();
}

INSTANTIATE_TEST_SUITE_P(Catalogues, AddSatellite,
                         ::testing::Values(AddCase{"maintenance_written_3", Layout::Maintenance, 3, " 3 ", 4},
                                           AddCase{"maintenance_written_19", Layout::Maintenance, 19, " 19 ", 20},
                                           // The END record is passed over: the new record goes after it.
                                           AddCase{"converter_written_3", Layout::Converter, 3, " 4 ", 5},
                                           // Slot 21 is what the free-slot search answers for a full file.
                                           AddCase{"all_20_in_use", Layout::Full, 20, " 20 ", 21},
                                           AddCase{"empty_file", Layout::Empty, 0, " 0 ", 1},
                                           AddCase{"missing_file", Layout::Missing, 0, " 0 ", 1},
                                           AddCase{"only_a_blank_record", Layout::Maintenance, 0, " 0 ", 1}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaintenanceScreen, AddedAfterTheConverterEndRecordIsListedButNotReloaded) {
  writeFile(converterFile(3));
  type("AN" + kTypedForm + "Y");
  runToReturn();
  // The listing after the filed notice shows END and then the new name.
  EXPECT_TRUE(shows(6, 10, "END       ")) << dump();
  EXPECT_TRUE(shows(7, 10, "AO-13     ")) << dump();

  records::ElementCatalogue catalogue;
  EXPECT_TRUE(data::reloadForYear(host_->pc, catalogue, 90));
  EXPECT_EQ(catalogue.count(), 3);
  EXPECT_EQ(catalogue.stopName, "END");
}

struct InsertCase {
  const char* label;
  int k;  // satellites in a maintenance-written (or, for 20, full) file
  int position;
};

class InsertSatellite : public MaintenanceScreen, public ::testing::WithParamInterface<InsertCase> {};

TEST_P(InsertSatellite, MovesTheLaterSlotsDownAndWritesAtThePosition) {
  const InsertCase c = GetParam();
  const Records before = c.k == 20 ? satellites(20) : maintenanceFile(c.k);
  writeFile(before);
  type("AY" + std::to_string(c.position) + "\r" + kTypedForm + "Y");
  runToReturn();
  const Records after = readFile();
  ASSERT_EQ(after.size(), 20u) << "the moves reach down to slot 20";
  for (int n = 1; n < c.position; ++n) EXPECT_EQ(after[n - 1], before[n - 1]) << "slot " << n;
  EXPECT_EQ(after[c.position - 1], records::encodeRecord(typedSatellite()));
  for (int n = c.position + 1; n <= 20; ++n) {
    const RecordBytes old = n - 1 <= static_cast<int>(before.size()) ? before[n - 2] : zeroRecord();
    EXPECT_EQ(after[n - 1], old) << "slot " << n;
  }
}

INSTANTIATE_TEST_SUITE_P(Positions, InsertSatellite,
                         ::testing::Values(InsertCase{"full_at_1_loses_slot_20", 20, 1},
                                           InsertCase{"full_at_20_moves_nothing", 20, 20},
                                           InsertCase{"five_at_3", 5, 3}, InsertCase{"five_at_5", 5, 5}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaintenanceScreen, InsertedAndEnterAtTheDesignationTakesTheNameThatWasAtThePosition) {
  writeFile(maintenanceFile(5));
  type(
      "AY2\r"
      "\r"
      "90\r1\r2\r3\r.1\r4\r5\r6\r7\r8\r"
      "Y");
  runToReturn();
  EXPECT_EQ(records::nameField(slot(2)), "SAT-02    ");
  EXPECT_EQ(records::nameField(slot(3)), "SAT-02    ");
  EXPECT_EQ(records::decodeRecord(slot(2)).beaconFreq, 8.0f);
}

struct KeptNameCase {
  const char* label;
  Layout layout;
  int k;
  int landsIn;
  const char* storedName;  // 10 bytes
};

class EnterAtTheNewDesignation : public MaintenanceScreen, public ::testing::WithParamInterface<KeptNameCase> {};

// The kept designation is the name of the free slot the search stopped at.
TEST_P(EnterAtTheNewDesignation, TakesTheNameOfTheFreeSlot) {
  writeFile(layoutRecords(GetParam().layout, GetParam().k));
  type(
      "AN"
      "\r"
      "90\r1\r2\r3\r.1\r4\r5\r6\r7\r8\r"
      "Y");
  runToReturn();
  EXPECT_EQ(records::nameField(slot(GetParam().landsIn)), std::string(GetParam().storedName, 10));
  EXPECT_EQ(records::decodeRecord(slot(GetParam().landsIn)).meanMotion, 6.0);
}

INSTANTIATE_TEST_SUITE_P(FreeSlots, EnterAtTheNewDesignation,
                         ::testing::Values(KeptNameCase{"blank_slot", Layout::Maintenance, 2, 3, "          "},
                                           KeptNameCase{"past_the_end", Layout::Converter, 2, 4,
                                                        "\0\0\0\0\0\0\0\0\0\0"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaintenanceScreen, ValueBeyondTheSingleRangeIsAnOverflowAndWritesNothing) {
  const Records before = maintenanceFile(2);
  writeFile(before);
  type("CSAT-01\rY\r\r\r1e39\r");
  try {
    data::runMaintenance(host_->pc);
    ADD_FAILURE() << "no overflow";
  } catch (const platform::DosError& e) {
    EXPECT_EQ(e.code, platform::kOverflow);
  }
  EXPECT_EQ(readFile(), before);
}

TEST_F(MaintenanceScreen, EmptyCatalogueRefusesEveryPositionSoOnlyNoLeadsOn) {
  writeFile(maintenanceFile(0));
  type("AY1\r");  // above 0: asked again
  afterBeep();
  type("0\r");  // below 1: back to the yes/no question
  afterBeep();
  type("N" + kTypedForm + "Y");
  runToReturn();
  EXPECT_EQ(errorBeeps(), 2);
  EXPECT_EQ(slot(1), records::encodeRecord(typedSatellite()));
}

TEST_F(MaintenanceScreen, PositionAboveTheRangeIsAskedAgainOnACleanRow) {
  writeFile(maintenanceFile(3));
  type("AY777\r");
  afterBeep();
  runUntilWaiting();
  EXPECT_EQ(errorBeeps(), 1);
  EXPECT_TRUE(shows(21, 25, "Which position ( 1 TO  3 )?        ")) << dump();
}

TEST_F(MaintenanceScreen, FormAnsweredNoOffersTheValuesJustEnteredTheDesignationIncluded) {
  writeFile(maintenanceFile(2));
  type("AN" + kTypedForm + "N" + kEnterEveryField + "Y");
  runToReturn();
  EXPECT_EQ(slot(3), records::encodeRecord(typedSatellite()));
}

TEST_F(MaintenanceScreen, FormShowsKeptValuesThroughTheirMasks) {
  writeFile(maintenanceFile(2));
  type("CSAT-01\rY" + kEnterEveryField);
  runUntilWaiting();
  // The heading at row 2, then one line per field from row 3.
  EXPECT_TRUE(shows(2, 26, "ENTER NEW DATA or \x11\xC4\xD9 for unchanged DATA")) << dump();
  const char* expected[] = {
      "SATELLITE DESIGNATION  = SAT-01    ",   "EPOCH YEAR (YY)        =  90 ",
      "EPOCH DAY (DD.DDDD-)   = 101.12345679", "INCLINATION (DEG.)     =  58.0123",
      "R.A.A.N. (DEG.)        = 124.4567",     "ECCENTRICITY           = .0012346",
      "ARG. OF PERIGEE (DEG.) = 250.9870",     "MEAN ANOMALY (DEG.)    = 109.3210",
      "MEAN MOTION (ORB/DAY)  =  14.13345679", "EPOCH ORBIT NO.        =   1001",
      "BEACON FREQUENCY (Mhz) = 145.825",
  };
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(shows(3 + i, 1, expected[i])) << dump();
  EXPECT_TRUE(shows(15, 1, "ALL CORRECT ? (Y/N) ")) << dump();
}

// --- changing, reviewing: Enter everywhere keeps the bytes ---

struct UnchangedCase {
  const char* label;
  const char* keys;
};

class EnterAtEveryField : public MaintenanceScreen, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(EnterAtEveryField, WritesTheRecordBackByteForByte) {
  const Records before = converterFile(4);
  writeFile(before);
  std::string keys = GetParam().keys;
  std::string script;
  for (char c : keys) script += c == '*' ? kEnterEveryField + "Y" : std::string(1, c);
  type(script);
  runToReturn();
  EXPECT_EQ(readFile(), before);
}

INSTANTIATE_TEST_SUITE_P(Paths, EnterAtEveryField,
                         ::testing::Values(UnchangedCase{"change", "CSAT-03\rY*"},
                                           UnchangedCase{"change_lower_case_name", "Csat-03\rY*"},
                                           UnchangedCase{"change_end_record", "CEND\rY*"},
                                           UnchangedCase{"review_every_entry", "LN*N*N*N*N*"},
                                           UnchangedCase{"review_yes_everywhere", "LYYYYY"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaintenanceScreen, LowerCaseDesignationIsFoundAndStoredInUpperCase) {
  writeFile(maintenanceFile(3));
  type(
      "Csat-02\rY"
      "fo-20\r" +
      std::string(10, '\r') + "Y");
  runToReturn();
  EXPECT_EQ(records::nameField(slot(2)), "FO-20     ");
  const ElementRecord kept = records::decodeRecord(slot(2));
  EXPECT_EQ(kept.epochDay, satellite(2).epochDay);
  EXPECT_EQ(kept.meanMotion, satellite(2).meanMotion);
}

TEST_F(MaintenanceScreen, LongDesignationIsStoredCutToTenCharacters) {
  writeFile(maintenanceFile(1));
  type(
      "CSAT-01\rY"
      "OSCAR-13-PHASE3\r" +
      std::string(10, '\r') + "Y");
  runToReturn();
  EXPECT_EQ(records::nameField(slot(1)), "OSCAR-13-P");
}

TEST_F(MaintenanceScreen, NumberFieldAnsweredWithTextStoresZero) {
  writeFile(maintenanceFile(1));
  type("CSAT-01\rY\r\r\rabc\r" + std::string(7, '\r') + "Y");
  runToReturn();
  EXPECT_EQ(records::decodeRecord(slot(1)).inclination, 0.0f);
  EXPECT_EQ(records::decodeRecord(slot(1)).raan, satellite(1).raan);
}

TEST_F(MaintenanceScreen, ChangeAnsweredNoLeavesTheFileAlone) {
  const Records before = maintenanceFile(3);
  writeFile(before);
  type("CSAT-02\rN");
  runToReturn();
  EXPECT_EQ(readFile(), before);
}

TEST_F(MaintenanceScreen, ShowElementsListsTheRecordInFreeFormat) {
  writeFile(maintenanceFile(2));
  type("CSAT-02\r");
  runUntilWaiting();
  EXPECT_TRUE(shows(1, 1, "Satellite       = SAT-02    ")) << dump();
  EXPECT_TRUE(shows(2, 1, "Epoch year      =  90 ")) << dump();
  EXPECT_TRUE(shows(3, 1, "Epoch day       =  102.123456789012 ")) << dump();
  EXPECT_TRUE(shows(6, 1, "Eccentricity    =  1.23457E-03 ")) << dump();
  EXPECT_TRUE(shows(11, 1, "Beacon Frequ.   =  145.825 ")) << dump();
  EXPECT_TRUE(shows(13, 1, "CHANGE ELEMENTS OF THIS SATELLITE ? (Y/N) ")) << dump();
}

// --- names that are not there ---

struct RefusedNameCase {
  const char* label;
  const char* keys;
  const char* message;
};

class RefusedName : public MaintenanceScreen, public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedName, ShowsTheNoticeUnderTheMenuAndChangesNothing) {
  const Records before = converterFile(3);
  writeFile(before);
  type(GetParam().keys);
  afterBeep();
  runUntilWaiting();  // back at the menu
  EXPECT_TRUE(shows(16, 35, GetParam().message)) << dump();
  EXPECT_TRUE(shows(18, 35, "TRY ONCE MORE")) << dump();
  EXPECT_TRUE(shows(12, 35, "select    <A,D,C,L,R> -->")) << dump();
  EXPECT_TRUE(shows(3, 10, "SAT-01    ")) << dump();
  EXPECT_EQ(errorBeeps(), 1);
  EXPECT_EQ(readFile(), before);
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedName,
                         ::testing::Values(RefusedNameCase{"change_empty", "C\r", "NONAME, try again"},
                                           RefusedNameCase{"delete_empty", "D\r", "NONAME, try again"},
                                           RefusedNameCase{"change_unknown", "CXYZ\r", "SATELLITE not found"},
                                           RefusedNameCase{"delete_unknown", "DSAT-0\r", "SATELLITE not found"},
                                           // Names are compared in all 10 characters.
                                           RefusedNameCase{"delete_longer_than_stored", "DSAT-011\r",
                                                           "SATELLITE not found"}),
                         [](const auto& info) { return std::string(info.param.label); });

// --- deleting ---

struct DeleteCase {
  const char* label;
  Layout layout;
  int k;
  const char* name;
  int slot;
};

class DeleteSatellite : public MaintenanceScreen, public ::testing::WithParamInterface<DeleteCase> {};

TEST_P(DeleteSatellite, LaterSlotsMoveUpAndSlot20BecomesBlank) {
  const DeleteCase c = GetParam();
  const Records before = layoutRecords(c.layout, c.k);
  writeFile(before);
  type(std::string("D") + c.name + "\rY");
  runToReturn();
  const Records after = readFile();
  ASSERT_EQ(after.size(), 20u);
  auto old = [&](int n) { return n <= static_cast<int>(before.size()) ? before[n - 1] : zeroRecord(); };
  for (int n = 1; n < c.slot; ++n) EXPECT_EQ(after[n - 1], old(n)) << "slot " << n;
  for (int n = c.slot; n < 20; ++n) EXPECT_EQ(after[n - 1], old(n + 1)) << "slot " << n;
  EXPECT_EQ(after[19], records::blankRecordBytes());
}

INSTANTIATE_TEST_SUITE_P(Slots, DeleteSatellite,
                         ::testing::Values(DeleteCase{"slot_20_moves_nothing", Layout::Full, 20, "SAT-20", 20},
                                           DeleteCase{"slot_1_of_full", Layout::Full, 20, "SAT-01", 1},
                                           DeleteCase{"middle_of_converter_file", Layout::Converter, 4, "sat-02", 2},
                                           DeleteCase{"end_record", Layout::Converter, 3, "END", 4}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaintenanceScreen, DeleteAsksInBlinkingRedBesideTheListing) {
  writeFile(maintenanceFile(3));
  type("DSAT-02\r");
  runUntilWaiting();
  EXPECT_TRUE(shows(22, 25, "DELETE, are YOU sure ?? (Y/N) ")) << dump();
  EXPECT_EQ(platform::foregroundAt(host_->pc.screen, 22, 25), 28);
  EXPECT_TRUE(shows(4, 10, "SAT-02    ")) << dump();
}

TEST_F(MaintenanceScreen, DeleteAnsweredNoAfterAWrongKeyChangesNothing) {
  const Records before = maintenanceFile(3);
  writeFile(before);
  type("DSAT-02\rX");
  afterBeep();
  type("n");
  runToReturn();
  EXPECT_EQ(errorBeeps(), 1);
  EXPECT_EQ(readFile(), before);
}

// --- review pass and menu ---

TEST_F(MaintenanceScreen, ReviewOfAConverterFileShowsTheEndRecordLast) {
  writeFile(converterFile(2));
  type("LYY");
  runUntilWaiting();
  EXPECT_TRUE(shows(1, 1, "Satellite       = END       ")) << dump();
  EXPECT_TRUE(shows(14, 1, "ALL CORRECT ? (Y/N) ")) << dump();
}

TEST_F(MaintenanceScreen, ReviewCorrectionWritesTheReviewedSlot) {
  writeFile(converterFile(3));
  type(
      "LYN"
      "\r\r\r"
      "99.5\r" +
      std::string(7, '\r') + "YYY");
  runToReturn();
  EXPECT_EQ(records::decodeRecord(slot(2)).inclination, 99.5f);
  EXPECT_EQ(records::nameField(slot(2)), "SAT-02    ");
  EXPECT_EQ(slot(1), records::encodeRecord(satellite(1)));
  EXPECT_EQ(slot(3), records::encodeRecord(satellite(3)));
}

TEST_F(MaintenanceScreen, MenuStandsBesideTheListingWithTheKeyMarker) {
  writeFile(converterFile(2));
  runUntilWaiting();
  const char* lines[] = {"(A) Add a satellite",         "(D) Delete a satellite",   "(C) Change elements",
                         "(L) List satellite elements", "(R) Return to MAIN MENUE", "select    <A,D,C,L,R> -->"};
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(shows(7 + i, 35, lines[i])) << dump();
  EXPECT_TRUE(shows(12, 61, "\xB0\xB0")) << dump();
  EXPECT_EQ(platform::foregroundAt(host_->pc.screen, 12, 61), 30);
  EXPECT_TRUE(shows(3, 10, "SAT-01    ")) << dump();
  EXPECT_TRUE(shows(5, 10, "END       ")) << dump();
}

TEST_F(MaintenanceScreen, UnknownMenuKeysBeepAndWaitAgain) {
  writeFile(maintenanceFile(1));
  host_->press(platform::extendedKey(platform::scan::kF1));
  afterBeep();
  type("x");
  afterBeep();
  type("\r");
  afterBeep();
  runToReturn();
  EXPECT_EQ(errorBeeps(), 3);
  EXPECT_EQ(readFile(), maintenanceFile(1));
}

// --- the catalogue changed by another program while a change is typed ---

// elconv's file of other satellites, renamed over SATKEPN.DAT as elconv does.
Records otherCatalogue() {
  Records out;
  for (const char* name : {"ISS", "FO-29", "AO-73"})
    out.push_back(records::encodeRecord(
        test_support::elementSet(name, 90, 101.5, 51.6f, 10, 0.0004f, 90, 270, 15.54, 100, 145.8f)));
  out.push_back(records::terminatorRecord());
  return out;
}

struct MeanwhileCase {
  const char* label;
  std::string keysBefore;  // up to the last question before the change is written
  std::string confirm;
};

class ChangedMeanwhile : public MaintenanceScreen, public ::testing::WithParamInterface<MeanwhileCase> {};

TEST_P(ChangedMeanwhile, ChangeIsNotWrittenAndTheNoticeSaysSo) {
  writeFile(maintenanceFile(3));
  type(GetParam().keysBefore);
  host_->meanwhile([this] {
    const fs::path fresh = dir_ / "NEW.DAT";
    std::ofstream out(fresh, std::ios::binary);
    for (const RecordBytes& r : otherCatalogue())
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    out.close();
    fs::rename(fresh, elementFile());
  });
  type(GetParam().confirm);
  runUntilWaiting();  // at the menu again, after the notice
  EXPECT_EQ(readFile(), otherCatalogue());
  const std::string notice = "CHANGES NOT filed: the catalogue was changed meanwhile";
  EXPECT_TRUE(shows(18, 26, notice)) << dump();
  EXPECT_EQ(row(19), std::string(80, ' ')) << "the notice fits its row";
  for (int col = 26; col < 26 + static_cast<int>(notice.size()); ++col) {
    EXPECT_EQ(platform::foregroundAt(host_->pc.screen, 18, col), 10) << col;
    EXPECT_EQ(platform::backgroundAt(host_->pc.screen, 18, col), 4) << col;
  }
  EXPECT_TRUE(shows(3, 10, "ISS       ")) << "the listing of the catalogue as it is now\n" << dump();
  EXPECT_TRUE(shows(12, 35, "select    <A,D,C,L,R> -->")) << dump();
}

INSTANTIATE_TEST_SUITE_P(Actions, ChangedMeanwhile,
                         ::testing::Values(MeanwhileCase{"change", "CSAT-02\rY" + kTypedForm, "Y"},
                                           MeanwhileCase{"add", "AN" + kTypedForm, "Y"},
                                           MeanwhileCase{"add_at_a_position", "AY2\r" + kTypedForm, "Y"},
                                           MeanwhileCase{"delete", "DSAT-02\r", "Y"}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(MaintenanceScreen, ReviewCorrectionOfASlotChangedMeanwhileIsNotWritten) {
  writeFile(converterFile(3));
  type("LYN" + kEnterEveryField);
  host_->meanwhile([this] { writeFile(otherCatalogue()); });
  type("Y");
  host_->idle(4000);  // the notice's pause
  runUntilWaiting();
  EXPECT_EQ(readFile(), otherCatalogue());
  // The pass goes on with the next slot of the catalogue as it is now.
  EXPECT_TRUE(shows(1, 1, "Satellite       = AO-73     ")) << dump();
}

}  // namespace
