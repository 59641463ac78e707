/*
 * Turns the chosen element sets into SkySatellite values whose three functions hide which engine
 * answers them. skySatellitesOf is the way in: it hands an SGP4 run to sgp4Satellites and builds
 * the Kepler satellites itself. Either way a satellite's engine state sits in one shared struct
 * that its lambdas capture, so it lives as long as any copy of them. Sets that cannot be used are
 * left out, and a run left with none ends in CommandFailure.
 */
#include "cli/look_source.h"

#include <memory>
#include <sstream>

#include "cli/command.h"
#include "cli/sources.h"
#include "elements/readers.h"
#include "engine/orbit.h"
#include "platform/clock.h"
#include "sgp4/pass_search.h"

namespace cli {

namespace {

// The speed of light of the SGP4 Doppler correction, km/s (exact, by the metre's definition).
constexpr double kSpeedOfLightKmS = 299792.458;

struct KeplerSky {
  engine::EngineConstants c;
  engine::ObserverSite observer;
  passes::SatelliteOrbit orbit;
};

// One memo serves both lookAt and steer, and copies of a SkySatellite share it through the
// pointer, so those calls are not independent of each other.
struct Sgp4Sky {
  elements::ElementSet set;
  sgp4::Satellite satellite;
  sgp4::Observer observer;
  sgp4::ResonanceMemo memo;
};

SkySatellite keplerSatellite(const Satellite& s, const std::shared_ptr<KeplerSky>& k) {
  SkySatellite out;
  out.name = s.name;
  out.catalogueNumber = s.catalogueNumber;
  out.beaconMHz = s.elements.beaconFreq;
  out.catalogue = s.elements;
  out.lightKmS = k->c.speedOfLightKmS;
  out.lookAt = [k](double t) -> std::optional<Look> {
    const engine::TrackPoint p = passes::lookAt(k->c, k->orbit, k->observer, t);
    // The position is taken at t itself but the range rate at the whole second: for t = 100.7 the
    // rate is that of second 100.
    const double rate = tracking::fittedRangeRate(k->c, k->orbit, k->observer, static_cast<std::int64_t>(t));
    return Look{p.azimuth, p.elevation, p.range, rate};
  };
  // The stream is left unnamed because findPasses takes none; the parameter is there to fit the
  // signature both engines share.
  out.passesIn = [k](const passes::Span& span, float minElevation, std::ostream&) {
    return passes::findPasses(k->c, k->orbit, k->observer, span, minElevation);
  };
  out.steer = [k](tracking::RigControl& rig, std::int64_t t) {
    return tracking::steerAt(rig, k->c, k->orbit, k->observer, t);
  };
  return out;
}

SkySatellite sgp4Satellite(const std::shared_ptr<Sgp4Sky>& g) {
  SkySatellite out;
  out.name = g->set.name;
  out.catalogueNumber = g->set.catalogueNumber;
  out.catalogue = elements::toCatalogueRecord(g->set);
  // Read from the converted record, so `catalogue` has to be filled first.
  out.beaconMHz = out.catalogue.beaconFreq;
  out.lightKmS = kSpeedOfLightKmS;
  out.lookAt = [g](double t) -> std::optional<Look> {
    const sgp4::Sighting s = sgp4::sightingAtUnix(g->satellite, g->observer, t, &g->memo);
    if (s.state.error != sgp4::Error::none) return std::nullopt;
    return Look{s.look.azimuthDeg, s.look.elevationDeg, s.look.rangeKm, s.look.rangeRateKmPerS};
  };
  out.passesIn = [g](const passes::Span& span, float minElevation, std::ostream& err) {
    return sgp4PassesOf(g->set, g->observer, span, minElevation, err);
  };
  out.steer = [g](tracking::RigControl& rig, std::int64_t t) {
    const sgp4::Sighting s = sgp4::sightingAtUnix(g->satellite, g->observer, static_cast<double>(t), &g->memo);
    engine::TrackPoint point;
    // steerWith takes the Kepler engine's TrackPoint, so the angles and range are narrowed to
    // float; the range rate goes beside it as a double.
    point.azimuth = static_cast<float>(s.look.azimuthDeg);
    point.elevation = static_cast<float>(s.look.elevationDeg);
    point.range = static_cast<float>(s.look.rangeKm);
    const float minElevation = static_cast<float>(rig.settings.minElevationDeg);
    // Gives the first listed pass that rises strictly after `now`; one already up when the search
    // starts is passed over. It captures locals by reference, so it must not be kept beyond this
    // call.
    const auto nextPass = [&](std::int64_t now) -> std::optional<passes::Pass> {
      std::ostringstream quiet;  // a decay is said by the pass list already
      for (const passes::Pass& p :
           sgp4PassesOf(g->set, g->observer, {now, now + tracking::kNextAosSearchS}, minElevation, quiet).passes)
        if (p.aosUnix > now && !p.inProgressAtStart) return p;
      return std::nullopt;
    };
    return tracking::steerWith(rig, t, point, s.look.rangeRateKmPerS, kSpeedOfLightKmS, nextPass);
  };
  return out;
}

std::vector<SkySatellite> sgp4Satellites(const SkySources& s, const records::GroundStation& station,
                                         std::ostream& err) {
  std::vector<SkySatellite> out;
  for (const elements::ElementSet& set : fullSetsFrom(s.elements, s.sats, err)) {
    auto g = std::make_shared<Sgp4Sky>();
    g->set = set;
    g->satellite = sgp4::initialise(set);
    g->observer = sgp4ObserverOf(station);
    // One refused set costs only itself: it is named on `err` and the loop goes on with the rest.
    if (g->satellite.error != sgp4::Error::none) {
      err << set.name << ": SGP4 refuses the element set: " << describe(g->satellite.error) << "\n";
      continue;
    }
    out.push_back(sgp4Satellite(g));
  }
  if (out.empty()) throw CommandFailure("no element set SGP4 can use");
  return out;
}

}  // namespace

std::vector<SkySatellite> skySatellitesOf(platform::Pc& pc, const SkySources& s, const records::GroundStation& station,
                                          std::int64_t startUnix, std::ostream& err) {
  if (s.engine == Engine::Sgp4) return sgp4Satellites(s, station, err);
  // The whole run is placed by the year it starts in; the sidereal table and the check of each
  // set's age both use it.
  const int year = platform::civilFromUnixMs(startUnix * 1000).year;
  const engine::SiderealTable table = siderealTableFor(year);
  std::vector<SkySatellite> out;
  for (const Satellite& sat : selectByName(satellitesFrom(pc, s.elements, err), s.sats)) {
    if (!onSpanScale(sat, year, err)) continue;
    auto k = std::make_shared<KeplerSky>();
    k->observer = engine::setUpObserver(k->c, station);
    k->orbit = passes::orbitOf(k->c, sat.elements, engine::siderealBaseFor(table, sat.elements.epochYear, 0));
    out.push_back(keplerSatellite(sat, k));
  }
  if (out.empty()) throw CommandFailure("no element set is from " + std::to_string(year) + " or the year before");
  return out;
}

}  // namespace cli
