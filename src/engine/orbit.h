// The orbit engine: a Keplerian ellipse with the secular drift of node and
// perigee, seen from an observer on an oblate Earth. Every quantity except
// day numbers, epoch day, mean motion and station height is 32-bit.
#pragma once
#include "data/element_record.h"
#include "data/station.h"

namespace engine {

struct EngineConstants {
  float pi = 3.1415927f;
  float earthRadiusKm = 6378.16f;
  float inverseFlattening = 298.16f;
  float orbitConstant = 7.536979e13f;  // a = (K / n^2)^(1/3), a in km, n in rev/day
  float secularExponent = 3.5f;
  float siderealRate = 1.0027379f;     // sidereal revolutions per solar day
  float speedOfLightKmS = 299792.5f;
  float secularRateDegPerDay = 9.95f;
  float keplerTolerance = 1e-6f;       // radians
};

struct ObserverSite {
  float sinLat = 0, cosLat = 0;    // geodetic latitude
  float sinLonE = 0, cosLonE = 0;  // east longitude = -west longitude
  float Xs = 0, Ys = 0, Zs = 0;    // Earth-fixed station vector, km
};

struct OrbitState {
  float a = 0;  // semi-major axis, km
  float oneMinusE2 = 0, rootOneMinusE2 = 0;
  float rateFactor = 0;  // degrees per day
  float sinI = 0, cosI = 0;
  float raan = 0;        // degrees, not reduced
  float argPerigee = 0;  // degrees, not reduced
  float Px = 0, Py = 0, Pz = 0, Qx = 0, Qy = 0, Qz = 0;
  float revolutionCount = 0;
  float orbitNumber = 0;
  float phase = 0;        // 0-255
  float meanAnomaly = 0;  // radians, 0 <= M < 2 pi
};

struct TrackPoint {
  float azimuth = 0;    // degrees from north, 0 <= az < 360
  float elevation = 0;  // degrees
  float range = 0;      // km
  float radius = 0;     // km
  float height = 0;     // km
  float latitude = 0;   // degrees, geocentric, north positive
  float longitude = 0;  // degrees west, 0 < W <= 360
  float orbitNumber = 0, phase = 0;
  float rangeRate = 0;  // km/s (prediction only)
  float doppler = 0;    // Hz (prediction only)
};

struct RangeRateMemory {
  double instant = 0;  // day number
  float range = 0;     // km
};

ObserverSite setUpObserver(const EngineConstants& c, const data::GroundStation& station);
OrbitState orbitAt(const EngineConstants& c, const data::ElementRecord& e, double T);
// Second stage; G0 is the sidereal base of the element set's epoch year.
TrackPoint trackPointAt(const EngineConstants& c, const data::ElementRecord& e,
                        const OrbitState& s, double T, float G0, const ObserverSite& o);
float rangeRateStep(RangeRateMemory& m, double T, float range);  // km/s, -9E9 at the same instant
float dopplerShift(const EngineConstants& c, float beaconMHz, float rangeRate);  // Hz

}  // namespace engine
