// SPDX-License-Identifier: GPL-3.0-or-later
// The one source of look angles: a satellite on one of the two engines,
// seen from one station, as a function of time. The pass finder, the
// parallel runner and the command-line modes take only this record; the
// engine is chosen once, by the constructor that makes it.
//
// - keplerSource: the interactive program's engine (Kepler ellipse with J2
//   drift, 32-bit numbers) on the 56-byte catalogue record, on the day-number
//   scale of the set's epoch year, with the numbers the prediction dialogue
//   gives (LookSample::point);
// - sgp4Source: SGP4/SDP4 on the full element set (double precision, WGS-72
//   inside the theory, the station on WGS-84).
//
// Times are Unix seconds (UTC, a fraction allowed). The record holds only
// values fixed at construction and shares its engine terms, so a copy is
// cheap and one record may be read by many threads at once; what changes
// from call to call (SGP4's resonance integrator) is the caller's
// LookMemo.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "records/element_record.h"
#include "records/station.h"
#include "elements/element_set.h"
#include "engine/orbit.h"
#include "sgp4/look_angles.h"

namespace passes {

// Why an instant has no position: the codes of the 2006 SGP4 paper, which
// both engines give; the Kepler engine gives `meanEccentricity` or
// `meanMotion` for a set it cannot use (eccentricity outside 0 <= e < 1,
// mean motion not above 0), at every instant.
using PositionError = sgp4::Error;

// "the satellite has decayed (error 6)" and so on.
std::string describe(PositionError error);

using Vector = std::array<double, 3>;

// One satellite ready for the Kepler engine, on the day-number scale of its
// epoch year (1.0 = 0h UTC on 1 January of that year, counting on past its
// end).
struct SatelliteOrbit {
  records::ElementRecord elements;
  engine::ElementTerms terms;
  float siderealBase = 0;            // G0 of the epoch year, fraction of a revolution
  std::int64_t scaleOriginUnix = 0;  // Unix seconds of day number 0.0 of the epoch year
};

// Unix seconds of 0h UTC on 1 January of a four-digit year (proleptic Gregorian).
std::int64_t unixOfYearStart(int fourDigitYear);
// The satellite on its epoch scale with the base of its epoch year from the table.
SatelliteOrbit orbitOf(const engine::EngineConstants& c, const records::ElementRecord& e, float siderealBase);
// The engine's day number of a Unix time on the satellite's scale.
double dayNumberAt(const SatelliteOrbit& s, double unixSeconds);
// orbitAt then trackPointAt at a Unix time (whole or not).
engine::TrackPoint lookAt(const engine::EngineConstants& c, const SatelliteOrbit& s, const engine::ObserverSite& o,
                          double unixSeconds);

// The satellite on the Kepler engine with the engine's constants and the
// prepared station.
struct KeplerModel {
  engine::EngineConstants c;
  SatelliteOrbit orbit;
  engine::ObserverSite observer;
};

// The satellite on SGP4 and the station prepared for it.
struct Sgp4Model {
  sgp4::Satellite satellite;
  sgp4::Observer observer;
};

// What a search needs to plan its steps, in the engine's own model.
struct OrbitFacts {
  double meanMotionRevPerDay = 0;
  double eccentricity = 0;
  double perigeeRadiusKm = 0;  // from the Earth's centre
  double apogeeRadiusKm = 0;
  double earthRadiusKm = 0;    // the engine's equatorial radius
  double gmKm3PerS2 = 0;       // the engine's gravitational parameter
  double stationRadiusKm = 0;  // the station's distance from the Earth's centre in the engine's model
  // The station's geodetic latitude less its geocentric one, radians: the
  // angle by which the zenith of its elevations leans from its direction
  // from the Earth's centre.
  double stationZenithTiltRad = 0;
};

struct LookSource {
  std::string name;          // as the catalogue or the element file gives it
  long catalogueNumber = 0;  // NORAD number; 0 when the catalogue record is all there is
  OrbitFacts orbit;
  double speedOfLightKmS = 0;                   // the engine's, for Doppler shifts
  std::string engineLabel;                      // "SGP4" or "the Kepler engine", for messages
  int angleDecimals = 1;                        // decimals its angles carry for people: 1 on 32-bit numbers, 2 on SGP4
  double beaconMHz = 0;                         // the catalogue record\'s beacon frequency; 0 when none
  PositionError refused = PositionError::none;  // the set cannot be used at all: no instant has a position
  // Unix seconds of day number 0.0 of the set's epoch year (the Kepler
  // engine's scale; on SGP4 the same calendar scale of its set's year).
  std::int64_t scaleOriginUnix = 0;
  // Exactly one of the two is set.
  std::shared_ptr<const KeplerModel> kepler;
  std::shared_ptr<const Sgp4Model> sgp4;
};

// The caller's memory from one sample to the next (SGP4's resonance
// integrator goes on from its last step instead of from the epoch; the
// numbers are the same either way). One memo belongs to one source.
struct LookMemo {
  sgp4::ResonanceMemo resonance;
};

// What a search looks at: the direction and the distance.
struct LookAngles {
  bool hasPosition = false;
  PositionError error = PositionError::none;  // why not, when hasPosition is false
  double azimuthDeg = 0;                      // clockwise from north, 0 <= az < 360
  double elevationDeg = 0;                    // above the station's horizon
  double rangeKm = 0;
};

// Everything about one instant.
struct LookSample {
  bool hasPosition = false;
  PositionError error = PositionError::none;
  double azimuthDeg = 0, elevationDeg = 0, rangeKm = 0;
  // Positive while the range grows. SGP4: from the Earth-relative velocity.
  // Kepler: the slope of a Hann-weighted cubic over the engine's ranges
  // from t - 30 s to t + 30 s (its 32-bit numbers move in small steps).
  double rangeRateKmPerS = 0;
  Vector earthFixedKm{};  // the engine's Earth-fixed frame (x to longitude 0, z to the north pole)
  // The sub-satellite point: SGP4 geodetic on WGS-84; Kepler the engine's
  // geocentric latitude on its own sphere-and-flattening model.
  double latitudeDeg = 0;
  double eastLongitudeDeg = 0;  // -180 < lon <= 180
  double heightKm = 0;
  // The engine's numbers: on Kepler exactly those of the prediction dialogue
  // (32-bit; rangeRate and doppler left 0, the report's own step gives
  // them); on SGP4 the values above rounded to 32 bits (west longitude,
  // orbit number and phase 0).
  engine::TrackPoint point;
};

// The Kepler engine on a catalogue record, with the sidereal base G0 of its
// epoch year (engine::siderealBaseFor).
LookSource keplerSource(const records::ElementRecord& e, float siderealBase, const records::GroundStation& station,
                        const std::string& name, long catalogueNumber = 0);
// The same from the engine's prepared parts (the tracking loop's).
LookSource keplerSource(const engine::EngineConstants& c, const SatelliteOrbit& orbit,
                        const engine::ObserverSite& observer, const std::string& name);
// SGP4 on a full element set; a set SGP4 refuses gives a source whose
// `refused` says why.
LookSource sgp4Source(const elements::ElementSet& set, const records::GroundStation& station);

// What a search that begins at `unixSeconds` plans its steps by. The
// Kepler engine's orbit never changes: its facts as they stand. An SGP4
// set's perigee, apogee, eccentricity and mean motion move away from the
// epoch's mean elements under the Sun, the Moon and drag (a Molniya
// perigee by some 500 km in a year and a half), so more than a day from
// the epoch they are those of the osculating orbit there; the margins of
// the search's bounds cover its short-period terms, as they cover them
// about the mean elements near the epoch. A time without a position keeps
// the epoch's.
OrbitFacts orbitFactsAt(const LookSource& s, double unixSeconds);

// The look angles at an instant (for the search: no range rate, no
// sub-satellite point).
LookAngles lookAt(const LookSource& s, double unixSeconds, LookMemo* memo = nullptr);
// Everything at an instant.
LookSample sampleAt(const LookSource& s, double unixSeconds, LookMemo* memo = nullptr);

// Day numbers on the source's scale (1.0 = 0h UTC on 1 January of the
// set's epoch year, counting on past its end) and back.
double dayNumberAt(const LookSource& s, double unixSeconds);
double unixAtDayNumber(const LookSource& s, double dayNumber);
// Everything at a day number of the source's scale. On the Kepler engine
// `point` is the engine's at that very T, as the prediction report steps
// its day numbers: a T taken through Unix seconds comes back a few of its
// last bits off (a Unix second near 2020 carries 2^-22 s, the day number
// 2^-45 day), which moves a 32-bit result now and then. Its range rate is
// left 0 on the Kepler engine: the report's own step gives it
// (addStepRangeRate), and the fit of sampleAt would cost 61 evaluations.
LookSample sampleAtDay(const LookSource& s, double dayNumber, LookMemo* memo = nullptr);

// The prediction report's range rate and Doppler shift of one step of a
// run, from the step before it: engine::addRangeRate on the 32-bit range of
// `p` at `dayNumber`, with the engine's speed of light and a beacon of
// `beaconMHz` (the memory then holds this step). A fresh memory is the
// first request of a program run.
void addStepRangeRate(const LookSource& s, engine::TrackPoint& p, engine::RangeRateMemory& m, double dayNumber,
                      float beaconMHz);

// The Kepler engine's range rate at an instant, km/s, positive while the
// range grows: the slope at the centre of a weighted least-squares cubic
// through its ranges from t - 30 s to t + 30 s (weights cos^2(pi k / 62), a
// Hann window, k the offset in seconds), as LookSample gives it.
double keplerRangeRate(const KeplerModel& m, double unixSeconds);

// The longest time, seconds, for which the engine's position may stand
// still at instants up to `untilUnix` and then jump: on the Kepler engine
// the last bit of its 32-bit mean anomaly or sidereal angle (its revolution
// count and sidereal sum are 64-bit, so a few milliseconds for any real
// orbit); 0 on SGP4.
double standStillSeconds(const LookSource& s, std::int64_t untilUnix);

}  // namespace passes
