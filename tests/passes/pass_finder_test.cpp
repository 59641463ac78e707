// The pass finder: the same passes as a scan of every second with the same
// engine over several days and many element sets, and a table of cases of
// the sample's satellites over the sample's station in January 2018.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "records/station.h"
#include "engine/timebase.h"
#include "passes/parallel.h"
#include "passes/pass_finder.h"
#include "platform/clock.h"
#include "support/elements.h"
#include "support/temp_folder.h"

namespace {

const engine::EngineConstants kC;

std::int64_t utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  platform::CivilTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
  return platform::unixMsFromCivil(t) / 1000;
}

std::vector<records::ElementRecord> sampleSets() {
  std::string bytes = test_support::readFile(std::string(SOURCE_DIR) + "/sample/SATKEPN.DAT");
  std::vector<records::ElementRecord> out;
  for (std::size_t at = 0; at + records::kRecordBytes <= bytes.size(); at += records::kRecordBytes) {
    records::RecordBytes rec{};
    std::copy(bytes.begin() + static_cast<long>(at), bytes.begin() + static_cast<long>(at + records::kRecordBytes),
              rec.begin());
    records::ElementRecord e = records::decodeRecord(rec);
    e.name = records::catalogueName(e.name);
    if (e.name == "END") break;
    out.push_back(e);
  }
  return out;
}

records::GroundStation sampleStation() {
  std::string bytes = test_support::readFile(std::string(SOURCE_DIR) + "/sample/SATBODN.DAT");
  records::StationBytes raw{};
  std::copy(bytes.begin(), bytes.end(), raw.begin());
  return records::decodeStation(raw);
}

passes::SatelliteOrbit orbitOf(const records::ElementRecord& e) {
  engine::SiderealTable table;
  engine::checkSiderealYears(table, e.epochYear);
  return passes::orbitOf(kC, e, engine::siderealBaseFor(table, e.epochYear, 0));
}

records::ElementRecord byName(const std::string& name) {
  for (const records::ElementRecord& e : sampleSets())
    if (e.name == name) return e;
  ADD_FAILURE() << name << " not in the sample";
  return {};
}

// The reference: every whole second of the span, the runs at or above the
// minimum (runs closer than the merge gap are one), the first highest
// second of each run.
std::vector<passes::Pass> scanEverySecond(const passes::SatelliteOrbit& s, const engine::ObserverSite& o,
                                          const passes::Span& span, float minEl) {
  const std::int64_t gap = passes::mergeGapSeconds(kC, s, span);
  std::vector<passes::Pass> out;
  bool up = false;
  passes::Pass p;
  for (std::int64_t t = span.startUnix; t <= span.endUnix; ++t) {
    engine::TrackPoint tp = passes::lookAt(kC, s, o, static_cast<double>(t));
    if (tp.elevation >= minEl) {
      if (!up && !out.empty() && t - out.back().losUnix <= gap) {
        p = out.back();  // the same pass again
        out.pop_back();
        up = true;
      } else if (!up) {
        p = passes::Pass{};
        p.aosUnix = t;
        p.aosAzimuth = tp.azimuth;
        p.inProgressAtStart = t == span.startUnix;
        p.maxElevation = -1000;
        up = true;
      }
      if (tp.elevation > p.maxElevation) p.maxElevation = tp.elevation, p.tcaUnix = t;
      p.losUnix = t;
    } else if (up) {
      out.push_back(p);
      up = false;
    }
  }
  if (up) {
    p.inProgressAtEnd = true;
    out.push_back(p);
  }
  return out;
}

// The sample's sets, each also with its node and mean anomaly turned, so
// that the orbits cross the station at other times; a Molniya orbit and a
// geostationary one.
std::vector<records::ElementRecord> manySets() {
  std::vector<records::ElementRecord> sets;
  for (const records::ElementRecord& e : sampleSets()) {
    for (int k = 0; k < 3; ++k) {
      records::ElementRecord v = e;
      v.raan = std::fmod(e.raan + 37.0f * static_cast<float>(k), 360.0f);
      v.meanAnomaly = std::fmod(e.meanAnomaly + 53.0f * static_cast<float>(k), 360.0f);
      sets.push_back(v);
    }
  }
  sets.push_back(test_support::elementSet("MOLNIYA", 18, 20.5, 63.4f, 120, 0.72f, 270, 10, 2.0056, 500, 145.9f));
  sets.push_back(test_support::elementSet("GEO", 18, 20.5, 0.05f, 90, 0.0002f, 0, 200, 1.00273, 1000, 0));
  return sets;
}

struct ScanCase {
  float minElevation;
  int days;
  int startOffsetS = 17;  // seconds after 21 January 2018 0h, so the samples fall elsewhere
};

class AgainstScan : public ::testing::TestWithParam<ScanCase> {};

TEST_P(AgainstScan, SamePassesTimesWithinASecond) {
  const ScanCase sc = GetParam();
  const engine::ObserverSite o = engine::setUpObserver(kC, sampleStation());
  const std::int64_t start = utc(2018, 1, 21) + sc.startOffsetS;
  const passes::Span span{start, start + sc.days * 86400};
  int compared = 0;
  for (const records::ElementRecord& e : manySets()) {
    passes::SatelliteOrbit s = orbitOf(e);
    std::vector<passes::Pass> want = scanEverySecond(s, o, span, sc.minElevation);
    std::vector<passes::Pass> got = passes::findPasses(kC, s, o, span, sc.minElevation).passes;
    auto listing = [&](const std::vector<passes::Pass>& v) {
      std::string t;
      for (const passes::Pass& p : v)
        t += " [" + std::to_string(p.aosUnix - span.startUnix) + " " + std::to_string(p.losUnix - span.startUnix) +
             " " + std::to_string(p.maxElevation) + "]";
      return t;
    };
    ASSERT_EQ(got.size(), want.size()) << e.name << " raan " << e.raan << "\ngot " << listing(got) << "\nwant "
                                       << listing(want);
    for (std::size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(e.name + " pass " + std::to_string(i));
      EXPECT_LE(std::llabs(got[i].aosUnix - want[i].aosUnix), 1);
      EXPECT_LE(std::llabs(got[i].losUnix - want[i].losUnix), 1) << listing(got) << "\n" << listing(want);
      // Where the highest elevation is held for a while (at the top of a
      // pass it hardly changes from one second to the next), any second of it is right.
      EXPECT_TRUE(std::llabs(got[i].tcaUnix - want[i].tcaUnix) <= 1 ||
                  std::fabs(got[i].maxElevation - want[i].maxElevation) < 0.01f)
          << got[i].tcaUnix - want[i].tcaUnix << " " << got[i].maxElevation << " " << want[i].maxElevation << " "
          << got[i].aosUnix - span.startUnix << " " << got[i].losUnix - got[i].aosUnix;
      EXPECT_EQ(got[i].inProgressAtStart, want[i].inProgressAtStart);
      EXPECT_EQ(got[i].inProgressAtEnd, want[i].inProgressAtEnd);
      ++compared;
    }
  }
  EXPECT_GT(compared, 50);
}

INSTANTIATE_TEST_SUITE_P(Days, AgainstScan,
                         ::testing::Values(ScanCase{0, 3}, ScanCase{30, 3}, ScanCase{-2, 2}, ScanCase{10, 2},
                                           ScanCase{0, 2, 7301}, ScanCase{5, 2, 40009}, ScanCase{60, 2, 3}));

// Passes of the sample's ISS over the sample's station (Munich, 48.14 N
// 11.58 E) on 21 January 2018, checked by hand against the one-minute
// report of the prediction dialogue for the same day (the first and last
// visible rows of each pass lie within the AOS-LOS range, the highest row
// within a minute of TCA).
struct LeoCase {
  int aosH, aosM, aosS;
  int tcaH, tcaM, tcaS;
  int losH, losM, losS;
  float maxElevation;
};

TEST(PassFinder, LowOrbitPassesAsChecked) {
  const LeoCase cases[] = {
      {0, 42, 17, 0, 47, 41, 0, 53, 3, 65.66f},     {2, 18, 50, 2, 24, 1, 2, 29, 9, 30.36f},
      {3, 56, 31, 3, 59, 35, 4, 2, 39, 3.94f},      {19, 1, 33, 19, 5, 59, 19, 10, 26, 12.19f},
      {20, 36, 35, 20, 41, 54, 20, 47, 17, 63.21f}, {22, 13, 10, 22, 18, 30, 22, 23, 51, 47.05f},
  };
  const engine::ObserverSite o = engine::setUpObserver(kC, sampleStation());
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 21, 23, 0, 0)};
  passes::SatellitePasses got = passes::findPasses(kC, orbitOf(byName("ISS")), o, span, 0);
  ASSERT_EQ(got.passes.size(), std::size(cases));
  EXPECT_EQ(got.visibility, passes::Visibility::Passes);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const LeoCase& c = cases[i];
    const passes::Pass& p = got.passes[i];
    SCOPED_TRACE(i);
    EXPECT_EQ(p.aosUnix, utc(2018, 1, 21, c.aosH, c.aosM, c.aosS));
    EXPECT_EQ(p.tcaUnix, utc(2018, 1, 21, c.tcaH, c.tcaM, c.tcaS));
    EXPECT_EQ(p.losUnix, utc(2018, 1, 21, c.losH, c.losM, c.losS));
    EXPECT_NEAR(p.maxElevation, c.maxElevation, 0.05);
    EXPECT_FALSE(p.inProgressAtStart || p.inProgressAtEnd);
  }
}

TEST(PassFinder, PassInProgressAtStartAndEndIsCutAndFlagged) {
  const engine::ObserverSite o = engine::setUpObserver(kC, sampleStation());
  // The first ISS pass runs from 00:42:17 to 00:53:03.
  const passes::Span span{utc(2018, 1, 21, 0, 45), utc(2018, 1, 21, 2, 20)};
  std::vector<passes::Pass> got = passes::findPasses(kC, orbitOf(byName("ISS")), o, span, 0).passes;
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].aosUnix, span.startUnix);
  EXPECT_TRUE(got[0].inProgressAtStart);
  EXPECT_FALSE(got[0].inProgressAtEnd);
  EXPECT_EQ(got[0].losUnix, utc(2018, 1, 21, 0, 53, 3));
  EXPECT_EQ(got[1].aosUnix, utc(2018, 1, 21, 2, 18, 50));
  EXPECT_EQ(got[1].losUnix, span.endUnix);
  EXPECT_TRUE(got[1].inProgressAtEnd);
}

TEST(PassFinder, MinimumElevationThirtyKeepsOnlyHighPassesFromThirtyOn) {
  const engine::ObserverSite o = engine::setUpObserver(kC, sampleStation());
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 21, 23, 0, 0)};
  passes::SatelliteOrbit iss = orbitOf(byName("ISS"));
  std::vector<passes::Pass> got = passes::findPasses(kC, iss, o, span, 30).passes;
  ASSERT_EQ(got.size(), 4u);  // 65.7, 30.4, 63.2 and 47.1 degrees
  for (const passes::Pass& p : got) {
    EXPECT_GE(p.maxElevation, 30);
    EXPECT_GE(passes::lookAt(kC, iss, o, static_cast<double>(p.aosUnix)).elevation, 30);
    EXPECT_LT(passes::lookAt(kC, iss, o, static_cast<double>(p.aosUnix - 1)).elevation, 30);
    EXPECT_LT(passes::lookAt(kC, iss, o, static_cast<double>(p.losUnix + 1)).elevation, 30);
  }
  EXPECT_EQ(got[1].tcaUnix, utc(2018, 1, 21, 2, 24, 1));
}

TEST(PassFinder, NeverRisingAndNeverSettingAreSaid) {
  const engine::ObserverSite o = engine::setUpObserver(kC, sampleStation());
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 23)};
  // Low over the equator: always below the horizon of 48 N.
  records::ElementRecord low = test_support::elementSet("EQUATOR", 18, 20.5, 0.1f, 0, 0.001f, 0, 0, 14.2, 100, 0);
  EXPECT_EQ(passes::findPasses(kC, orbitOf(low), o, span, 0).visibility, passes::Visibility::NeverRises);
  // Geostationary near the station's meridian: always up.
  records::ElementRecord geo = test_support::elementSet("GEO", 18, 20.5, 0.05f, 90, 0.0002f, 0, 200, 1.00273, 1000, 0);
  passes::SatelliteOrbit g = orbitOf(geo);
  ASSERT_GT(passes::lookAt(kC, g, o, static_cast<double>(span.startUnix)).elevation, 10);
  passes::SatellitePasses up = passes::findPasses(kC, g, o, span, 0);
  EXPECT_EQ(up.visibility, passes::Visibility::NeverSets);
  ASSERT_EQ(up.passes.size(), 1u);
  EXPECT_TRUE(up.passes[0].inProgressAtStart && up.passes[0].inProgressAtEnd);
  // The same, asked for more than it ever reaches: never rises.
  EXPECT_EQ(passes::findPasses(kC, g, o, span, 80).visibility, passes::Visibility::NeverRises);
}

TEST(PassFinder, AnyNumberOfWorkersGivesTheSameResultsInTheSameOrder) {
  const engine::ObserverSite o = engine::setUpObserver(kC, sampleStation());
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 24)};
  std::vector<passes::SatelliteOrbit> orbits;
  for (const records::ElementRecord& e : manySets()) orbits.push_back(orbitOf(e));
  auto one = passes::findAllPasses(kC, orbits, o, span, 0, 1);
  for (int workers : {2, 5, 64}) {
    std::size_t reports = 0, lastDone = 0;
    auto many = passes::findAllPasses(kC, orbits, o, span, 0, workers, [&](std::size_t done, std::size_t) {
      ++reports;
      lastDone = done;
    });
    EXPECT_GE(reports, 1u);
    EXPECT_EQ(lastDone, orbits.size());
    ASSERT_EQ(many.size(), one.size());
    for (std::size_t i = 0; i < one.size(); ++i) {
      ASSERT_EQ(many[i].passes.size(), one[i].passes.size()) << i;
      for (std::size_t k = 0; k < one[i].passes.size(); ++k) {
        EXPECT_EQ(many[i].passes[k].aosUnix, one[i].passes[k].aosUnix);
        EXPECT_EQ(many[i].passes[k].tcaUnix, one[i].passes[k].tcaUnix);
        EXPECT_EQ(many[i].passes[k].losUnix, one[i].passes[k].losUnix);
        EXPECT_EQ(many[i].passes[k].maxElevation, one[i].passes[k].maxElevation);
      }
    }
  }
}

TEST(PassFinder, CoarseStepFollowsTheOrbitAndTheMinimumElevation) {
  records::ElementRecord iss = byName("ISS");
  int low = passes::coarseStepSeconds(kC, iss, 0);
  int high = passes::coarseStepSeconds(kC, iss, 30);
  EXPECT_GE(low, 5);
  EXPECT_LT(high, low);  // a low pass near 30 degrees curves faster
  records::ElementRecord geo = test_support::elementSet("GEO", 18, 20.5, 0.05f, 90, 0.0002f, 0, 200, 1.00273, 1000, 0);
  EXPECT_GT(passes::coarseStepSeconds(kC, geo, 0), low);
}

}  // namespace
