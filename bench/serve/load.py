#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Load on vellor serve as a station on a home network may see it: many
pages holding the event stream open, and a steady rate of /api/v1/now,
while the program drives a rotator once a second. Prints figures; fails
nothing. Usage:

  bench/serve/load.py build/bin/vellor [--streams 200] [--rate 1000] [--seconds 30]

The rotator is a small rotctld of this script's own that notes when each
position command arrives, so the pace of the commands can be measured
against the second they belong to."""
import argparse
import http.client
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

START = "2018-01-21T20:40:00Z"


def fake_rotctld(arrivals, stop):
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(4)
    port = server.getsockname()[1]

    def serve(conn):
        buf = b""
        with conn:
            while not stop.is_set():
                data = conn.recv(4096)
                if not data:
                    return
                buf += data
                while b"\n" in buf:
                    line, buf = buf.split(b"\n", 1)
                    if line.startswith(b"P "):
                        arrivals.append(time.monotonic())
                    if line.startswith(b"\\dump_caps"):
                        conn.sendall(b"Min Azimuth: -180\nMax Azimuth: 540\nMin Elevation: 0\nMax Elevation: 90\nRPRT 0\n")
                    elif line.startswith(b"p"):
                        conn.sendall(b"0.0\n0.0\n")
                    else:
                        conn.sendall(b"RPRT 0\n")

    def accept():
        server.settimeout(0.5)
        while not stop.is_set():
            try:
                conn, _ = server.accept()
            except socket.timeout:
                continue
            threading.Thread(target=serve, args=(conn,), daemon=True).start()

    threading.Thread(target=accept, daemon=True).start()
    return port


def stream_client(host, port, counts, i, stop):
    try:
        conn = http.client.HTTPConnection(host, port, timeout=30)
        conn.request("GET", "/api/v1/events")
        r = conn.getresponse()
        if r.status != 200:
            counts[i] = -r.status
            return
        while not stop.is_set():
            line = r.fp.readline()
            if not line:
                break
            if line.startswith(b"event: now"):
                counts[i] += 1
    except Exception:
        pass


def now_client(host, port, rate, seconds, results, stop):
    conn = http.client.HTTPConnection(host, port, timeout=10)
    interval = 1.0 / rate
    t0 = time.monotonic()
    n = 0
    last_time = ""
    while not stop.is_set():
        due = t0 + n * interval
        if due > t0 + seconds:
            break
        delay = due - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        sent = time.monotonic()
        try:
            conn.request("GET", "/api/v1/now")
            r = conn.getresponse()
            body = r.read()
            ok = r.status == 200
            if ok:
                doc = json.loads(body)
                ok = doc["time"] >= last_time and isinstance(doc["satellites"], list)
                last_time = doc["time"]
        except Exception:
            ok = False
            conn = http.client.HTTPConnection(host, port, timeout=10)
        results.append((time.monotonic() - sent, ok))
        n += 1


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("vellor")
    ap.add_argument("--streams", type=int, default=200)
    ap.add_argument("--rate", type=int, default=1000)
    ap.add_argument("--seconds", type=int, default=30)
    ap.add_argument("--connections", type=int, default=20)
    a = ap.parse_args()
    a.vellor = os.path.abspath(a.vellor)

    folder = tempfile.mkdtemp(prefix="vellor-load-") + "/station"
    subprocess.run([a.vellor, "--init", folder], check=True, capture_output=True)
    stop = threading.Event()
    arrivals = []
    rot_port = fake_rotctld(arrivals, stop)
    proc = subprocess.Popen([a.vellor, "serve", "--listen", "127.0.0.1:0", "--start", START,
                             "--rotctld", "127.0.0.1:%d" % rot_port], cwd=folder, stdout=subprocess.PIPE, text=True)
    url = proc.stdout.readline().strip()
    token = proc.stdout.readline().strip().split(" ", 1)[1]
    port = int(url.rstrip("/").rsplit(":", 1)[1])
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request("POST", "/api/v1/follow", body=json.dumps({"sat": "ISS"}),
              headers={"Authorization": "Bearer " + token, "Content-Type": "application/json"})
    assert c.getresponse().status == 200
    time.sleep(2)

    counts = [0] * a.streams
    streams = [threading.Thread(target=stream_client, args=("127.0.0.1", port, counts, i, stop), daemon=True)
               for i in range(a.streams)]
    for t in streams:
        t.start()
    time.sleep(2)
    results = []
    rate_each = a.rate / a.connections
    load_start = time.monotonic()
    clients = [threading.Thread(target=now_client, args=("127.0.0.1", port, rate_each, a.seconds, results, stop))
               for _ in range(a.connections)]
    for t in clients:
        t.start()
    for t in clients:
        t.join()
    load_end = time.monotonic()
    stop.set()
    proc.terminate()
    proc.wait(20)

    latencies = sorted(r[0] for r in results)
    bad = sum(1 for r in results if not r[1])
    during = [t for t in arrivals if load_start <= t <= load_end]
    # The commands belong to whole seconds of the program's clock (a move
    # under the rotator's step is not sent, so some seconds have none): how
    # far each is from the phase of the quiet commands before the load.
    quiet = [t for t in arrivals if t < load_start]
    phase = statistics.median([t % 1.0 for t in quiet]) if quiet else (during[0] % 1.0 if during else 0)
    offsets = [((t - phase + 0.5) % 1.0) - 0.5 for t in during]
    print("vellor serve under load (%d cores, load average %.1f before the run)" % (os.cpu_count(), os.getloadavg()[0]))
    print("  /api/v1/now: %d answers in %.1f s (%.0f a second), %d wrong or failed" %
          (len(results), load_end - load_start, len(results) / (load_end - load_start), bad))
    if latencies:
        print("  latency: median %.1f ms, 99th percentile %.1f ms, worst %.1f ms" %
              (statistics.median(latencies) * 1e3, latencies[int(len(latencies) * 0.99) - 1] * 1e3,
               latencies[-1] * 1e3))
    live = [n for n in counts if n > 0]
    print("  event streams: %d of %d open, each %d to %d snapshots" %
          (len(live), a.streams, min(live) if live else 0, max(live) if live else 0))
    if offsets:
        print("  rotator: %d position commands during the load, %d quiet ones before; off the quiet ones' second by "
              "median %.0f ms, worst %.0f ms" % (len(during), len(quiet), statistics.median([abs(o) for o in offsets]) * 1e3,
                                                max(abs(o) for o in offsets) * 1e3))


if __name__ == "__main__":
    sys.exit(main())
