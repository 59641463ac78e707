// SPDX-License-Identifier: GPL-3.0-or-later
// The update a user makes today, end to end in a temporary data folder:
// a beacon frequency typed in catalogue maintenance, then `getbul URL`
// against a real HTTP server on 127.0.0.1 (bulsel and elconv run behind
// it), then `vellor` in tmux lists the new satellites at U and still shows
// the typed frequency.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "records/element_record.h"
#include "support/elements.h"
#include "support/http_server.h"
#include "support/process.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"

namespace {

namespace fs = std::filesystem;
using test_support::TmuxSession;

class GetbulUpdate : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!test_support::haveTmux()) GTEST_SKIP() << "tmux is not installed";
    const fs::path sample = fs::path(SOURCE_DIR) / "sample";
    fs::copy_file(sample / "SATBODN.DAT", dir_ / "SATBODN.DAT");
    fs::copy_file(sample / "SATMAP.DAT", dir_ / "SATMAP.DAT");
    std::ofstream out(dir_ / "SATKEPN.DAT", std::ios::binary);
    for (const records::RecordBytes& r :
         {records::encodeRecord(
              test_support::elementSet("UO-11", 18, 20.7, 97.7f, 63.0f, 0.0008f, 197.4f, 162.7f, 14.83, 82258, 0)),
          records::blankRecordBytes()})
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    folder_.write("satnames.ORB", "\"ISS (ZARYA)\" \"ISS\"\r\n\"TESTSAT A5\" \"A5SAT\"\r\n");
  }

  void startVellor() {
    session_.reset();
    session_.emplace(test_support::shellQuote(VELLOR_PATH) + "; echo $? > vellor.status; sleep 60",
                     test_support::TerminalOptions{.env = {}, .folder = dir_, .wait = std::chrono::seconds(15)});
  }
  void key(const std::string& prompt, const std::string& k) {
    ASSERT_TRUE(session_->waitForText(prompt)) << "no prompt \"" << prompt << "\"; screen:\n" << session_->screen();
    session_->type(k);
  }
  void answer(const std::string& prompt, const std::string& text) {
    key(prompt, text);
    session_->press("Enter");
  }
  void quitVellor() {
    key("select    <A,D,C,L,R> -->", "R");
    ASSERT_TRUE(session_->waitForText("SELECT    <P,R,U,G,Esc>")) << session_->screen();
    session_->press("Escape");
    EXPECT_EQ(session_->waitForFile(dir_ / "vellor.status"), "0\n");
    fs::remove(dir_ / "vellor.status");
  }

  test_support::TempFolder folder_;
  const fs::path dir_ = folder_.path;
  std::optional<TmuxSession> session_;
};

TEST_F(GetbulUpdate, NewSatellitesListedAndTheTypedBeaconKept) {
  // Before the update: ISS typed in by hand, with its beacon frequency.
  startVellor();
  key("SELECT    <P,R,U,G,Esc>", "U");
  key("(A) Add a satellite", "A");
  key("in a specific position (Y/N)", "N");
  answer("SATELLITE DESIGNATION  =", "iss");
  for (const char* prompt : {"EPOCH YEAR (YY)        =", "EPOCH DAY (DD.DDDD-)   =", "INCLINATION (DEG.)     =",
                             "R.A.A.N. (DEG.)        =", "ECCENTRICITY           =", "ARG. OF PERIGEE (DEG.) =",
                             "MEAN ANOMALY (DEG.)    =", "MEAN MOTION (ORB/DAY)  =", "EPOCH ORBIT NO.        ="})
    answer(prompt, "1");
  answer("BEACON FREQUENCY (Mhz) =", "145.825");
  key("ALL CORRECT ? (Y/N)", "Y");
  ASSERT_TRUE(session_->waitForText("CHANGES are filed")) << session_->screen();
  quitVellor();

  // The update: one command.
  test_support::TempFolder served;
  served.write("gp.json", test_support::readFile(fs::path(SOURCE_DIR) / "tests/fixtures/elements/celestrak.json"));
  test_support::HttpServer server(served.path);
  test_support::ProcessOptions o;
  o.args = {server.url("gp.json")};
  o.mergeStderr = true;
  o.env["PATH"] = fs::path(BULSEL_PATH).parent_path().string() + ":" + fs::path(ELCONV_PATH).parent_path().string() +
                  ":/usr/bin:/bin";
  test_support::ProcessResult r = test_support::runProcess(GETBUL_PATH, dir_, o);
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("2 satellites processed."), std::string::npos) << r.out;

  // After it: the new satellites at U, and ISS with the frequency typed before.
  startVellor();
  key("SELECT    <P,R,U,G,Esc>", "U");
  ASSERT_TRUE(session_->waitForText("A5SAT")) << session_->screen();
  std::string listing = session_->screen();
  EXPECT_NE(listing.find("ISS"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("UO-11"), std::string::npos) << listing;
  key("select    <A,D,C,L,R> -->", "C");
  answer("WHICH SATELLITE ?", "ISS");
  ASSERT_TRUE(session_->waitForText("CHANGE ELEMENTS OF THIS SATELLITE ?")) << session_->screen();
  std::string shown = session_->screen();
  EXPECT_NE(shown.find("Beacon Frequ.   =  145.825"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Inclination     =  51.6416"), std::string::npos) << shown;  // the elements are new
  session_->type("N");
  quitVellor();
}

}  // namespace
