// SPDX-License-Identifier: GPL-3.0-or-later
// The Sun as a ground station's satellites see it: its apparent geocentric
// position from ERFA in the frames of the SGP4 look angles, the Earth's
// umbra, and the Sun's elevation at a station.
//
// Frames: TEME (true equator, mean equinox of date, the frame of SGP4's
// states) and the Earth-fixed frame of sgp4::temeToEarthFixed (TEME turned
// by the Greenwich mean sidereal time of IAU 1982, UT1 taken as UTC, no
// polar motion). Times are Unix seconds of UTC, a fraction allowed.
#pragma once
#include <array>
#include <vector>

#include "sgp4/look_angles.h"

namespace sun {

using Vector = std::array<double, 3>;

// Radius of the Earth's sphere that casts the shadow, km (WGS-84 equatorial radius).
constexpr double kEarthRadiusKm = 6378.137;
// Radius of the Sun's disc, km (IAU 2015 Resolution B3, nominal solar radius).
constexpr double kSunRadiusKm = 695700.0;
// Spacing of the nodes of a SunTable, s.
constexpr double kTableStepSeconds = 3600.0;

// sunTemeKm: the apparent geocentric Sun in TEME.
//
// Given:
//   unixSeconds   UTC instant, Unix seconds
// Returned:
//   position of the Sun's centre from the Earth's centre, km, TEME axes
//
// Notes:
// 1. The Earth's heliocentric and barycentric position and velocity come
//    from eraEpv00 (ICRS axes, TDB taken as TT; TT from UTC by ERFA's table
//    of leap seconds). The Sun is taken where it was one light time before
//    (its barycentric velocity over about 499 s) and its direction is
//    aberrated by the Earth's barycentric velocity (eraAb), so this is the
//    direction of the sunlight arriving at the Earth.
// 2. ICRS to the true equator and equinox of date by IAU 1976 precession
//    and IAU 1980 nutation (eraPnm80; the frame bias of 0.02 arcsec is
//    left out), then to TEME by the equation of the equinoxes (eraEqeq94).
// 3. Accuracy: eraEpv00 gives the Sun's direction to a few milliarcseconds
//    from 1900 to 2100; the transformations to well under 0.1 arcsec.
//
// References: ERFA/SOFA, eraEpv00 (Bretagnon and Francou's VSOP87 fitted
// series), eraAb; Vallado et al. 2006, AIAA 2006-6753, on TEME.
Vector sunTemeKm(double unixSeconds);

// TEME to the Earth-fixed frame of the look angles at a UTC instant
// (sgp4::gmst1982 with UT1 = UTC). Position in and out in km.
Vector temeToEarthFixedKm(const Vector& temeKm, double unixSeconds);

// The apparent Sun in the Earth-fixed frame, km.
Vector sunEarthFixedKm(double unixSeconds);

// The TEME Sun at nodes stepSeconds apart, for the many instants of a run
// of passes: sunTemeKm costs some microseconds (a few hundred terms of
// eraEpv00 and the nutation series), a look-up here a few nanoseconds.
// Between two nodes the position is interpolated linearly: the Sun moves
// 0.04 degrees an hour in TEME, and the chord of an hour departs from the
// arc by under 0.01 arcsec. A table is read-only once made.
struct SunTable {
  double startUnix = 0;
  double stepSeconds = kTableStepSeconds;
  std::vector<Vector> temeKm;  // node k at startUnix + k * stepSeconds
};

// A table whose nodes cover startUnix to endUnix (UTC, Unix seconds).
SunTable sunTableOver(double startUnix, double endUnix, double stepSeconds = kTableStepSeconds);

// The apparent Sun in the Earth-fixed frame, km, from the table; an instant
// outside the table's nodes is computed directly (sunEarthFixedKm).
Vector sunEarthFixedKm(const SunTable& table, double unixSeconds);

// umbraMarginRad: how far a point is from the edge of the Earth's umbra.
//
// Given:
//   pointKm  the point (a satellite), km, from the Earth's centre
//   sunKm    the Sun's centre, km, from the Earth's centre, same axes
// Returned:
//   radians: the angle, seen from the point, between the Earth's centre
//   and the Sun's centre, less the Earth's angular radius, plus the Sun's:
//   negative in the umbra, positive outside it
//
// Notes:
// 1. The umbra is the cone of a spherical Earth of kEarthRadiusKm and the
//    Sun's disc of kSunRadiusKm: the points from which the Earth's disc
//    covers the whole of the Sun's. No atmosphere (no refraction, the
//    Earth's shadow is not widened), no penumbra: a point in the
//    penumbra counts as outside the umbra, in sunlight.
// 2. The margin changes smoothly along an orbit; its rate is bounded
//    (see sun::passSunlight), which is what finds its sign changes.
// 3. A point inside the Earth's sphere is in the umbra.
double umbraMarginRad(const Vector& pointKm, const Vector& sunKm);

// Whether a point is in the Earth's umbra (umbraMarginRad < 0).
bool inUmbra(const Vector& pointKm, const Vector& sunKm);

// The Sun's elevation at a station, degrees above the geodetic horizon,
// from the Earth-fixed Sun (km): geometric, no refraction, with the
// station's parallax (under 0.003 degrees).
double sunElevationDeg(const sgp4::Observer& observer, const Vector& sunEarthFixedKm);

// The same at a UTC instant for a station (geodetic latitude, east
// longitude, degrees; height km).
double sunElevationDeg(const sgp4::Station& station, double unixSeconds);

}  // namespace sun
