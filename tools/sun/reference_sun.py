#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Reference values of the Sun tests (tests/sun/), from a Sun that owes
nothing to this program's code: astropy's apparent geocentric Sun
(get_sun: light time and aberration; then astropy's own transformations
to TEME, to the true equator and equinox of date and to a station's
horizon), the satellite from python3-sgp4 (TEME, the 2006 code) and
Skyfield (the station's look angles), and a conical umbra written here
from the cone's apex and half-angle, not from the angles the C++ code
uses.

    /usr/bin/python3 tools/sun/reference_sun.py > tests/fixtures/sun/reference.txt

Debian 12: python3-astropy 5.2.1 (its bundled IERS-B table; nothing is
downloaded), python3-sgp4 2.21, python3-skyfield 1.45.
"""
import math
import sys

import numpy as np
from astropy.utils import iers

iers.conf.auto_download = False
import astropy.units as u  # noqa: E402
from astropy.coordinates import TEME, TETE, AltAz, EarthLocation, get_sun  # noqa: E402
from astropy.time import Time  # noqa: E402
from sgp4.api import Satrec  # noqa: E402
from skyfield.api import EarthSatellite, load, wgs84  # noqa: E402

EARTH_RADIUS_KM = 6378.137  # WGS-84 equatorial radius, the shadow's sphere
SUN_RADIUS_KM = 695700.0  # IAU 2015 Resolution B3
STATION = (48.15, 11.58, 0.52)  # Munich: latitude, east longitude (deg), height (km)
# ISS (ZARYA) of the sample bulletin (sample/NASADATA.ORB).
TLE = (
    "1 25544U 98067A   18020.89808844  .00002078  00000-0  38550-4 0  9992",
    "2 25544  51.6424  32.9776 0003646  28.7227  39.5332 15.54190080 95614",
)
SUN_DATES = [
    "2000-01-01T12:00:00",
    "2005-06-21T00:00:00",
    "2010-09-23T03:00:00",
    "2014-12-31T23:59:00",
    "2018-01-09T06:00:00",
    "2018-03-20T16:15:00",
    "2021-12-21T15:59:00",
]
SCAN_START = "2018-01-29T00:00:00"
SCAN_SECONDS = 2 * 86400


def unix(t):
    return float(np.round((t.utc.jd1 - 2440587.5) * 86400.0 + t.utc.jd2 * 86400.0, 6))


def sun_teme_km(times):
    sun = get_sun(times).transform_to(TEME(obstime=times))
    return sun.cartesian.xyz.to(u.km).value.T


def umbra_margin_km(r, s):
    """Distance from the umbra's surface, km, across the shadow's axis:
    negative inside. r the satellite, s the Sun, km from the Earth's centre
    (rows of both)."""
    d = np.linalg.norm(s, axis=1)
    axis = -s / d[:, None]  # towards the shadow
    along = np.sum(r * axis, axis=1)
    across = np.linalg.norm(r - along[:, None] * axis, axis=1)
    sin_half = (SUN_RADIUS_KM - EARTH_RADIUS_KM) / d
    apex = EARTH_RADIUS_KM / sin_half  # apex behind the Earth's centre
    radius = (apex - along) * np.tan(np.arcsin(sin_half))
    return np.where(along > 0.0, across - radius, np.inf)


def crossings(t, m):
    """Times where m changes sign, by linear interpolation between samples."""
    out = []
    neg = m < 0
    for k in np.nonzero(neg[1:] != neg[:-1])[0]:
        a, b = m[k], m[k + 1]
        out.append((t[k] + (t[k + 1] - t[k]) * a / (a - b), bool(neg[k + 1])))
    return out


def main():
    out = sys.stdout
    out.write("# Made by tools/sun/reference_sun.py; the fields are described there.\n")
    lat, lon, h = STATION
    out.write("station %.2f %.2f %.3f\n" % STATION)
    site = EarthLocation.from_geodetic(lon * u.deg, lat * u.deg, h * u.km)

    # sun <unix> <TEME unit x y z> <distance km> <RA dec of date, deg> <elevation azimuth at the station, deg>
    times = Time(SUN_DATES, scale="utc")
    teme = sun_teme_km(times)
    tete = get_sun(times).transform_to(TETE(obstime=times))
    altaz = get_sun(times).transform_to(AltAz(obstime=times, location=site))
    for k, t in enumerate(times):
        d = np.linalg.norm(teme[k])
        x, y, z = teme[k] / d
        out.write(
            "sun %.0f %.12f %.12f %.12f %.1f %.6f %.6f %.6f %.6f\n"
            % (unix(t), x, y, z, d, tete[k].ra.deg, tete[k].dec.deg, altaz[k].alt.deg, altaz[k].az.deg)
        )

    out.write("tle %s\ntle %s\n" % TLE)
    start = Time(SCAN_START, scale="utc")
    t0 = unix(start)
    seconds = np.arange(SCAN_SECONDS + 1, dtype=float)
    scan = start + seconds * u.s
    sat = Satrec.twoline2rv(*TLE)
    err, r, _ = sat.sgp4_array(scan.jd1, scan.jd2)
    assert not err.any()
    margin = umbra_margin_km(r, sun_teme_km(scan))
    edges = crossings(t0 + seconds, margin)

    # shadow <enter> <leave> over the scan ("-" for an end outside it)
    inside = margin[0] < 0
    enter = None
    for t, entering in edges:
        if entering:
            enter = t
        else:
            out.write("shadow %s %.2f\n" % ("-" if enter is None and inside else "%.2f" % enter, t))
            enter, inside = None, False
    if enter is not None:
        out.write("shadow %.2f -\n" % enter)

    # pass <aos> <tca> <los> <sunlit at aos, tca, los> <visible> <shadow edges within the pass>
    ts = load.timescale()
    es = EarthSatellite(*TLE, ts=ts)
    topos = wgs84.latlon(lat, lon, elevation_m=h * 1000.0)
    tt = ts.utc(2018, 1, 29, 0, 0, seconds)
    el = (es - topos).at(tt).altaz()[0].degrees
    for aos, rising in crossings(t0 + seconds, -el):
        if not rising:
            continue
        k0 = int(math.ceil(aos - t0))
        k1 = k0
        while k1 < len(el) and el[k1] >= 0:
            k1 += 1
        if k1 >= len(el):
            break
        a, b = el[k1 - 1], el[k1]
        los = t0 + k1 - 1 + a / (a - b)
        kmax = k0 + int(np.argmax(el[k0:k1]))
        # the top of the parabola through the highest second and its neighbours
        y0, y1, y2 = el[kmax - 1], el[kmax], el[kmax + 1]
        tca = t0 + kmax + 0.5 * (y0 - y2) / (y0 - 2 * y1 + y2)
        at = Time([aos, tca, los], format="unix", scale="utc")
        _, rr, _ = sat.sgp4_array(at.jd1, at.jd2)
        lit = umbra_margin_km(rr, sun_teme_km(at)) >= 0
        inner = Time(t0 + seconds[k0:k1], format="unix", scale="utc")
        sun_el = get_sun(inner).transform_to(AltAz(obstime=inner, location=site)).alt.deg
        visible = bool(np.any((margin[k0:k1] >= 0) & (sun_el <= -6.0)))
        within = [("%s%.2f" % ("+" if e else "-", t)) for t, e in edges if aos < t < los]
        out.write(
            "pass %.2f %.2f %.2f %d %d %d %d %s\n"
            % (aos, tca, los, lit[0], lit[1], lit[2], visible, " ".join(within) or ".")
        )
        # how close the twilight came to deciding it, for the reader
        out.write("# sun elevation in the pass %.2f to %.2f deg\n" % (sun_el.min(), sun_el.max()))


if __name__ == "__main__":
    main()
