// The maintenance path end to end: `vellor` runs in a tmux terminal of
// 80 x 25 in a directory of its three data files; the test types a new
// satellite in full at U, A, returns with R and finds the satellite in the
// element file and in the satellite list of a prediction request.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "data/element_record.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Runs a command and answers what it wrote to standard output.
std::string capture(const std::string& command) {
  std::string out;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (!pipe) return out;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), pipe)) > 0) out.append(buf.data(), n);
  ::pclose(pipe);
  return out;
}

std::string shellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

data::ElementRecord satellite(const char* name, double meanMotion) {
  data::ElementRecord r;
  r.name = name;
  r.epochYear = 90;
  r.epochDay = 100.5;
  r.inclination = 98.7f;
  r.raan = 120.0f;
  r.eccentricity = 0.0011f;
  r.argPerigee = 80.0f;
  r.meanAnomaly = 280.0f;
  r.meanMotion = meanMotion;
  r.epochOrbit = 5000.0f;
  r.beaconFreq = 145.825f;
  return r;
}

data::ElementRecord typedSatellite() {
  data::ElementRecord r;
  r.name = "AO-13";
  r.epochYear = 90;
  r.epochDay = 104.5;
  r.inclination = 57.4f;
  r.raan = 251.3f;
  r.eccentricity = 0.6984f;
  r.argPerigee = 204.7f;
  r.meanAnomaly = 53.8f;
  r.meanMotion = 2.09701;
  r.epochOrbit = 1234.0f;
  r.beaconFreq = 145.812f;
  return r;
}

class MaintenanceInTerminal : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("maintenance-e2e-" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    socket_ = "maint-e2e-" + std::to_string(::getpid());
    const fs::path sample = fs::path(SOURCE_DIR) / "sample";
    fs::copy_file(sample / "SATBODN.DAT", dir_ / "SATBODN.DAT");
    fs::copy_file(sample / "SATMAP.DAT", dir_ / "SATMAP.DAT");
    // Two satellites as maintenance leaves them, a blank record after them.
    std::ofstream out(dir_ / "SATKEPN.DAT", std::ios::binary);
    for (const data::RecordBytes& r :
         {data::encodeRecord(satellite("NOAA-10", 14.2)), data::encodeRecord(satellite("UO-11", 14.6)),
          data::blankRecordBytes()}) {
      out.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size()));
    }
  }
  void TearDown() override {
    tmux("kill-server");
    fs::remove_all(dir_);
  }

  std::string tmux(const std::string& args) const {
    return capture(std::string(TMUX_PATH) + " -L " + socket_ + " " + args + " 2>&1");
  }
  void start() {
    tmux("-f /dev/null new-session -d -s main -x 80 -y 25 -c " + shellQuote(dir_.string()) +
         " " + shellQuote("TERM=xterm-256color " + std::string(VELLOR_PATH)));
  }
  std::string screen() const { return tmux("capture-pane -p -t main"); }
  // Waits until the screen shows `text`; false after `timeout`.
  bool waitFor(const std::string& text, std::chrono::milliseconds timeout = 10s) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(100ms);
    }
    return false;
  }
  void sendText(const std::string& text) const { tmux("send-keys -t main -l " + shellQuote(text)); }
  void sendEnter() const { tmux("send-keys -t main Enter"); }
  // Waits for the prompt, then types the answer and Enter.
  void answer(const std::string& prompt, const std::string& text) {
    ASSERT_TRUE(waitFor(prompt)) << "no prompt \"" << prompt << "\"; screen:\n" << screen();
    sendText(text);
    sendEnter();
  }
  void key(const std::string& prompt, const std::string& k) {
    ASSERT_TRUE(waitFor(prompt)) << "no prompt \"" << prompt << "\"; screen:\n" << screen();
    sendText(k);
  }

  data::RecordBytes slot(int n) const {
    std::ifstream in(dir_ / "SATKEPN.DAT", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    data::RecordBytes r{};
    const std::size_t at = static_cast<std::size_t>(n - 1) * data::kRecordBytes;
    for (std::size_t i = 0; i < r.size() && at + i < bytes.size(); ++i)
      r[i] = static_cast<std::uint8_t>(bytes[at + i]);
    return r;
  }

  fs::path dir_;
  std::string socket_;
};

TEST_F(MaintenanceInTerminal, SatelliteTypedInFullIsFiledAndOfferedForPrediction) {
  start();
  key("SELECT    <P,R,U,G,Esc>", "U");
  key("(A) Add a satellite", "A");
  key("in a specific position (Y/N)", "N");
  answer("SATELLITE DESIGNATION  =", "ao-13");
  answer("EPOCH YEAR (YY)        =", "90");
  answer("EPOCH DAY (DD.DDDD-)   =", "104.5");
  answer("INCLINATION (DEG.)     =", "57.4");
  answer("R.A.A.N. (DEG.)        =", "251.3");
  answer("ECCENTRICITY           =", ".6984");
  answer("ARG. OF PERIGEE (DEG.) =", "204.7");
  answer("MEAN ANOMALY (DEG.)    =", "53.8");
  answer("MEAN MOTION (ORB/DAY)  =", "2.09701");
  answer("EPOCH ORBIT NO.        =", "1234");
  answer("BEACON FREQUENCY (Mhz) =", "145.812");
  key("ALL CORRECT ? (Y/N)", "Y");
  ASSERT_TRUE(waitFor("CHANGES are filed")) << screen();
  ASSERT_TRUE(waitFor("AO-13")) << "the listing shows the new name\n" << screen();

  // On disk at once, in the first free slot.
  EXPECT_EQ(slot(3), data::encodeRecord(typedSatellite()));
  EXPECT_EQ(slot(1), data::encodeRecord(satellite("NOAA-10", 14.2)));

  key("select    <A,D,C,L,R> -->", "R");
  // The restart checks the files again and shows the main menu.
  key("SELECT    <P,R,U,G,Esc>", "P");
  answer("Start  Year (19YY) =", "1990");
  answer("Month  (1-12) =", "4");
  answer("Day =", "15");
  answer("Start  UTC Time (HH) =", "12");
  answer("Min. =", "30");
  answer("Timespan in Hours    =", "1");
  answer("+ Min. =", "0");
  answer("Timestep    in Min.  =", "5");
  answer("MINIMUM ELEVATION", "");
  key("OUTPUT to Printer (P), to the SCREEN (S) or to FILE (F) ?-->", "S");
  ASSERT_TRUE(waitFor("SELECT ONE OF THE FOLLOWING")) << screen();
  const std::string list = screen();
  EXPECT_NE(list.find("ENTER No.: 1  for NOAA-10"), std::string::npos) << list;
  EXPECT_NE(list.find("ENTER No.: 3  for AO-13"), std::string::npos) << list;
}

}  // namespace
