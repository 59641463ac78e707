#!/usr/bin/python3
"""Passes of `vellor passes` against Skyfield's find_events (SGP4).

The same element sets (the low orbits of the sample bulletin, and a
Molniya orbit), the same station (the sample's, 48.14 N 11.58 E, 520 m)
and the same span (three days from 21 January 2018 0h UTC), horizon 0
degrees. For every pass both find (overlapping AOS-LOS intervals) the
differences of AOS, TCA and LOS in seconds; and the passes found by one
only, with their highest elevation. Passes cut by the span's start or end
are left out of the timing figures.

Usage: compare_skyfield.py --vellor build/bin/vellor [--days 3] [--engine kepler|sgp4]
Needs Debian's python3-skyfield (run with /usr/bin/python3).
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile

from skyfield.api import EarthSatellite, load, wgs84

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tle_sets  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE = os.path.join(HERE, "..", "..", "sample", "NASADATA.ORB")
LAT, LON, HEIGHT = 48.14, 11.58, 520.0
START = (2018, 1, 21)


def iso_seconds(ts, text):
    t = ts.utc(int(text[0:4]), int(text[5:7]), int(text[8:10]), int(text[11:13]), int(text[14:16]),
               int(text[17:19]))
    return t


def skyfield_passes(sat, station, t0, t1):
    times, events = sat.find_events(station, t0, t1, altitude_degrees=0.0)
    out = []
    cur = None
    for t, e in zip(times, events):
        if e == 0:
            cur = {"aos": t.tt, "tca": None, "max": -90, "los": None, "cut": False}
        else:
            if cur is None:
                cur = {"aos": t0.tt, "tca": None, "max": -90, "los": None, "cut": True}
            if e == 1:
                alt = (sat - station).at(t).altaz()[0].degrees
                if alt > cur["max"]:
                    cur["max"], cur["tca"] = alt, t.tt
            else:
                cur["los"] = t.tt
                out.append(cur)
                cur = None
    if cur is not None:
        cur["los"] = t1.tt
        cur["cut"] = True
        out.append(cur)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--vellor", required=True)
    ap.add_argument("--days", type=float, default=3.0)
    ap.add_argument("--engine", default="kepler", choices=["kepler", "sgp4"])
    args = ap.parse_args()
    args.vellor = os.path.abspath(args.vellor)

    sets = [s for s in tle_sets.read_bulletin(SAMPLE) if tle_sets.mean_motion(s) > 11.0]
    sets.append(tle_sets.MOLNIYA)
    ts = load.timescale(builtin=True)
    station = wgs84.latlon(LAT, LON, elevation_m=HEIGHT)
    t0 = ts.utc(*START)
    t1 = ts.utc(START[0], START[1], START[2] + args.days)

    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "sets.tle")
        tle_sets.write_3le(path, sets)
        cmd = [args.vellor, "passes", "--elements", path, "--start", "%04d-%02d-%02dT00:00:00Z" % START,
               "--hours", str(args.days * 24), "--station", "%g,%g,%g" % (LAT, LON, HEIGHT), "--format", "json",
               "--engine", args.engine]
        doc = json.loads(subprocess.run(cmd, check=True, capture_output=True, text=True, cwd=tmp).stdout)

    ours = {}
    for p in doc["passes"]:
        ours.setdefault(p["satellite"], []).append(p)
    groups = {"low": {"d": {"aos": [], "tca": [], "los": []}, "only_v": [], "only_s": [], "sets": 0},
              "molniya": {"d": {"aos": [], "tca": [], "los": []}, "only_v": [], "only_s": [], "sets": 0}}
    day = 86400.0
    for name, l1, l2 in sets:
        g = groups["molniya" if name == tle_sets.MOLNIYA[0] else "low"]
        g["sets"] += 1
        sat = EarthSatellite(l1, l2, name, ts)
        theirs = skyfield_passes(sat, station, t0, t1)
        mine = [{"aos": iso_seconds(ts, p["aos"]).tt, "tca": iso_seconds(ts, p["tca"]).tt,
                 "los": iso_seconds(ts, p["los"]).tt, "max": p["max_elevation_deg"],
                 "cut": p["in_progress_at_start"] or p["in_progress_at_end"]} for p in ours.get(name, [])]
        used = set()
        for m in mine:
            hit = None
            for i, s in enumerate(theirs):
                if i not in used and s["aos"] <= m["los"] and m["aos"] <= s["los"]:
                    hit = i
                    break
            if hit is None:
                g["only_v"].append(m["max"])
                continue
            used.add(hit)
            s = theirs[hit]
            if m["cut"] or s["cut"]:
                continue
            g["d"]["aos"].append(abs(m["aos"] - s["aos"]) * day)
            g["d"]["los"].append(abs(m["los"] - s["los"]) * day)
            if s["tca"] is not None:
                g["d"]["tca"].append(abs(m["tca"] - s["tca"]) * day)
        for i, s in enumerate(theirs):
            if i not in used:
                g["only_s"].append(s["max"])

    print("| orbits | sets | passes both find | AOS median / worst (s) | TCA median / worst (s) "
          "| LOS median / worst (s) | vellor only | Skyfield only |")
    print("|---|---|---|---|---|---|---|---|")
    for label, key in (("low (sample bulletin, > 11 rev/day)", "low"), ("Molniya (08195, e 0.688)", "molniya")):
        g = groups[key]
        def fig(x):
            return "%.1f / %.1f" % (statistics.median(x), max(x)) if x else "-"
        def only(x):
            return "%d%s" % (len(x), " (highest %.1f deg)" % max(x) if x else "")
        print("| %s | %d | %d | %s | %s | %s | %s | %s |" % (
            label, g["sets"], len(g["d"]["aos"]), fig(g["d"]["aos"]), fig(g["d"]["tca"]), fig(g["d"]["los"]),
            only(g["only_v"]), only(g["only_s"])))


if __name__ == "__main__":
    main()
