// SPDX-License-Identifier: GPL-3.0-or-later
// From the TEME state of SGP4 to what a ground station sees: Earth-fixed
// coordinates by the Greenwich mean sidereal time of IAU 1982, then
// azimuth, elevation, range and range rate.
//
// Polar motion is left out (up to about 15 m at the Earth's surface, far
// below what the mean elements are good for), and UT1 is taken as UTC
// (under 0.9 s, which moves the Earth-fixed point by under 0.4 km at the
// equator for an inertial point; look angles change by far less than the
// theory's own error).
#pragma once
#include "sgp4/propagator.h"

namespace sgp4 {

// A ground station as plain numbers: geodetic (WGS-84 ellipsoid, the datum
// of maps and GPS) latitude and east longitude in degrees, height above
// the ellipsoid in km.
struct Station {
  double latitudeDeg = 0;
  double eastLongitudeDeg = 0;
  double heightKm = 0;
};

// The station prepared once: its Earth-fixed position and the rotation
// into its horizon frame.
struct Observer {
  Vector positionKm{};  // Earth-fixed
  double sinLat = 0, cosLat = 0, sinLon = 0, cosLon = 0;
};

struct LookAngles {
  double azimuthDeg = 0;    // clockwise from true north, 0 to 360
  double elevationDeg = 0;  // above the station's horizon (geodetic normal)
  double rangeKm = 0;
  double rangeRateKmPerS = 0;  // positive while the range grows
};

// observerAt: a station prepared for lookAngles.
//
// Given:
//   station  geodetic latitude and east longitude (degrees, WGS-84) and
//            height above the ellipsoid (km)
// Returned:
//   the Observer: the station's Earth-fixed position (km) and the sines and
//   cosines of its latitude and longitude
// Notes:
//   The Earth-fixed point is (N + h) cos lat cos lon, (N + h) cos lat sin lon,
//   (N (1 - e^2) + h) sin lat, N the radius of curvature in the prime
//   vertical of WGS-84.
// Reference:
//   Vallado, D. A., Fundamentals of Astrodynamics and Applications, the
//   site's position vector (geodetic to Earth-fixed).
Observer observerAt(const Station& station);

// An Earth-fixed (pseudo Earth-fixed: no polar motion) state; the
// velocity is relative to the rotating Earth.
struct EarthFixed {
  Vector positionKm{};
  Vector velocityKmPerS{};
};

// temeToEarthFixed: a TEME state in the rotating Earth's frame.
//
// Given:
//   teme                    position (km) and velocity (km/s) in TEME, from
//                           propagate
//   julianDay, dayFraction  UT1 as a two-part Julian day (UTC by every caller)
// Returned:
//   position (km) and velocity (km/s) in the pseudo Earth-fixed frame
// Notes:
//   A rotation about the z axis by gmst1982 of the instant; the velocity
//   loses omega x r, omega the Earth's rotation of 7.292115146706979e-5
//   rad/s (GMST's rate). Polar motion is left out (see the top of this file).
// Reference:
//   Vallado et al. 2006, AIAA 2006-6753, on TEME and the pseudo Earth-fixed
//   frame (polar motion zero).
EarthFixed temeToEarthFixed(const State& teme, double julianDay, double dayFraction);

// lookAngles: where the station sees the satellite.
//
// Given:
//   satellite  Earth-fixed position (km) and velocity (km/s), from
//              temeToEarthFixed
//   observer   from observerAt
// Returned:
//   azimuth (degrees clockwise from true north, 0 to under 360), elevation
//   (degrees above the horizon of the geodetic normal), range (km) and range
//   rate (km/s, positive while the range grows)
// Notes:
//   The range vector is turned into the station's south-east-zenith frame.
//   An azimuth a hair west of north, which would round to 360, is given as 0.
//   No refraction: the elevation is geometric.
// Reference:
//   Vallado, D. A., Fundamentals of Astrodynamics and Applications, the
//   topocentric horizon (SEZ) frame and its azimuth and elevation.
LookAngles lookAngles(const EarthFixed& satellite, const Observer& observer);

// All of it for one satellite at one time.
struct Sighting {
  State state;
  EarthFixed earthFixed;
  LookAngles look;
};

// Geodetic coordinates (WGS-84) of an Earth-fixed point.
struct Geodetic {
  double latitudeDeg = 0;
  double eastLongitudeDeg = 0;  // -180 to 180
  double heightKm = 0;
};

// geodeticOf: the sub-satellite point and the height above the ellipsoid.
//
// Given:
//   earthFixedKm  an Earth-fixed position, km
// Returned:
//   geodetic latitude and east longitude (degrees, WGS-84; the longitude
//   -180 to 180) and the height above the ellipsoid (km)
// Notes:
//   The latitude by fixed-point iteration, to 1e-12 rad within ten steps for
//   any height above a few km below the surface; the height along the
//   normal, by a second form near the poles.
// Reference:
//   Vallado, D. A., Fundamentals of Astrodynamics and Applications,
//   algorithm 12 (Earth-fixed position to latitude and longitude).
Geodetic geodeticOf(const Vector& earthFixedKm);

// sightingAt: propagate, temeToEarthFixed and lookAngles in one.
//
// Given:
//   satellite          from initialise
//   observer           from observerAt
//   minutesSinceEpoch  minutes after the set's epoch (negative: before it)
//   memo               may be null; as for propagate
// Returned:
//   the TEME state, the Earth-fixed state and the look angles
// Notes:
//   A propagation that fails leaves its error in `state.error`; the
//   Earth-fixed state and the look angles are then not valid (zero). The
//   instant of the rotation is the epoch's two-part Julian day plus the
//   time, whole days and fraction apart (UTC for UT1).
// Reference:
//   as propagate, temeToEarthFixed and lookAngles.
Sighting sightingAt(const Satellite& satellite, const Observer& observer, double minutesSinceEpoch,
                    ResonanceMemo* memo = nullptr);

// epochUnixSeconds: the set's epoch as Unix seconds (UTC, leap seconds not
// counted, as Unix time does), with its fraction.
double epochUnixSeconds(const Satellite& satellite);

// minutesSinceEpoch: a Unix time (seconds, may have a fraction) as minutes
// after the set's epoch, for propagate.
// Notes:
//   The whole days between 1970 and the epoch are taken off first, so that
//   the epoch's day fraction keeps its precision.
double minutesSinceEpoch(const Satellite& satellite, double unixSeconds);

// sightingAtUnix: sightingAt for a Unix time (seconds, may have a fraction).
Sighting sightingAtUnix(const Satellite& satellite, const Observer& observer, double unixSeconds,
                        ResonanceMemo* memo = nullptr);

}  // namespace sgp4
