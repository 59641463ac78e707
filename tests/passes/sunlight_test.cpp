// SPDX-License-Identifier: GPL-3.0-or-later
// The sunlight of the passes: the runner's against the reference scan of
// tests/fixtures/sun (astropy's Sun) for the ISS over Munich, the same for
// any number of workers and as sunlightOf gives it, and the Kepler
// engine's Earth-fixed position in the frame of SGP4's.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "elements/readers.h"
#include "engine/timebase.h"
#include "passes/parallel.h"
#include "passes/sunlight.h"
#include "support/elements.h"

namespace {

// Munich, as tools/sun/reference_sun.py has it: 48.15 N, 11.58 E, 520 m.
records::GroundStation munich() { return test_support::groundStation("DL1XX", "MUNICH", 520, 348.42f, 48.15f); }

elements::ElementSet issOfTheSample() {
  elements::ReadResult r = elements::readElementFile(std::string(SOURCE_DIR) + "/sample/NASADATA.ORB");
  for (const elements::ElementSet& s : r.sets)
    if (s.name == "ISS (ZARYA)") return s;
  ADD_FAILURE() << "no ISS in the sample bulletin";
  return {};
}

passes::LookSource keplerIss() {
  engine::SiderealTable table;
  engine::checkSiderealYears(table, 18);
  return passes::keplerSource(elements::toCatalogueRecord(issOfTheSample()), engine::siderealBaseFor(table, 18, 0),
                              munich(), "ISS");
}

std::string wordOf(const sun::PassSunlight& s) {
  if (s.shadow.empty()) return "sunlit";
  if (s.shadow.size() == 1 && !s.shadow[0].enterUnix && !s.shadow[0].leaveUnix) return "shadow";
  return "partly";
}

TEST(Sunlight, TheRunnersPassesAgainstTheReferenceScan) {
  // The passes of tests/fixtures/sun/reference.txt: AOS (Skyfield's, to a
  // fraction of a second), the kind of sunlight and whether visible.
  struct Want {
    double aos;
    const char* word;
    bool visible;
  };
  const Want want[] = {
      {1517184613.22, "shadow", false}, {1517239056.20, "sunlit", false}, {1517244681.59, "partly", true},
      {1517250452.21, "partly", true},  {1517256261.61, "partly", true},  {1517262058.35, "shadow", false},
      {1517267857.49, "shadow", false}, {1517322474.25, "sunlit", false}, {1517327967.51, "partly", false},
      {1517333709.87, "partly", true},  {1517339515.49, "partly", true},  {1517345317.65, "shadow", false},
      {1517351110.28, "shadow", false},
  };
  const std::vector<passes::LookSource> sources = {passes::sgp4Source(issOfTheSample(), munich())};
  const passes::Span span{1517184000, 1517184000 + 2 * 86400};
  const passes::SunlightContext sun = passes::sunlightContext(munich(), span.startUnix, span.endUnix);
  std::vector<passes::ListedPass> got;
  passes::findAllPasses(
      sources, span, 0, 1,
      [&](const passes::ListedPass& lp) {
        got.push_back(lp);
        return true;
      },
      {}, &sun);
  ASSERT_EQ(got.size(), std::size(want));
  for (std::size_t k = 0; k < got.size(); ++k) {
    const passes::Pass& p = got[k].pass;
    SCOPED_TRACE(p.aosUnix);
    EXPECT_NEAR(static_cast<double>(p.aosUnix), want[k].aos, 1.5);
    ASSERT_TRUE(p.sunlight.has_value());
    EXPECT_EQ(wordOf(*p.sunlight), want[k].word);
    EXPECT_EQ(p.sunlight->visible, want[k].visible);
  }
}

TEST(Sunlight, TheSameForAnyNumberOfWorkersAndAsSunlightOfGivesIt) {
  passes::LookSource kepler = keplerIss();
  passes::LookSource sgp4 = passes::sgp4Source(issOfTheSample(), munich());
  const std::vector<passes::LookSource> sources = {kepler, sgp4, kepler, sgp4};
  const passes::Span span{1516492800, 1516492800 + 3 * 86400};  // 21 to 24 January 2018
  const passes::SunlightContext sun = passes::sunlightContext(munich(), span.startUnix, span.endUnix);
  auto run = [&](int workers, const passes::SunlightContext* with) {
    std::vector<passes::ListedPass> out;
    passes::findAllPasses(
        sources, span, 0, workers,
        [&](const passes::ListedPass& lp) {
          out.push_back(lp);
          return true;
        },
        {}, with);
    return out;
  };
  std::vector<passes::ListedPass> one = run(1, &sun), three = run(3, &sun), none = run(2, nullptr);
  ASSERT_GT(one.size(), 40u);
  ASSERT_EQ(three.size(), one.size());
  ASSERT_EQ(none.size(), one.size());
  int partly = 0;
  for (std::size_t k = 0; k < one.size(); ++k) {
    const passes::Pass& p = one[k].pass;
    ASSERT_TRUE(p.sunlight.has_value());
    EXPECT_FALSE(none[k].pass.sunlight.has_value());
    sun::PassSunlight direct = passes::sunlightOf(sources[one[k].satellite], p, sun);
    for (const sun::PassSunlight* s : {&*three[k].pass.sunlight, &direct}) {
      EXPECT_EQ(s->sunlitAtAos, p.sunlight->sunlitAtAos);
      EXPECT_EQ(s->sunlitAtTca, p.sunlight->sunlitAtTca);
      EXPECT_EQ(s->sunlitAtLos, p.sunlight->sunlitAtLos);
      EXPECT_EQ(s->visible, p.sunlight->visible);
      ASSERT_EQ(s->shadow.size(), p.sunlight->shadow.size());
      for (std::size_t j = 0; j < s->shadow.size(); ++j) {
        EXPECT_EQ(s->shadow[j].enterUnix, p.sunlight->shadow[j].enterUnix);
        EXPECT_EQ(s->shadow[j].leaveUnix, p.sunlight->shadow[j].leaveUnix);
      }
    }
    partly += wordOf(*p.sunlight) == "partly";
  }
  EXPECT_GT(partly, 0);
}

TEST(Sunlight, TheKeplerEnginesPositionIsInTheFrameOfSgp4s) {
  // Near the set's epoch (20 January 2018 21:33 UTC) the two engines put
  // the ISS within some tens of km of each other; a wrong sign of the
  // longitude or a latitude taken for a colatitude would put it thousands
  // of km away.
  passes::LookSource kepler = keplerIss();
  passes::LookSource sgp4 = passes::sgp4Source(issOfTheSample(), munich());
  double worst = 0;
  for (double t = 1516484000; t < 1516484000 + 6 * 3600; t += 600) {
    std::optional<sun::Vector> a = passes::earthFixedAt(kepler, t), b = passes::earthFixedAt(sgp4, t);
    ASSERT_TRUE(a && b);
    worst = std::max(worst, std::hypot((*a)[0] - (*b)[0], (*a)[1] - (*b)[1], (*a)[2] - (*b)[2]));
  }
  EXPECT_LT(worst, 30.0);
  std::printf("the Kepler engine's ISS within %.1f km of SGP4's over 6 hours from the epoch\n", worst);
  // A set the engine refuses has no position.
  records::ElementRecord bad = elements::toCatalogueRecord(issOfTheSample());
  bad.eccentricity = 1.5f;
  EXPECT_FALSE(passes::earthFixedAt(passes::keplerSource(bad, 0, munich(), "BAD"), 1516484000).has_value());
}

}  // namespace
