// SPDX-License-Identifier: GPL-3.0-or-later
// The runner: passes handed out in time order as the blocks finish, the
// same for any number of workers, and the same passes as one search of
// the whole span per satellite.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/timebase.h"
#include "passes/parallel.h"
#include "platform/clock.h"
#include "support/elements.h"

namespace {

std::int64_t utc(int y, int mo, int d, int h = 0) {
  platform::CivilTime t;
  t.year = y, t.month = mo, t.day = d, t.hour = h;
  return platform::unixMsFromCivil(t) / 1000;
}

// Low orbits of many nodes and phases, a Molniya, a geostationary one in
// view and a set the engine cannot use.
std::vector<passes::LookSource> sources() {
  records::GroundStation station = test_support::groundStation("DL1XX", "MUNICH", 520, 348.42f, 48.14f);
  engine::SiderealTable table;
  engine::checkSiderealYears(table, 18);
  const float base = engine::siderealBaseFor(table, 18, 0);
  std::vector<passes::LookSource> out;
  for (int k = 0; k < 24; ++k) {
    records::ElementRecord e = test_support::elementSet("LOW" + std::to_string(k), 18, 20.5, 50.0f + 2.0f * k,
                                                        15.0f * k, 0.001f, 0, 37.0f * k, 14.2 + 0.05 * k, 100, 0);
    out.push_back(passes::keplerSource(e, base, station, e.name));
  }
  records::ElementRecord m = test_support::elementSet("MOLNIYA", 18, 20.5, 63.4f, 120, 0.72f, 270, 10, 2.0056, 500, 0);
  out.push_back(passes::keplerSource(m, base, station, m.name));
  records::ElementRecord g = test_support::elementSet("GEO", 18, 20.5, 0.05f, 90, 0.0002f, 0, 200, 1.00273, 1000, 0);
  out.push_back(passes::keplerSource(g, base, station, g.name));
  records::ElementRecord bad = g;
  bad.eccentricity = 1.5f;
  out.push_back(passes::keplerSource(bad, base, station, "BAD"));
  return out;
}

TEST(Runner, PassesComeInTimeOrderTheSameForAnyNumberOfWorkers) {
  const std::vector<passes::LookSource> all = sources();
  const passes::Span span{utc(2018, 1, 21) + 17, utc(2018, 1, 24, 5)};  // many blocks, the last one short
  std::vector<passes::ListedPass> one;
  std::vector<passes::SatelliteSummary> summary =
      passes::findAllPasses(all, span, 0, 1, [&](const passes::ListedPass& lp) {
        one.push_back(lp);
        return true;
      });
  ASSERT_GT(one.size(), 100u);
  for (std::size_t i = 1; i < one.size(); ++i) {
    const passes::ListedPass &a = one[i - 1], &b = one[i];
    EXPECT_TRUE(a.pass.aosUnix < b.pass.aosUnix || (a.pass.aosUnix == b.pass.aosUnix && a.satellite < b.satellite))
        << i;
  }
  // The same passes as one search of the whole span for each satellite.
  for (std::size_t s = 0; s < all.size(); ++s) {
    SCOPED_TRACE(all[s].name);
    passes::SatellitePasses whole = passes::findPasses(all[s], span, 0);
    std::vector<passes::Pass> got;
    for (const passes::ListedPass& lp : one)
      if (lp.satellite == s) got.push_back(lp.pass);
    ASSERT_EQ(got.size(), whole.passes.size());
    EXPECT_EQ(summary[s].passes, got.size());
    EXPECT_EQ(summary[s].visibility, whole.visibility);
    EXPECT_EQ(summary[s].error, whole.error);
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].aosUnix, whole.passes[k].aosUnix);
      EXPECT_EQ(got[k].tcaUnix, whole.passes[k].tcaUnix);
      EXPECT_EQ(got[k].losUnix, whole.passes[k].losUnix);
      EXPECT_EQ(got[k].culminations.size(), whole.passes[k].culminations.size());
    }
  }
  EXPECT_EQ(summary[all.size() - 2].visibility, passes::Visibility::NeverSets);
  EXPECT_EQ(summary.back().error, passes::PositionError::meanEccentricity);

  for (int workers : {2, 5, 64}) {
    std::vector<passes::ListedPass> many;
    std::size_t reports = 0, lastDone = 0, lastTotal = 0;
    passes::findAllPasses(
        all, span, 0, workers,
        [&](const passes::ListedPass& lp) {
          many.push_back(lp);
          return true;
        },
        [&](std::size_t done, std::size_t total) {
          ++reports;
          lastDone = done;
          lastTotal = total;
        });
    EXPECT_GE(reports, 1u);
    EXPECT_EQ(lastDone, lastTotal);
    ASSERT_EQ(many.size(), one.size()) << workers;
    for (std::size_t i = 0; i < one.size(); ++i) {
      EXPECT_EQ(many[i].satellite, one[i].satellite);
      EXPECT_EQ(many[i].pass.aosUnix, one[i].pass.aosUnix);
      EXPECT_EQ(many[i].pass.losUnix, one[i].pass.losUnix);
      EXPECT_EQ(many[i].pass.maxElevation, one[i].pass.maxElevation);
    }
  }
}

// A sink that answers false (its output cannot be written) stops the run
// at once: nothing more is handed out, and the blocks after the one being
// handed out are never searched, which the last progress report tells;
// the passes handed out until then are the first of the full run.
TEST(Runner, ASinkThatAnswersFalseStopsTheSearch) {
  const std::vector<passes::LookSource> all = sources();
  const passes::Span span{utc(2018, 1, 21), utc(2018, 2, 20) - 1};  // 30 days: 240 blocks
  std::vector<passes::ListedPass> full;
  passes::findAllPasses(all, span, 0, 3, [&](const passes::ListedPass& lp) {
    full.push_back(lp);
    return true;
  });
  for (std::size_t stopAt : {std::size_t{1}, std::size_t{40}}) {
    SCOPED_TRACE(stopAt);
    ASSERT_GT(full.size(), stopAt);
    std::vector<passes::ListedPass> handed;
    std::size_t lastDone = 0, lastTotal = 0;
    std::vector<passes::SatelliteSummary> summary = passes::findAllPasses(
        all, span, 0, 3,
        [&](const passes::ListedPass& lp) {
          handed.push_back(lp);
          return handed.size() < stopAt;
        },
        [&](std::size_t done, std::size_t total) {
          lastDone = done;
          lastTotal = total;
        });
    ASSERT_EQ(handed.size(), stopAt);
    for (std::size_t i = 0; i < stopAt; ++i) {
      EXPECT_EQ(handed[i].satellite, full[i].satellite);
      EXPECT_EQ(handed[i].pass.aosUnix, full[i].pass.aosUnix);
    }
    // The block of the last pass handed out was the last one searched.
    const std::size_t block =
        static_cast<std::size_t>((handed.back().pass.aosUnix - span.startUnix) / passes::kBlockSeconds);
    EXPECT_EQ(lastTotal, 240 * all.size());
    EXPECT_EQ(lastDone, (block + 1) * all.size());
    std::size_t counted = 0;
    for (const passes::SatelliteSummary& s : summary) counted += s.passes;
    EXPECT_EQ(counted, stopAt);
  }
}

TEST(Runner, NoSourcesAndAnEmptySpanGiveNothing) {
  std::size_t handed = 0;
  EXPECT_TRUE(passes::findAllPasses({}, {0, 86400}, 0, 4, [&](const passes::ListedPass&) {
                ++handed;
                return true;
              }).empty());
  std::vector<passes::LookSource> all = sources();
  std::vector<passes::SatelliteSummary> s = passes::findAllPasses(all, {100, 99}, 0, 4, [&](const passes::ListedPass&) {
    ++handed;
    return true;
  });
  EXPECT_EQ(s.size(), all.size());
  EXPECT_EQ(handed, 0u);
}

}  // namespace
