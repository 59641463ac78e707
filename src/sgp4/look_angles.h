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

Observer observerAt(const Station& station);

// TEME state to Earth-fixed (pseudo Earth-fixed: no polar motion) at the
// UT1 instant julianDay + dayFraction; the velocity is relative to the Earth.
struct EarthFixed {
  Vector positionKm{};
  Vector velocityKmPerS{};
};
EarthFixed temeToEarthFixed(const State& teme, double julianDay, double dayFraction);

LookAngles lookAngles(const EarthFixed& satellite, const Observer& observer);

// All of it for one satellite at `minutesSinceEpoch`; the error of the
// propagation is in `state.error` (look angles are then not valid).
struct Sighting {
  State state;
  EarthFixed earthFixed;
  LookAngles look;
};

// Geodetic coordinates (WGS-84) of an Earth-fixed point: the sub-satellite
// point and the height above the ellipsoid.
struct Geodetic {
  double latitudeDeg = 0;
  double eastLongitudeDeg = 0;  // -180 to 180
  double heightKm = 0;
};
Geodetic geodeticOf(const Vector& earthFixedKm);
Sighting sightingAt(const Satellite& satellite, const Observer& observer, double minutesSinceEpoch,
                    ResonanceMemo* memo = nullptr);

// Unix seconds (may have a fraction) of the set's epoch.
double epochUnixSeconds(const Satellite& satellite);
// Minutes since the epoch of a Unix time.
double minutesSinceEpoch(const Satellite& satellite, double unixSeconds);
// sightingAt for a Unix time.
Sighting sightingAtUnix(const Satellite& satellite, const Observer& observer, double unixSeconds,
                        ResonanceMemo* memo = nullptr);

}  // namespace sgp4
