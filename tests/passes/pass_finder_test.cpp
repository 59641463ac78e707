// SPDX-License-Identifier: GPL-3.0-or-later
// The pass finder: the same passes and culminations as a scan of every
// second with the same engine, for both engines, over several days and a
// table of orbits; the sample's satellites over the sample's station in
// January 2018; a set that gives no position.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "records/element_record.h"
#include "records/station.h"
#include "elements/readers.h"
#include "engine/timebase.h"
#include "passes/look_source.h"
#include "passes/pass_finder.h"
#include "platform/clock.h"
#include "sgp4/look_angles.h"
#include "support/elements.h"
#include "support/temp_folder.h"

namespace {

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

// Latitude north, longitude east, height in metres.
records::GroundStation stationAt(float latitude, float eastLongitude, double height) {
  records::GroundStation s = sampleStation();
  s.latitude = latitude;
  s.westLongitude = eastLongitude <= 0 ? -eastLongitude : 360.0f - eastLongitude;
  s.height = height;
  return s;
}

passes::LookSource kepler(const records::ElementRecord& e, const records::GroundStation& station) {
  engine::SiderealTable table;
  engine::checkSiderealYears(table, e.epochYear);
  return passes::keplerSource(e, engine::siderealBaseFor(table, e.epochYear, 0), station, e.name);
}

records::ElementRecord byName(const std::string& name) {
  for (const records::ElementRecord& e : sampleSets())
    if (e.name == name) return e;
  ADD_FAILURE() << name << " not in the sample";
  return {};
}

// The reference: every whole second of the span, the runs at or above the
// minimum (runs closer than the merge gap are one), the first highest
// second of each run, and its culminations: every local maximum of the
// seconds that stands 0.1 degree above the lowest second between it and
// the nearest higher one on each side (or the run's end). The scan ends at
// the first second without a position.
struct Scanned {
  std::vector<passes::Pass> passes;
  std::int64_t noPositionFrom = 0;  // 0: a position at every second
};

std::vector<passes::Culmination> culminationsOf(const std::vector<passes::Culmination>& run) {
  std::vector<passes::Culmination> out;
  std::size_t highest = 0;
  for (std::size_t i = 1; i < run.size(); ++i)
    if (run[i].elevation > run[highest].elevation) highest = i;
  for (std::size_t i = 0; i < run.size(); ++i) {
    float e = run[i].elevation;
    bool top = (i == 0 || run[i - 1].elevation < e) && (i + 1 == run.size() || run[i + 1].elevation <= e);
    if (!top) continue;
    if (i == highest) {
      out.push_back(run[i]);
      continue;
    }
    // The lowest second on each side before one that is higher (or, to the
    // left, as high: the first of equals outranks the later).
    float left = e, right = e;
    for (std::size_t j = i; j-- > 0 && run[j].elevation < e;) left = std::min(left, run[j].elevation);
    for (std::size_t j = i + 1; j < run.size() && run[j].elevation <= e; ++j) right = std::min(right, run[j].elevation);
    if (static_cast<double>(e) - std::max(left, right) >= passes::kPeakMarginDeg) out.push_back(run[i]);
  }
  return out;
}

Scanned scanEverySecond(const passes::LookSource& s, const passes::Span& span, float minEl) {
  const std::int64_t gap = passes::mergeGapSeconds(s, span);
  Scanned out;
  std::vector<std::pair<std::int64_t, std::int64_t>> runs;  // first and last second up
  passes::LookMemo memo;  // the same numbers, without integrating a resonance from the epoch each second
  for (std::int64_t t = span.startUnix; t <= span.endUnix; ++t) {
    passes::LookAngles a = passes::lookAt(s, static_cast<double>(t), &memo);
    if (!a.hasPosition) {
      out.noPositionFrom = t;
      break;
    }
    if (a.elevationDeg < minEl) continue;
    if (!runs.empty() && t - runs.back().second <= std::max<std::int64_t>(gap, 1))
      runs.back().second = t;  // the same run, or the same pass again after a dip of the staircase
    else
      runs.push_back({t, t});
  }
  for (auto [aos, los] : runs) {
    passes::Pass p;
    p.aosUnix = aos;
    p.losUnix = los;
    p.inProgressAtStart = aos == span.startUnix;
    p.inProgressAtEnd = los == span.endUnix;
    std::vector<passes::Culmination> profile;
    passes::LookMemo passMemo;
    for (std::int64_t t = aos; t <= los; ++t) {
      passes::LookAngles a = passes::lookAt(s, static_cast<double>(t), &passMemo);
      profile.push_back({t, static_cast<float>(a.elevationDeg), static_cast<float>(a.azimuthDeg)});
    }
    p.culminations = culminationsOf(profile);
    const passes::Culmination* top = &p.culminations.front();
    for (const passes::Culmination& c : p.culminations)
      if (c.elevation > top->elevation) top = &c;
    p.tcaUnix = top->unix;
    p.maxElevation = top->elevation;
    out.passes.push_back(p);
  }
  return out;
}

std::string listing(const std::vector<passes::Pass>& v, std::int64_t start) {
  std::string t;
  for (const passes::Pass& p : v) {
    t += " [" + std::to_string(p.aosUnix - start) + " " + std::to_string(p.losUnix - start) + " " +
         std::to_string(p.maxElevation);
    for (const passes::Culmination& c : p.culminations)
      t += " (" + std::to_string(c.unix - start) + " " + std::to_string(c.elevation) + ")";
    t += "]";
  }
  return t;
}

// Two highest seconds are the same when a second apart, or when the
// elevation hardly changes between them (at the top of a pass it is held).
bool sameTop(std::int64_t t1, float e1, std::int64_t t2, float e2) {
  return std::llabs(t1 - t2) <= 1 || std::fabs(e1 - e2) < 0.01f;
}

// The finder's passes against the scan's.
void expectSamePasses(const passes::SatellitePasses& got, const Scanned& want, const passes::Span& span,
                      int& compared) {
  ASSERT_EQ(got.passes.size(), want.passes.size())
      << "got " << listing(got.passes, span.startUnix) << "\nwant " << listing(want.passes, span.startUnix);
  for (std::size_t i = 0; i < got.passes.size(); ++i) {
    const passes::Pass& g = got.passes[i];
    const passes::Pass& w = want.passes[i];
    SCOPED_TRACE("pass " + std::to_string(i) + listing({g}, span.startUnix) + " want" + listing({w}, span.startUnix));
    EXPECT_LE(std::llabs(g.aosUnix - w.aosUnix), 1);
    EXPECT_LE(std::llabs(g.losUnix - w.losUnix), 1);
    EXPECT_TRUE(sameTop(g.tcaUnix, g.maxElevation, w.tcaUnix, w.maxElevation));
    EXPECT_EQ(g.inProgressAtStart, w.inProgressAtStart);
    EXPECT_EQ(g.inProgressAtEnd, w.inProgressAtEnd);
    ASSERT_EQ(g.culminations.size(), w.culminations.size());
    for (std::size_t k = 0; k < g.culminations.size(); ++k)
      EXPECT_TRUE(sameTop(g.culminations[k].unix, g.culminations[k].elevation, w.culminations[k].unix,
                          w.culminations[k].elevation))
          << "culmination " << k;
    ++compared;
  }
  if (want.noPositionFrom != 0) {
    EXPECT_NE(got.error, passes::PositionError::none);
    EXPECT_EQ(got.noPositionFromUnix, want.noPositionFrom);
  } else {
    EXPECT_EQ(got.error, passes::PositionError::none);
  }
}

// A full set from the numbers of its TLE lines.
elements::ElementSet setOf(const std::string& name, int year, double day, double incl, double raan, double ecc,
                           double argp, double m, double n, double bstar) {
  elements::ElementSet e;
  e.name = name;
  e.catalogueNumber = 90000;
  e.epochYear = year;
  e.epochDay = day;
  e.inclination = incl;
  e.raan = raan;
  e.eccentricity = ecc;
  e.argPerigee = argp;
  e.meanAnomaly = m;
  e.meanMotion = n;
  e.bstar = bstar;
  return e;
}

elements::ElementSet gtoSet() {
  elements::ElementSet g = setOf("GTO", 2018, 5.5, 27.0, 50.0, 0.73, 180.0, 0.0, 2.25, 0.2e-2);
  g.catalogueNumber = 90007;
  g.meanMotionDot = 0.0001;
  g.revolutionNumber = 1000;
  return g;
}

struct OrbitCase {
  std::string what;
  elements::ElementSet set;
};

// A much-flown low satellite: orbit 97,600, where a 32-bit revolution count
// would stand still for 44 s at a time.
elements::ElementSet muchFlownSet() {
  elements::ElementSet e = setOf("SO-50", 2018, 20.5, 64.556, 300.0, 0.0077, 20.0, 340.0, 14.75, 0.1e-4);
  e.revolutionNumber = 97600;
  return e;
}

// Low orbits (one of them much flown), a sun-synchronous one, the ISS, a
// Molniya, the transfer orbit of two culminations, a geostationary one and
// a set that decays.
std::vector<OrbitCase> orbitTable() {
  return {
      {"low orbit at orbit 97,600", muchFlownSet()},
      {"low orbit (UO-11)",
       setOf("UO-11", 2018, 20.70748358, 97.6694, 63.0532, 0.0008022, 197.3881, 162.7059, 14.82974769, 0.14796e-4)},
      {"low orbit, 45 degrees", setOf("LOW45", 2018, 20.5, 45.0, 10.0, 0.002, 30.0, 300.0, 15.1, 0.5e-4)},
      {"sun-synchronous (NOAA-19)",
       setOf("NOAA 19", 2018, 20.5, 99.1407, 15.0, 0.0014, 220.0, 140.0, 14.12366519, 0.8e-4)},
      {"ISS", setOf("ISS", 2018, 20.5, 51.6412, 250.0, 0.0003, 40.0, 100.0, 15.54206424, 0.3e-4)},
      {"Molniya", setOf("MOLNIYA", 2018, 20.5, 63.4, 120.0, 0.72, 270.0, 10.0, 2.0056, 0.1e-3)},
      {"transfer orbit", gtoSet()},
      {"geostationary", setOf("GEO", 2018, 20.5, 0.05, 90.0, 0.0002, 0.0, 200.0, 1.00273, 0.0)},
      {"decaying",
       setOf("FALLING", 2018, 20.5, 96.4736, 157.9986, 0.0303955, 244.0492, 110.6523, 16.46015938, 0.24476e-3)},
  };
}

struct EngineCase {
  std::string engine;
  float minElevation;
  std::int64_t start;
  int days;
  records::GroundStation station;
};

class BothEnginesAgainstScan : public ::testing::TestWithParam<EngineCase> {};

TEST_P(BothEnginesAgainstScan, SamePassesAndCulminationsWithinASecond) {
  const EngineCase ec = GetParam();
  const passes::Span span{ec.start, ec.start + ec.days * 86400};
  int compared = 0;
  for (const OrbitCase& oc : orbitTable()) {
    SCOPED_TRACE(oc.what);
    passes::LookSource s = ec.engine == "sgp4" ? passes::sgp4Source(oc.set, ec.station)
                                               : kepler(elements::toCatalogueRecord(oc.set), ec.station);
    Scanned want = scanEverySecond(s, span, ec.minElevation);
    expectSamePasses(passes::findPasses(s, span, ec.minElevation), want, span, compared);
  }
  EXPECT_GT(compared, 20);
}

INSTANTIATE_TEST_SUITE_P(
    Days, BothEnginesAgainstScan,
    ::testing::Values(EngineCase{"sgp4", 0, utc(2018, 1, 21, 0, 0, 17), 3, sampleStation()},
                      EngineCase{"kepler", 0, utc(2018, 1, 21, 0, 0, 17), 3, sampleStation()},
                      EngineCase{"sgp4", 10, utc(2018, 1, 21, 2, 0, 3), 2, stationAt(-45.87f, 170.50f, 100)},
                      EngineCase{"kepler", 10, utc(2018, 1, 21, 2, 0, 3), 2, stationAt(-45.87f, 170.50f, 100)},
                      EngineCase{"sgp4", -3, utc(2018, 1, 9), 3, stationAt(-45.87f, 170.50f, 100)},
                      EngineCase{"kepler", 0, utc(2018, 1, 9), 3, stationAt(-45.87f, 170.50f, 100)},
                      // A year and a half after the epochs: the perigees and the eccentricities
                      // of the Molniya and the transfer orbit have moved under the Sun and the
                      // Moon, and the low orbits under drag, away from the epoch's elements
                      // that the search plans its steps by.
                      EngineCase{"sgp4", 0, utc(2019, 7, 20, 5, 0, 11), 3, stationAt(64.0f, -20.0f, 100)},
                      EngineCase{"kepler", 0, utc(2019, 7, 20, 5, 0, 11), 3, stationAt(64.0f, -20.0f, 100)}),
    [](const ::testing::TestParamInfo<EngineCase>& i) { return i.param.engine + "_" + std::to_string(i.index); });

TEST(PassFinder, TheTransferOrbitPeaksTwiceAndTheHigherIsTheTca) {
  // Over Dunedin from 2018-01-09 0h for 12 hours: one long pass from
  // 01:29:41 to 11:00:39 that peaks at 44.577 degrees at 01:43:14 and again
  // at 27.985 degrees at 06:59:53 (Skyfield, every second of the 12 hours).
  const passes::Span span{utc(2018, 1, 9), utc(2018, 1, 9, 12)};
  passes::SatellitePasses got =
      passes::findPasses(passes::sgp4Source(gtoSet(), stationAt(-45.87f, 170.50f, 100)), span, 0);
  ASSERT_EQ(got.passes.size(), 1u) << listing(got.passes, span.startUnix);
  const passes::Pass& p = got.passes[0];
  EXPECT_NEAR(static_cast<double>(p.aosUnix), static_cast<double>(utc(2018, 1, 9, 1, 29, 41)), 1);
  EXPECT_NEAR(static_cast<double>(p.losUnix), static_cast<double>(utc(2018, 1, 9, 11, 0, 39)), 1);
  ASSERT_EQ(p.culminations.size(), 2u);
  EXPECT_NEAR(static_cast<double>(p.culminations[0].unix), static_cast<double>(utc(2018, 1, 9, 1, 43, 14)), 1);
  EXPECT_NEAR(p.culminations[0].elevation, 44.577, 0.01);
  // A slow top: the elevation changes by under 1e-6 degree in 3 s there,
  // far less than the two programs' frames differ (UT1 is taken as UTC here).
  EXPECT_NEAR(static_cast<double>(p.culminations[1].unix), static_cast<double>(utc(2018, 1, 9, 6, 59, 53)), 3);
  EXPECT_NEAR(p.culminations[1].elevation, 27.985, 0.01);
  EXPECT_EQ(p.tcaUnix, p.culminations[0].unix);
  EXPECT_EQ(p.maxElevation, p.culminations[0].elevation);
}

TEST(PassFinder, ASetWithoutAPositionIsSaidTheSameWayOnBothEngines) {
  const passes::Span span{utc(2018, 1, 20, 12), utc(2018, 1, 21, 12)};
  // SGP4: the sub-orbital set of the 2006 verification file, its epoch moved
  // to 20 January 2018 12h, is below the Earth's surface after about 50 minutes.
  passes::SatellitePasses falling =
      passes::findPasses(passes::sgp4Source(orbitTable().back().set, sampleStation()), span, -90);
  EXPECT_EQ(falling.error, passes::PositionError::decayed);
  EXPECT_GT(falling.noPositionFromUnix, span.startUnix + 50 * 60);
  EXPECT_LT(falling.noPositionFromUnix, span.startUnix + 60 * 60);
  ASSERT_EQ(falling.passes.size(), 1u);  // up from the start (at -90 degrees) to the decay
  EXPECT_EQ(falling.passes[0].losUnix, falling.noPositionFromUnix - 1);
  EXPECT_FALSE(falling.passes[0].inProgressAtEnd);
  // Kepler: an eccentricity it cannot use gives no position from the start.
  records::ElementRecord open = byName("ISS");
  open.eccentricity = 1.2f;
  passes::SatellitePasses hyperbola = passes::findPasses(kepler(open, sampleStation()), span, 0);
  EXPECT_EQ(hyperbola.error, passes::PositionError::meanEccentricity);
  EXPECT_EQ(hyperbola.noPositionFromUnix, span.startUnix);
  EXPECT_TRUE(hyperbola.passes.empty());
  EXPECT_EQ(passes::describe(passes::PositionError::decayed), "the satellite has decayed (error 6)");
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

// The Kepler engine on the sample's catalogue (the staircase of its 32-bit
// revolution count on much-flown sets).
TEST_P(AgainstScan, SamePassesTimesWithinASecond) {
  const ScanCase sc = GetParam();
  const std::int64_t start = utc(2018, 1, 21) + sc.startOffsetS;
  const passes::Span span{start, start + sc.days * 86400};
  int compared = 0;
  for (const records::ElementRecord& e : manySets()) {
    SCOPED_TRACE(e.name + " raan " + std::to_string(e.raan));
    passes::LookSource s = kepler(e, sampleStation());
    expectSamePasses(passes::findPasses(s, span, sc.minElevation), scanEverySecond(s, span, sc.minElevation), span,
                     compared);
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
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 21, 23, 0, 0)};
  passes::SatellitePasses got = passes::findPasses(kepler(byName("ISS"), sampleStation()), span, 0);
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
    ASSERT_EQ(p.culminations.size(), 1u);
    EXPECT_EQ(p.culminations[0].unix, p.tcaUnix);
    EXPECT_FALSE(p.inProgressAtStart || p.inProgressAtEnd);
  }
}

TEST(PassFinder, PassInProgressAtStartAndEndIsCutAndFlagged) {
  // The first ISS pass runs from 00:42:17 to 00:53:03.
  const passes::Span span{utc(2018, 1, 21, 0, 45), utc(2018, 1, 21, 2, 20)};
  std::vector<passes::Pass> got = passes::findPasses(kepler(byName("ISS"), sampleStation()), span, 0).passes;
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
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 21, 23, 0, 0)};
  passes::LookSource iss = kepler(byName("ISS"), sampleStation());
  std::vector<passes::Pass> got = passes::findPasses(iss, span, 30).passes;
  ASSERT_EQ(got.size(), 4u);  // 65.7, 30.4, 63.2 and 47.1 degrees
  for (const passes::Pass& p : got) {
    EXPECT_GE(p.maxElevation, 30);
    EXPECT_GE(passes::lookAt(iss, static_cast<double>(p.aosUnix)).elevationDeg, 30);
    EXPECT_LT(passes::lookAt(iss, static_cast<double>(p.aosUnix - 1)).elevationDeg, 30);
    EXPECT_LT(passes::lookAt(iss, static_cast<double>(p.losUnix + 1)).elevationDeg, 30);
  }
  EXPECT_EQ(got[1].tcaUnix, utc(2018, 1, 21, 2, 24, 1));
}

TEST(PassFinder, NeverRisingAndNeverSettingAreSaid) {
  const passes::Span span{utc(2018, 1, 21), utc(2018, 1, 23)};
  // Low over the equator: always below the horizon of 48 N.
  records::ElementRecord low = test_support::elementSet("EQUATOR", 18, 20.5, 0.1f, 0, 0.001f, 0, 0, 14.2, 100, 0);
  EXPECT_EQ(passes::findPasses(kepler(low, sampleStation()), span, 0).visibility, passes::Visibility::NeverRises);
  // Geostationary near the station's meridian: always up.
  records::ElementRecord geo = test_support::elementSet("GEO", 18, 20.5, 0.05f, 90, 0.0002f, 0, 200, 1.00273, 1000, 0);
  passes::LookSource g = kepler(geo, sampleStation());
  ASSERT_GT(passes::lookAt(g, static_cast<double>(span.startUnix)).elevationDeg, 10);
  passes::SatellitePasses up = passes::findPasses(g, span, 0);
  EXPECT_EQ(up.visibility, passes::Visibility::NeverSets);
  ASSERT_EQ(up.passes.size(), 1u);
  EXPECT_TRUE(up.passes[0].inProgressAtStart && up.passes[0].inProgressAtEnd);
  // The same, asked for more than it ever reaches: never rises.
  EXPECT_EQ(passes::findPasses(g, span, 80).visibility, passes::Visibility::NeverRises);
}

TEST(PassFinder, CoarseStepFollowsTheOrbitAndTheMinimumElevation) {
  passes::LookSource iss = kepler(byName("ISS"), sampleStation());
  int low = passes::coarseStepSeconds(iss.orbit, 0);
  int high = passes::coarseStepSeconds(iss.orbit, 30);
  EXPECT_GE(low, 5);
  EXPECT_LT(high, low);  // a low pass near 30 degrees curves faster
  records::ElementRecord geo = test_support::elementSet("GEO", 18, 20.5, 0.05f, 90, 0.0002f, 0, 200, 1.00273, 1000, 0);
  EXPECT_GT(passes::coarseStepSeconds(kepler(geo, sampleStation()).orbit, 0), low);
}

TEST(PassFinder, TheRiseTakesLongerFromFurtherBelow) {
  passes::LookSource iss = kepler(byName("ISS"), sampleStation());
  double near = passes::secondsToRise(iss.orbit, -10, -2);
  double far = passes::secondsToRise(iss.orbit, -60, -2);
  EXPECT_GT(near, 0);
  EXPECT_GT(far, near);
  EXPECT_EQ(passes::secondsToRise(iss.orbit, -2, -10), 0);
}

// The central angle from the look angles is the one of the Earth-fixed
// vectors: SGP4's station and satellite positions.
TEST(PassFinder, TheCentralViewIsTheAngleOfTheEarthFixedVectors) {
  const records::GroundStation stations[] = {sampleStation(), stationAt(-45.87f, 170.50f, 100),
                                             stationAt(78.2f, 15.6f, 500)};
  for (const records::GroundStation& station : stations) {
    passes::LookSource s = passes::sgp4Source(orbitTable()[3].set, station);  // the ISS
    const sgp4::Vector& o = s.sgp4->observer.positionKm;
    const double R = std::hypot(o[0], o[1], o[2]);
    for (std::int64_t t = utc(2018, 1, 21); t < utc(2018, 1, 21, 6); t += 131) {
      passes::LookSample x = passes::sampleAt(s, static_cast<double>(t));
      const passes::Vector& p = x.earthFixedKm;
      const double r = std::hypot(p[0], p[1], p[2]);
      const double cosPsi = (o[0] * p[0] + o[1] * p[1] + o[2] * p[2]) / (R * r);
      passes::LookAngles a = passes::lookAt(s, static_cast<double>(t));
      passes::CentralView v = passes::centralViewOf(s.orbit, a);
      EXPECT_NEAR(v.cosPsi, cosPsi, 1e-9) << t;
      EXPECT_NEAR(v.radiusKm, r, 1e-6) << t;
    }
  }
}

// Each orbit of the table on both engines over Dunedin, near the epochs
// and a year and a half on: `check` gets the source, the start and the
// orbit's facts there.
template <typename Check>
void forOrbitsEnginesAndStarts(Check check) {
  const records::GroundStation station = stationAt(-45.87f, 170.50f, 100);
  for (const std::int64_t start : {utc(2018, 1, 21), utc(2019, 7, 20)}) {
    for (const OrbitCase& oc : orbitTable()) {
      for (const std::string engine : {"sgp4", "kepler"}) {
        SCOPED_TRACE(oc.what + " on " + engine + " from " + std::to_string(start));
        const passes::LookSource s = engine == "sgp4" ? passes::sgp4Source(oc.set, station)
                                                      : kepler(elements::toCatalogueRecord(oc.set), station);
        check(s, start, passes::orbitFactsAt(s, static_cast<double>(start)));
      }
    }
  }
}

// The radii the central angle's bounds are planned by hold every radius
// of the day that follows: near the epoch, and a year and a half on, where
// the Molniya's perigee is some 500 km lower than the epoch's elements say.
TEST(PassFinder, TheOrbitFactsOfATimeHoldTheRadiiOfTheDayAfter) {
  int checked = 0;
  forOrbitsEnginesAndStarts([&](const passes::LookSource& s, std::int64_t start, const passes::OrbitFacts& orbit) {
    const passes::ApproachPlan plan = passes::planApproach(orbit, 0.0);
    if (!plan.usable) return;
    passes::LookMemo memo;
    double lowest = 1e9, highest = 0;
    for (std::int64_t t = start; t < start + 86400; t += 30) {
      passes::LookAngles a = passes::lookAt(s, static_cast<double>(t), &memo);
      if (!a.hasPosition) break;
      const double r = passes::centralViewOf(orbit, a).radiusKm;
      lowest = std::min(lowest, r), highest = std::max(highest, r);
    }
    EXPECT_LE(plan.lowKm, lowest);
    EXPECT_GE(plan.highKm, highest);
    ++checked;
  });
  EXPECT_GT(checked, 25);
}

// The time the central angle's bounds give is one in which the satellite
// stays below the elevation, on both engines, from samples far below and
// near the horizon, with the sample before it close or far; near the
// epoch, and a year and a half on, where the Sun, the Moon and drag have
// moved the orbits away from the epoch's elements.
TEST(PassFinder, NoSatelliteRisesSoonerThanTheApproachBoundSays) {
  int bounded = 0;
  forOrbitsEnginesAndStarts([&](const passes::LookSource& s, std::int64_t start, const passes::OrbitFacts& orbit) {
    for (double toDeg : {-0.5, 10.0}) {
      passes::ApproachPlan plan = passes::planApproach(orbit, toDeg);
      if (!plan.usable) continue;
      // One memo to each stream of times that goes forward.
      passes::LookMemo nowMemo, beforeMemo[2], laterMemo;
      for (std::int64_t t = start + 600; t < start + 86400; t += 1193) {
        for (std::int64_t h : {1, 600}) {
          passes::LookAngles now = passes::lookAt(s, static_cast<double>(t), &nowMemo);
          passes::LookAngles before = passes::lookAt(s, static_cast<double>(t - h), &beforeMemo[h == 1]);
          if (!now.hasPosition || !before.hasPosition || now.elevationDeg >= toDeg) continue;
          passes::CentralView was = passes::centralViewOf(orbit, before);
          double seconds =
              passes::secondsToApproach(plan, passes::centralViewOf(orbit, now), &was, static_cast<double>(h));
          if (seconds < 1) continue;
          ++bounded;
          for (std::int64_t k = 1; k <= static_cast<std::int64_t>(seconds); ++k) {
            passes::LookAngles later = passes::lookAt(s, static_cast<double>(t + k), &laterMemo);
            if (later.hasPosition && later.elevationDeg >= toDeg) {
              ADD_FAILURE() << "at " << t - start << " s (" << now.elevationDeg << " deg, the sample " << h
                            << " s before) the bound said " << seconds << " s; up after " << k << " s";
              break;
            }
          }
        }
      }
    }
  });
  EXPECT_GT(bounded, 600);
}

// A profile and the maxima that stand out of it.
TEST(PassFinder, ProminentMaximaOfAProfile) {
  struct Case {
    std::string what;
    std::vector<float> elevations;  // one a second
    std::vector<std::int64_t> want;
  };
  const Case cases[] = {
      {"one peak", {0, 1, 2, 3, 2, 1, 0}, {3}},
      {"two peaks, a deep dip", {0, 5, 1, 4, 0}, {1, 3}},
      {"a dip too shallow", {0, 5, 4.95f, 4.97f, 0}, {1}},
      {"rising at the end: not a culmination", {0, 5, 1, 4.5f}, {1}},
      {"a plateau: its first second", {0, 2, 2, 2, 0}, {1}},
      {"equal peaks: both", {0, 2, 1, 2, 0}, {1, 3}},
      {"falling from the start", {3, 2, 1}, {0}},
  };
  for (const Case& c : cases) {
    std::vector<passes::Culmination> profile;
    for (std::size_t i = 0; i < c.elevations.size(); ++i)
      profile.push_back({static_cast<std::int64_t>(i), c.elevations[i], 0});
    std::vector<std::int64_t> got;
    for (const passes::Culmination& m : passes::prominentMaxima(profile)) got.push_back(m.unix);
    EXPECT_EQ(got, c.want) << c.what;
  }
}

}  // namespace
