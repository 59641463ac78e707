// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit engine and the map projection for any 56-byte element record,
// any 42-byte station record and any instant: no undefined behaviour, no
// NaN or infinity converted to an integer (the sanitizers stop on either),
// every Kepler iteration ends, and every map pixel stays within a million
// of the map. The instant is the day number of the element set's epoch
// plus an offset, or any double, both from the input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "records/element_record.h"
#include "records/station.h"
#include "engine/orbit.h"
#include "basic/year.h"
#include "engine/timebase.h"
#include "tracking/tracking.h"

namespace {

void checkPixel(const tracking::MapPixel& p) {
  constexpr int kFarOff = 1000000;  // pixels
  if (p.x < -kFarOff || p.x > kFarOff || p.y < -kFarOff || p.y > kFarOff) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  records::RecordBytes rec{};
  std::copy_n(data, std::min(size, rec.size()), rec.begin());
  records::StationBytes st{};
  if (size > rec.size()) std::copy_n(data + rec.size(), std::min(size - rec.size(), st.size()), st.begin());
  double offset = 0;  // days after the epoch, or the instant itself
  const std::size_t used = rec.size() + st.size();
  if (size >= used + sizeof offset) std::memcpy(&offset, data + used, sizeof offset);
  const bool absolute = size > used + sizeof offset && (data[used + sizeof offset] & 1) != 0;

  const records::ElementRecord e = records::decodeRecord(rec);
  const records::GroundStation g = records::decodeStation(st);
  const engine::EngineConstants c;
  const engine::ObserverSite o = engine::setUpObserver(c, g);
  checkPixel(tracking::projectToMap(g.latitude, g.westLongitude));

  engine::SiderealTable table;
  engine::checkSiderealYears(table, 90);
  const float G0 = engine::siderealBaseFor(table, e.epochYear, 0);
  const double T = absolute ? offset : e.epochDay + offset;
  const engine::ElementTerms terms = engine::elementTermsOf(c, e);
  const engine::OrbitState s = engine::orbitAt(terms, e, T);
  engine::TrackPoint p = engine::trackPointAt(c, e, s, T, G0, o);
  engine::RangeRateMemory memory;
  engine::addRangeRate(c, p, memory, T, e.beaconFreq);
  engine::addRangeRate(c, p, memory, T + 1.0 / 86400.0, e.beaconFreq);
  checkPixel(tracking::projectToMap(p.latitude, p.longitude));
  // The calendar pieces of the same instant, as the report and the clock use them.
  engine::dateOfDayNumber(static_cast<float>(std::floor(T)), e.epochYear);
  basic::fullYear(e.epochYear);
  // A usable element set gives finite look angles at an instant near its epoch.
  if (records::elementsUsable(e) && std::fabs(offset) < 1000 && !absolute && std::isfinite(o.Xs + o.Ys + o.Zs) &&
      std::fabs(g.latitude) < 90 && std::fabs(e.epochDay) < 1000 &&
      !(std::isfinite(p.azimuth) && std::isfinite(p.elevation) && std::isfinite(p.range)))
    std::abort();
  return 0;
}
