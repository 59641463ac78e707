# SPDX-License-Identifier: GPL-3.0-or-later
"""vellor serve's JSON API against the command-line modes, and the
requests it refuses. Run by ctest with VELLOR_PATH set."""
import json
import os
import shutil
import socket
import stat
import subprocess
import threading
import time
import unittest
import urllib.request

from serve_support import START, Served, make_folder, remove, request, vellor_json


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class ApiAgainstTheModes(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.root, cls.folder = make_folder()
        cls.served = Served(cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.served.stop()
        remove(cls.root)

    def get_json(self, path):
        status, body, _ = self.served.get(path)
        self.assertEqual(status, 200, body)
        return json.loads(body)

    def test_station_is_that_of_the_pass_list(self):
        passes = vellor_json(self.folder, "passes", "--start", START, "--hours", "1", "--format", "json")
        self.assertEqual(self.get_json("/api/v1/station"), passes["station"])

    def test_satellites_name_every_catalogue_entry(self):
        sats = self.get_json("/api/v1/satellites")["satellites"]
        passes = vellor_json(self.folder, "passes", "--start", START, "--hours", "1", "--format", "json")
        self.assertEqual([s["name"] for s in sats], [s["name"] for s in passes["satellites"]])
        for s in sats:
            self.assertEqual(s["engine"], "sgp4")  # the folder holds the full sets of NASADATA.ORB
            self.assertTrue(s["gives_position"])
            self.assertRegex(s["epoch"], r"^2018-01-\d\dT\d\d:\d\d:\d\dZ$")

    def test_pass_list_is_the_document_of_vellor_passes(self):
        doc = self.get_json("/api/v1/passes?hours=12&min_elevation=5")
        start = doc["span"]["start"]
        cli = vellor_json(self.folder, "passes", "--start", start, "--hours", "12", "--min-elevation", "5",
                          "--format", "json")
        self.assertEqual(doc, cli)
        self.assertTrue(doc["passes"])

    def test_pass_list_of_one_satellite(self):
        doc = self.get_json("/api/v1/passes?hours=24&sat=iss")
        self.assertTrue(doc["passes"])
        self.assertEqual({p["satellite"] for p in doc["passes"]}, {"ISS (ZARYA)"})  # the full name of NASADATA.SAV
        self.assertEqual({p["catalogue_number"] for p in doc["passes"]}, {25544})

    def test_now_and_track_agree_with_vellor_track(self):
        now = self.get_json("/api/v1/now")
        self.assertRegex(now["time"], r"^2018-01-21T20:4\d:\d\dZ$")
        self.assertTrue(now["satellites"])
        for s in now["satellites"]:
            t = self.get_json("/api/v1/track?sat=%s&from=%s&to=%s&step=1" %
                              (urllib.request.quote(s["satellite"]), now["time"], now["time"]))
            p = t["points"][0]
            for key in ("azimuth_deg", "elevation_deg", "range_km", "latitude_deg", "longitude_deg", "sunlit"):
                self.assertEqual(p[key], s[key], key)
        iss = next(s for s in now["satellites"] if s["catalogue_number"] == 25544)
        line = subprocess.run([os.environ["VELLOR_PATH"], "track", "--sat", "ISS", "--start", now["time"],
                               "--seconds", "1"], cwd=self.folder, capture_output=True, text=True, timeout=30).stdout
        words = line.split()
        self.assertAlmostEqual(float(words[words.index("az") + 1]), iss["azimuth_deg"], delta=0.06)
        self.assertAlmostEqual(float(words[words.index("el") + 1]), iss["elevation_deg"], delta=0.06)
        self.assertAlmostEqual(float(words[words.index("range") + 1]), iss["range_km"], delta=0.1)

    def test_track_steps_and_limits(self):
        t = self.get_json("/api/v1/track?sat=ISS&from=2018-01-21T20:40:00Z&to=2018-01-21T20:50:00Z&step=60")
        self.assertEqual(len(t["points"]), 11)
        self.assertEqual(t["points"][-1]["time"], "2018-01-21T20:50:00Z")

    def test_bad_requests(self):
        cases = [
            ("/api/v1/passes?hours=abc", 400, "hours"),
            ("/api/v1/passes?hours=-1", 400, "hours"),
            ("/api/v1/passes?hours=100000", 400, "hours"),
            ("/api/v1/passes?min_elevation=91", 400, "min_elevation"),
            ("/api/v1/passes?sat=NOSUCH", 400, "sat"),
            ("/api/v1/passes?colour=red", 400, "colour"),
            ("/api/v1/track?sat=ISS&from=2018-01-21T20:40:00Z&to=2018-01-31T20:40:00Z&step=1", 400, "step"),
            ("/api/v1/track?sat=ISS&from=yesterday&to=2018-01-21T20:40:00Z", 400, "from"),
            ("/api/v1/track?sat=ISS&from=2018-01-21T20:40:00Z&to=2018-01-21T20:30:00Z", 400, "to"),
            ("/api/v1/track?from=2018-01-21T20:40:00Z&to=2018-01-21T20:50:00Z", 400, "sat"),
            ("/api/v1/track?sat=ISS&from=2018-01-21T20:40:00Z&to=2018-01-21T20:50:00Z&step=nan", 400, "step"),
            ("/api/v1/nothing", 404, None),
            ("/api/v2/now", 404, None),
            ("/no-such-page.html", 404, None),
            ("/api/v1/passes?hours=" + "9" * 20000, 414, None),
        ]
        for path, status, parameter in cases:
            with self.subTest(path=path[:80]):
                got, body, headers = self.served.get(path)
                self.assertEqual(got, status, body)
                doc = json.loads(body)
                self.assertIn("error", doc)
                if parameter:
                    self.assertEqual(doc.get("parameter"), parameter)

    def test_changes_without_a_rig_are_refused(self):
        status, body, _ = self.served.post("/api/v1/follow", {"sat": "ISS"},
                                           {"Authorization": "Bearer " + self.served.token})
        self.assertEqual(status, 404, body)

    def test_page_and_its_files_come_from_the_program(self):
        status, body, headers = self.served.get("/")
        self.assertEqual(status, 200)
        self.assertIn("<svg id=\"sky\"", body)
        self.assertIn("default-src 'self'", headers["Content-Security-Policy"])
        for path in ("/app.js", "/style.css", "/world.svg"):
            self.assertEqual(self.served.get(path)[0], 200, path)

    def test_token_file_is_the_owners_alone(self):
        path = os.path.join(self.folder, "vellor-serve.token")
        self.assertEqual(stat.S_IMODE(os.stat(path).st_mode), 0o600)
        with open(path) as f:
            self.assertEqual(f.read().strip(), self.served.token)


class FollowWithARotator(unittest.TestCase):
    """POST /api/v1/follow with hamlib's dummy rotator behind the program."""

    @classmethod
    def setUpClass(cls):
        cls.root, cls.folder = make_folder()
        cls.rot_port = free_port()
        cls.log = open(os.path.join(cls.root, "rotctld.log"), "w")
        cls.rotctld = subprocess.Popen(["rotctld", "-m", "1", "-T", "127.0.0.1", "-t", str(cls.rot_port), "-vvvvv"],
                                       stdout=cls.log, stderr=subprocess.STDOUT)
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            try:
                socket.create_connection(("127.0.0.1", cls.rot_port), 0.5).close()
                break
            except OSError:
                time.sleep(0.1)
        cls.served = Served(cls.folder, "--rotctld", "127.0.0.1:%d" % cls.rot_port)

    @classmethod
    def tearDownClass(cls):
        cls.served.stop()
        cls.rotctld.terminate()
        cls.rotctld.wait(10)
        cls.log.close()
        remove(cls.root)

    def post(self, body, headers):
        return self.served.post("/api/v1/follow", body, headers)

    def test_who_may_change_the_station(self):
        token = "Bearer " + self.served.token
        own = "http://127.0.0.1:%d" % self.served.port
        cases = [
            ({"sat": "ISS"}, {}, 401),
            ({"sat": "ISS"}, {"Authorization": "Bearer " + "0" * 64}, 401),
            ({"sat": "ISS"}, {"Authorization": token, "Origin": "http://evil.example"}, 403),
            ({"sat": "ISS"}, {"Origin": "http://evil.example"}, 403),
            ("{not json", {"Authorization": token}, 400),
            ({"sat": 7}, {"Authorization": token}, 400),
            ({"sat": "NOSUCH"}, {"Authorization": token}, 400),
            ("x" * (65 * 1024), {"Authorization": token}, 413),
            ({"sat": "ISS"}, {"Authorization": token, "Origin": own}, 200),
            ({"sat": "iss"}, {"Authorization": token}, 200),
        ]
        for body, headers, status in cases:
            with self.subTest(headers=headers, body=str(body)[:40]):
                got, text, _ = self.post(body, dict(headers, **{"Content-Type": "application/json"}))
                self.assertEqual(got, status, text)
                self.assertIn("satellite" if status == 200 else "error", json.loads(text))

    def test_the_rotator_follows_the_chosen_satellite(self):
        got, text, _ = self.post({"sat": "ISS"}, {"Authorization": "Bearer " + self.served.token})
        self.assertEqual(got, 200, text)
        deadline = time.monotonic() + 15
        follow = {}
        while time.monotonic() < deadline:
            follow = json.loads(self.served.get("/api/v1/follow")[1])
            if follow.get("rotator"):
                break
            time.sleep(0.3)
        self.assertTrue(follow["configured"])
        self.assertEqual(follow["satellite"], "ISS (ZARYA)")
        self.assertRegex(follow["rotator"], r"^P \d+\.\d \d+\.\d$")
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            with open(os.path.join(self.root, "rotctld.log")) as f:
                if "rot_set_position called" in f.read():
                    return
            time.sleep(0.3)
        self.fail("rotctld was sent no position")


class EventsAndEnding(unittest.TestCase):
    def test_stream_gives_snapshots_and_a_goodbye_at_sigterm(self):
        root, folder = make_folder()
        try:
            served = Served(folder)
            events = []
            done = threading.Event()

            def read():
                with urllib.request.urlopen(served.url + "api/v1/events", timeout=20) as r:
                    for raw in r:
                        line = raw.decode().rstrip("\n")
                        if line.startswith("event: "):
                            events.append(line[7:])
                        if line == "event: bye":
                            break
                done.set()

            reader = threading.Thread(target=read, daemon=True)
            reader.start()
            deadline = time.monotonic() + 10
            while events.count("now") < 2 and time.monotonic() < deadline:
                time.sleep(0.1)
            self.assertGreaterEqual(events.count("now"), 2)
            self.assertEqual(served.stop(), 0)
            self.assertTrue(done.wait(10))
            self.assertEqual(events[-1], "bye")
        finally:
            remove(root)

    def test_same_token_on_the_next_start(self):
        root, folder = make_folder()
        try:
            first = Served(folder)
            token = first.token
            first.stop()
            second = Served(folder)
            self.assertEqual(second.token, token)
            second.stop()
        finally:
            remove(root)

    def test_bad_listen_address(self):
        root, folder = make_folder()
        try:
            for listen in ("nonsense", "127.0.0.1:99999", "127.0.0.1:"):
                r = subprocess.run([os.environ["VELLOR_PATH"], "serve", "--listen", listen], cwd=folder,
                                   capture_output=True, text=True, timeout=30)
                self.assertEqual(r.returncode, 2, listen)
                self.assertIn("--listen", r.stderr)
        finally:
            remove(root)


if __name__ == "__main__":
    unittest.main()
