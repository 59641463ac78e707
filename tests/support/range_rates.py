#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Skyfield's SGP4 look angles and range rate, one line a second:
"unix azimuth_deg elevation_deg range_rate_km_s" (range rate positive while
the range grows, in the Earth-fixed frame of the station).

usage: range_rates.py ELEMENT_FILE NAME LAT_DEG LON_DEG HEIGHT_M START_UNIX SECONDS
"""
import sys

from skyfield.api import EarthSatellite, load, wgs84
from skyfield.framelib import itrs


def element_lines(path, name):
    lines = [l.rstrip() for l in open(path, encoding="ascii", errors="replace")]
    for i, l in enumerate(lines):
        if l.strip() == name and i + 2 < len(lines):
            return lines[i + 1], lines[i + 2]
    raise SystemExit("no set named " + name)


def main():
    path, name, lat, lon, height, start, seconds = sys.argv[1:8]
    ts = load.timescale(builtin=True)
    line1, line2 = element_lines(path, name)
    sat = EarthSatellite(line1, line2, name, ts)
    station = wgs84.latlon(float(lat), float(lon), elevation_m=float(height))
    for k in range(int(seconds)):
        unix = int(start) + k
        t = ts.from_datetime(__import__("datetime").datetime.fromtimestamp(unix, __import__("datetime").timezone.utc))
        seen = (sat - station).at(t)
        alt, az, _ = seen.altaz()
        _, _, distance, _, _, rate = seen.frame_latlon_and_rates(itrs)
        print(unix, az.degrees, alt.degrees, rate.km_per_s)


if __name__ == "__main__":
    main()
