// SPDX-License-Identifier: GPL-3.0-or-later
// The orbit engine: a Keplerian ellipse with the secular drift of node and
// perigee caused by the Earth's oblateness, seen from an observer on an
// oblate Earth. No drag, no change of mean motion, no light time.
//
// Widths: day numbers, the epoch day, the mean motion and the station
// height are 64-bit, and so are the three quantities that grow with time:
// the time since the epoch, the revolution count (with its epoch value)
// and the sum of sidereal revolutions; every other quantity is 32-bit. Each formula is
// evaluated in 64 bits from its (widened) operands and its result is then
// rounded to 32 bits when stored, so the results are reproducible to the
// bit on any IEEE machine whose compiler keeps those roundings (build
// without fused multiply-add and without fast-math).
//
// Frames: the inertial frame has x toward the equinox and z toward the
// north pole; the Earth-fixed frame has x toward longitude 0. Angles are
// degrees in records and results, radians only inside sines, cosines and
// arctangents. Longitudes are west longitudes.
#pragma once
#include "records/element_record.h"
#include "records/station.h"

namespace engine {

struct EngineConstants {
  float pi = 3.1415927f;               // 2 pi and the degree factor pi/180 derive from it
  float earthRadiusKm = 6378.16f;      // equatorial radius R, km
  float inverseFlattening = 298.16f;   // 1/f, pure number
  float orbitConstant = 7.536979e13f;  // K in a = (K / n^2)^(1/3), a in km, n in rev/day
  float secularExponent = 3.5f;        // power of R/a in the secular rate factor
  float siderealRate = 1.0027379f;     // sidereal revolutions per solar day
  float speedOfLightKmS = 299792.5f;   // km/s
  float secularRateDegPerDay = 9.95f;  // degrees per day, node and perigee drift
  float keplerTolerance = 1e-6f;       // radians, end of the Kepler iteration
};

// Most Newton steps taken on Kepler's equation. Any 0 <= e < 1 converges in
// a handful; the limit only keeps a damaged element set (e >= 1, NaN) from
// hanging the program, which then gets meaningless numbers.
constexpr int kMaxKeplerSteps = 50;

// Marker of rangeRateStep for two computations at the same instant, km/s.
constexpr float kSameInstantRangeRate = -9e9f;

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
  float raan = 0;                                        // degrees, not reduced
  float argPerigee = 0;                                  // degrees, not reduced
  float Px = 0, Py = 0, Pz = 0, Qx = 0, Qy = 0, Qz = 0;  // P toward perigee, Q 90 degrees ahead
  double revolutionCount = 0;                            // revolutions since orbit 0, with fraction
  float orbitNumber = 0;
  float phase = 0;        // 0-255, 256ths of a revolution since perigee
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

// The terms of orbitAt that depend only on the element set. Computing them
// once per element set gives bit for bit the same OrbitState as orbitAt.
struct ElementTerms {
  float degree = 0;  // pi/180, radians per degree
  float twoPi = 0;   // radians
  float a = 0;       // km
  float oneMinusE2 = 0, rootOneMinusE2 = 0;
  float rateFactor = 0;  // degrees per day
  float sinI = 0, cosI = 0;
  double epochRevolutions = 0;  // N0 + M0/360
  double perigeeFactor = 0;     // 2.5 cos^2 i - 0.5, kept at 64 bits as inside its formula
};

// setUpObserver: the station's observer constants.
// Given: station latitude (degrees geodetic, north positive), west longitude
// (degrees, 0-360) and height (metres above sea level).
// Returns: sines and cosines of the latitude and of the east longitude, and
// the Earth-fixed station vector (km).
// Notes: station radius rho = (1 - f/2 + cos(2 phi) f/2) R + h/1000 (the
// first-order radius of an ellipsoid of flattening f), geocentric latitude
// phi_c = atan((1-f)^2 tan phi) (the relation between geodetic and
// geocentric latitude on the ellipsoid's surface). At and
// beyond a pole (cos phi <= 0 once rounded) the two-argument arctangent is
// used, which gives the pole itself; elsewhere the quotient form.
ObserverSite setUpObserver(const EngineConstants& c, const records::GroundStation& station);

// elementTermsOf: the element-set terms of orbitAt (semi-major axis from
// Kepler's third law, a = (K/n^2)^(1/3) km for n in rev/day; secular rate
// factor k = 9.95 (R/a)^3.5 / (1-e^2)^2 degrees per day, the first-order
// secular J2 rates of node and perigee, node -k cos i, perigee
// k (2.5 cos^2 i - 0.5), 9.95 deg/day = (3/2) J2 n_R in degrees per day).
ElementTerms elementTermsOf(const EngineConstants& c, const records::ElementRecord& e);

// orbitAt: first stage, the orbit at day number T.
// Given: the element set and T on its epoch scale (1.0 = 0h UTC on
// 1 January of the epoch year, counting on past the year's end).
// Returns: the OrbitState: node Omega = Omega0 - dt k cos i and perigee
// omega = omega0 + dt k (2.5 cos^2 i - 0.5) (degrees, not reduced), the
// perifocal unit vectors P and Q, the revolution count n dt + N0 + M0/360,
// its floor (orbit number), phase floor(256 frac) and mean anomaly
// 2 pi frac (radians); dt = T - t0 in days.
OrbitState orbitAt(const EngineConstants& c, const records::ElementRecord& e, double T);
// The same with the element-set terms computed beforehand; identical results.
OrbitState orbitAt(const ElementTerms& t, const records::ElementRecord& e, double T);

// trackPointAt: second stage, the look angles at the same T.
// Given: the element set, its OrbitState at T, T, the sidereal base G0 of the
// epoch year (fraction of a revolution at T = 0) and the observer.
// Returns: azimuth and elevation (degrees), range, radius and height (km),
// geocentric latitude and west longitude of the sub-satellite point
// (degrees), orbit number and phase. rangeRate and doppler are left 0 (see
// addRangeRate).
// Notes: Kepler's equation by Newton's method from E = M + e sin M +
// e^2 sin(2M)/2 (the series of E in powers of e to second order), at most
// kMaxKeplerSteps steps; Greenwich sidereal angle 2 pi frac(1.0027379 T + G0);
// topocentric horizon components up, north, east. A satellite at the zenith
// and a sub-satellite point at a pole give +-90 degrees.
TrackPoint trackPointAt(const EngineConstants& c, const records::ElementRecord& e, const OrbitState& s, double T,
                        float G0, const ObserverSite& o);
// The same without the sub-satellite point (latitude and longitude left 0,
// two arctangents fewer), for a search that needs only the look angles; the
// other fields are those of trackPointAt, bit for bit.
TrackPoint lookAnglesAt(const EngineConstants& c, const records::ElementRecord& e, const OrbitState& s, double T,
                        float G0, const ObserverSite& o);

// siderealAngle: Greenwich sidereal angle in radians, 0 to 2 pi, at day
// number T: 2 pi frac(g) with g = 1.0027379 T + G0 revolutions in 64 bits
// (in 32 bits the step would be 2^-15 revolution, 2.6 s, from T = 256 on).
float siderealAngle(const EngineConstants& c, double T, float G0);

// rangeRateStep: range rate from the previous computation, km/s, positive
// while the range grows: (remembered range - range) / ((remembered T - T)
// 86400 s); kSameInstantRangeRate when T equals the remembered instant.
// The memory then takes T and the range.
float rangeRateStep(RangeRateMemory& m, double T, float range);
// dopplerShift: -F 1e6 rangeRate / c in Hz for a beacon of F MHz, positive
// while the satellite approaches (first-order Doppler effect).
float dopplerShift(const EngineConstants& c, float beaconMHz, float rangeRate);
// The prediction path's end of a track point: range rate and Doppler shift.
void addRangeRate(const EngineConstants& c, TrackPoint& p, RangeRateMemory& m, double T, float beaconMHz);

// Quadrant angle of numerator p over denominator q: radians, 0 up to 2 pi
// (the direction of the vector (q, p)), from atan(p/q) and the quadrant.
float quadrantAngle(const EngineConstants& c, float p, float q);
// Angle in degrees whose sine is u: atan(u / sqrt(1 - u^2)), and +-90 where
// |u| reaches 1 (the limit; rounding may give |u| slightly above 1).
float angleOfSineDegrees(const EngineConstants& c, float u);

}  // namespace engine
