# SPDX-License-Identifier: GPL-3.0-or-later
"""Element sets for the pass comparisons: the sample bulletin's real sets,
a Molniya orbit moved to a 2018 epoch, and copies with node and mean
anomaly shifted (so that each copy's orbit differs) for the benchmark."""
import math


def checksum(line):
    s = 0
    for c in line[:68]:
        if c.isdigit():
            s += int(c)
        elif c == "-":
            s += 1
    return str(s % 10)


def with_checksum(line):
    return line[:68] + checksum(line)


def read_bulletin(path):
    """(name, line1, line2) of every entry: a name line, then lines 1 and 2."""
    lines = [l.rstrip("\r\n") for l in open(path, encoding="latin-1")]
    sets = []
    for i in range(2, len(lines)):
        l1, l2 = lines[i - 1], lines[i]
        if l1.startswith("1 ") and l2.startswith("2 ") and len(l1) >= 69 and len(l2) >= 69:
            sets.append((lines[i - 2].strip(), l1[:69], l2[:69]))
    return sets


# MOLNIYA 1-36 (08195) of the SGP4 verification set, its epoch moved to
# 20 January 2018 12h so that it lies on the same day-number scale.
MOLNIYA = (
    "MOLNIYA 1-36",
    with_checksum("1 08195U 75081A   18020.50000000  .00000099  00000-0  11873-3 0   810"),
    with_checksum("2 08195  64.1586 279.0717 6877146 264.7651  20.2257  2.00491383225656"),
)


# The transfer orbit of two culminations over Dunedin on 9 January 2018
# (a made-up set: perigee 220 km, apogee 35,900 km, 27 degrees).
GTO = (
    "GTO",
    with_checksum("1 90007U 99001A   18005.50000000  .00010000  00000-0  20000-2 0  9999"),
    with_checksum("2 90007  27.0000  50.0000 7300000 180.0000   0.0000  2.25000000 10001"),
)


def shifted(entry, k):
    """Copy k of an entry: node + 7.3 k deg, mean anomaly + 41.7 k deg, name + k."""
    name, l1, l2 = entry
    raan = (float(l2[17:25]) + 7.3 * k) % 360.0
    ma = (float(l2[43:51]) + 41.7 * k) % 360.0
    l2 = l2[:17] + "%8.4f" % raan + l2[25:43] + "%8.4f" % ma + l2[51:]
    return ("%s #%d" % (name[:16], k), l1, with_checksum(l2))


def write_3le(path, sets):
    with open(path, "w") as f:
        for name, l1, l2 in sets:
            f.write("%s\n%s\n%s\n" % (name, l1, l2))


def mean_motion(entry):
    return float(entry[2][52:63])
