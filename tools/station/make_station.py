#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes SATBODN.DAT, the ground station file: one 42-byte record.

  python3 make_station.py OUT.DAT [CALLSIGN LOCATION HEIGHT_M WEST_LON_DEG LAT_DEG]

Record layout (little-endian): call sign 10 bytes and location 20 bytes,
blank-padded ASCII; height in metres, west longitude in degrees (0 to 360,
an east longitude E stored as 360 - E) and latitude in degrees (north
positive), each an IEEE single real.

Without station arguments it writes the sample station: a fictitious club
station in Munich (11.58 E, 48.14 N, 520 m).
"""
import struct
import sys

SAMPLE = ("DL0XYZ", "Munich", 520.0, 348.42, 48.14)


def station_record(call_sign, location, height_m, west_lon_deg, lat_deg):
    def field(text, width):
        raw = text.encode("ascii")[:width]
        return raw + b" " * (width - len(raw))

    if west_lon_deg < 0:  # an east longitude given as a negative west one
        west_lon_deg += 360.0
    return (field(call_sign, 10) + field(location, 20)
            + struct.pack("<fff", height_m, west_lon_deg, lat_deg))


def main(argv):
    if len(argv) not in (2, 7):
        sys.exit(__doc__)
    station = SAMPLE if len(argv) == 2 else (argv[2], argv[3], *map(float, argv[4:7]))
    record = station_record(*station)
    assert len(record) == 42
    with open(argv[1], "wb") as f:
        f.write(record)


if __name__ == "__main__":
    main(sys.argv)
