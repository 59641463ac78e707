// The verification cases of "Revisiting Spacetrack Report #3" (AIAA
// 2006-6753): SGP4-VER.TLE gives each element set with its span (start,
// stop, step in minutes after column 69 of line 2), tcppver.out the TEME
// position and velocity the paper's reference gives at every time. Five of
// the element lines carry wrong checksums on purpose, so no checksum is
// tested here.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "sgp4/propagator.h"

namespace sgp4 {
void PrintTo(Error e, std::ostream* os) { *os << "error " << static_cast<int>(e); }
}  // namespace sgp4

namespace {

struct Case {
  elements::ElementSet set;
  double startMin = 0, stopMin = 0, stepMin = 0;
};

struct Expected {
  double minutes;
  sgp4::Vector positionKm, velocityKmPerS;
};

std::string field(const std::string& line, size_t column, size_t width) {  // 1-based column
  return column - 1 < line.size() ? line.substr(column - 1, width) : std::string();
}

// "SMMMMMSE": sign, five digits of mantissa after an assumed point, exponent.
double assumedPointExponent(const std::string& f) {
  std::string s = f;
  while (s.size() < 8) s += ' ';
  double mantissa = std::stod("0." + s.substr(1, 5));
  if (s[0] == '-') mantissa = -mantissa;
  int exponent = std::stoi(s.substr(6, 2));
  return mantissa * std::pow(10.0, exponent);
}

// Minimal reader of the verification file's TLE columns (the element-set
// readers of src/elements cover every form for users).
std::vector<Case> readVerificationSets(const std::string& path) {
  std::ifstream in(path);
  std::vector<Case> cases;
  std::string line, first;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind("1 ", 0) == 0) {
      first = line;
      continue;
    }
    if (line.rfind("2 ", 0) != 0 || first.empty()) continue;
    Case c;
    elements::ElementSet& e = c.set;
    e.catalogueNumber = std::stol(field(first, 3, 5));
    int yy = std::stoi(field(first, 19, 2));
    e.epochYear = yy < 57 ? 2000 + yy : 1900 + yy;
    e.epochDay = std::stod(field(first, 21, 12));
    e.meanMotionDot = std::stod(field(first, 34, 10));
    e.meanMotionDdot = assumedPointExponent(field(first, 45, 8));
    e.bstar = assumedPointExponent(field(first, 54, 8));
    e.inclination = std::stod(field(line, 9, 8));
    e.raan = std::stod(field(line, 18, 8));
    e.eccentricity = std::stod("0." + field(line, 27, 7));
    e.argPerigee = std::stod(field(line, 35, 8));
    e.meanAnomaly = std::stod(field(line, 44, 8));
    e.meanMotion = std::stod(field(line, 53, 11));
    std::istringstream span(line.size() > 69 ? line.substr(69) : std::string());
    span >> c.startMin >> c.stopMin >> c.stepMin;
    cases.push_back(c);
    first.clear();
  }
  return cases;
}

// tcppver.out: a "NNNNN xx" line opens each satellite, then one line per
// time: minutes, x y z (km), vx vy vz (km/s), then orbital elements not used here.
std::vector<std::vector<Expected>> readVerificationOutput(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::vector<Expected>> all;
  std::string line;
  while (std::getline(in, line)) {
    if (line.find("xx") != std::string::npos) {
      all.emplace_back();
      continue;
    }
    std::istringstream s(line);
    Expected x;
    if (all.empty() || !(s >> x.minutes >> x.positionKm[0] >> x.positionKm[1] >> x.positionKm[2] >>
                         x.velocityKmPerS[0] >> x.velocityKmPerS[1] >> x.velocityKmPerS[2]))
      continue;
    all.back().push_back(x);
  }
  return all;
}

// The times the paper's driver asks for: the epoch first when the span does
// not start there, then start, start + step, ..., and the stop itself.
std::vector<double> spanTimes(const Case& c) {
  std::vector<double> t;
  if (std::fabs(c.startMin) > 1e-8) t.push_back(0.0);
  double m = c.startMin;
  for (; m <= c.stopMin + 1e-9; m += c.stepMin) t.push_back(m);
  if (std::fabs(t.back() - c.stopMin) > 1e-8) t.push_back(c.stopMin);
  return t;
}

// The cases whose reference output stops early, with the 2006 paper's
// error code at the first time it leaves out.
struct Stop {
  long catalogueNumber;
  double startMin;  // WIND's set 20413 is in the file twice, with two spans
  sgp4::Error error;
};
const Stop kExpectedStops[] = {
    {22312, 54.2028672, sgp4::Error::meanEccentricity},  // drag drives the mean eccentricity below zero after 474 min
    {28350, 0.0, sgp4::Error::meanEccentricity},         // the same for a perigee of 127 km, after 1440 min
    {28872, 0.0, sgp4::Error::decayed},                  // sub-orbital: below the surface after 50 min
    {29141, 0.0, sgp4::Error::decayed},                  // the last stage of a decay, after 420 min
    {20413, 1844000.0, sgp4::Error::decayed},            // 3.5 years on, deep space: inside the Earth
    {33333, 0.0, sgp4::Error::semiLatusRectum},          // eccentricity 0.995 with heavy drag, after 20 min
    {33334, 0.0, sgp4::Error::perturbedEccentricity},    // 0.00001 rev/day: the lunar-solar terms swamp it at epoch
};

const Stop* expectedStop(const Case& c) {
  for (const Stop& s : kExpectedStops)
    if (s.catalogueNumber == c.set.catalogueNumber && std::fabs(s.startMin - c.startMin) < 1e-6) return &s;
  return nullptr;
}

// A set refused at its epoch: the reference writes its epoch line anyway,
// holding the previous satellite's last vector, so that line is no state.
bool refusedAtEpoch(long catalogueNumber) { return catalogueNumber == 33334; }

struct Worst {
  double positionKm = 0, velocityKmPerS = 0;
};

class Verification : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cases_ = readVerificationSets(SGP4_VERIFICATION_DIR "/SGP4-VER.TLE");
    outputs_ = readVerificationOutput(SGP4_VERIFICATION_DIR "/tcppver.out");
  }
  static std::vector<Case> cases_;
  static std::vector<std::vector<Expected>> outputs_;
};
std::vector<Case> Verification::cases_;
std::vector<std::vector<Expected>> Verification::outputs_;

void checkCase(const Case& c, const std::vector<Expected>& expected, Worst& worst) {
  SCOPED_TRACE("satellite " + std::to_string(c.set.catalogueNumber));
  sgp4::Satellite sat = sgp4::initialise(c.set);
  std::vector<double> times = spanTimes(c);
  const Stop* stop = expectedStop(c);
  if (refusedAtEpoch(c.set.catalogueNumber)) {
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(sat.error, stop->error) << "refused at initialisation";
    EXPECT_EQ(expected.size(), 1u);
    return;
  }
  ASSERT_EQ(sat.error, sgp4::Error::none);
  for (const Expected& x : expected) {
    sgp4::State s = sgp4::propagate(sat, x.minutes);
    ASSERT_EQ(s.error, sgp4::Error::none) << "at " << x.minutes << " min";
    double dr = 0, dv = 0;
    for (int i = 0; i < 3; ++i) {
      dr = std::max(dr, std::fabs(s.positionKm[i] - x.positionKm[i]));
      dv = std::max(dv, std::fabs(s.velocityKmPerS[i] - x.velocityKmPerS[i]));
    }
    EXPECT_LT(dr, 1e-6) << "position at " << x.minutes << " min, km";
    EXPECT_LT(dv, 1e-6) << "velocity at " << x.minutes << " min, km/s";
    worst.positionKm = std::max(worst.positionKm, dr);
    worst.velocityKmPerS = std::max(worst.velocityKmPerS, dv);
  }
  if (stop == nullptr) {
    EXPECT_EQ(expected.size(), times.size()) << "the reference covers the whole span";
    return;
  }
  ASSERT_LT(expected.size(), times.size()) << "the reference stops early";
  EXPECT_NEAR(times[expected.size() - 1], expected.back().minutes, 1e-6);
  EXPECT_EQ(sgp4::propagate(sat, times[expected.size()]).error, stop->error)
      << "at " << times[expected.size()] << " min";
}

bool isDeepSpace(const Case& c) { return 1440.0 / c.set.meanMotion >= 225.0; }  // period, minutes

void checkGroup(const std::vector<Case>& cases, const std::vector<std::vector<Expected>>& outputs, bool deep) {
  Worst worst;
  int count = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    if (isDeepSpace(cases[i]) != deep) continue;
    checkCase(cases[i], outputs[i], worst);
    ++count;
  }
  std::printf("%d cases, largest difference %.3g mm in position, %.3g mm/s in velocity\n", count,
              worst.positionKm * 1e6, worst.velocityKmPerS * 1e6);
}

TEST_F(Verification, fileHoldsEveryCase) {
  ASSERT_EQ(cases_.size(), 33u);
  ASSERT_EQ(outputs_.size(), cases_.size());
}

TEST_F(Verification, nearEarthCasesMatchWithinOneMillimetre) { checkGroup(cases_, outputs_, false); }

TEST_F(Verification, deepSpaceCasesMatchWithinOneMillimetre) { checkGroup(cases_, outputs_, true); }

}  // namespace
