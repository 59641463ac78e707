# SPDX-License-Identifier: GPL-3.0-or-later
"""The page of vellor serve in a real browser: Debian's chromium, headless,
driven through WebDriver (chromium-driver, python3-selenium). Every wait
has a time limit. With SCREENSHOTS=DIR it also saves the desktop and phone
pictures of the page there."""
import json
import math
import os
import shutil
import tempfile
import time
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import WebDriverWait

from serve_support import START, Served, make_folder, remove, vellor_json

WAIT_S = 20


def chromium_path():
    for name in ("chromium", "chromium-browser"):
        p = shutil.which(name)
        if p:
            return p
    return os.environ.get("CHROMIUM", "/usr/bin/chromium")


def browser(width, height, profile, tz):
    options = webdriver.ChromeOptions()
    options.binary_location = chromium_path()
    for flag in ("--headless=new", "--disable-gpu", "--disable-quic", "--no-first-run",
                 "--disable-background-networking", "--disable-component-update", "--disable-sync",
                 "--user-data-dir=" + profile, "--window-size=%d,%d" % (width, height)):
        options.add_argument(flag)
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        options.add_argument("--no-sandbox")  # Chromium will not start as root without it
    os.environ["TZ"] = tz  # the browser's local time for the time-zone switch
    service = Service(shutil.which("chromedriver") or "/usr/bin/chromedriver")
    return webdriver.Chrome(service=service, options=options)


def sky_point(az, el):
    r = (90 - max(el, 0)) / 90 * 100
    a = math.radians(az)
    return r * math.sin(a), -r * math.cos(a)


class Page(unittest.TestCase):
    width, height = 1280, 1000
    args = ()

    @classmethod
    def setUpClass(cls):
        cls.root, cls.folder = make_folder()
        cls.profile = tempfile.mkdtemp(prefix="vellor-chromium-")
        cls.served = Served(cls.folder, *cls.args)
        cls.driver = browser(cls.width, cls.height, cls.profile, "Asia/Tokyo")
        cls.driver.set_page_load_timeout(WAIT_S)
        cls.driver.get(cls.served.url)
        WebDriverWait(cls.driver, WAIT_S).until(lambda d: d.execute_script("return document.body.dataset.ready"))

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        cls.served.stop()
        remove(cls.root)
        shutil.rmtree(cls.profile, ignore_errors=True)

    def wait(self, what, seconds=WAIT_S):
        return WebDriverWait(self.driver, seconds).until(lambda d: what())

    def api(self, path):
        status, body, _ = self.served.get(path)
        self.assertEqual(status, 200, body)
        return json.loads(body)


class DesktopPage(Page):
    width, height = 1280, 1800

    def test_sky_holds_the_satellites_above_the_horizon(self):
        now = self.api("/api/v1/now")
        up = {s["satellite"]: s for s in now["satellites"] if s["elevation_deg"] >= 0}
        self.assertTrue(up, "no satellite above the horizon at the start")
        # The page redraws the sky once a second: read every dot of one drawing
        # in one script, so that no element goes stale between two reads.
        read_dots = """return Array.from(document.querySelectorAll('#sky-sats circle')).map(d => ({
            sat: d.dataset.sat, az: +d.dataset.az, el: +d.dataset.el, cx: +d.getAttribute('cx'),
            cy: +d.getAttribute('cy')}));"""
        dots = self.wait(lambda: self.driver.execute_script(read_dots))
        for dot in dots:
            x, y = sky_point(dot["az"], dot["el"])
            self.assertAlmostEqual(dot["cx"], x, delta=0.02)
            self.assertAlmostEqual(dot["cy"], y, delta=0.02)
            self.assertGreaterEqual(dot["el"], 0)
        self.assertTrue({d["sat"] for d in dots} & set(up))

    def test_pass_list_is_that_of_vellor_passes(self):
        read_rows = """return Array.from(document.querySelectorAll('#passes tbody tr')).map(
            r => [r.dataset.sat, r.dataset.aos]);"""
        rows = self.wait(lambda: self.driver.execute_script(read_rows))
        start = self.driver.execute_script("return document.body.dataset.spanStart")
        hours = self.driver.execute_script("return document.body.dataset.spanHours")
        cli = vellor_json(self.folder, "passes", "--start", start, "--hours", hours, "--format", "json")
        shown = sorted(tuple(r) for r in rows)
        wanted = sorted((p["satellite"], p["aos"]) for p in cli["passes"])
        # The page leaves out the passes that have ended since the list was made.
        self.assertTrue(set(shown) <= set(wanted))
        self.assertGreaterEqual(len(shown), len(wanted) - 2)

    def test_countdown_goes_down_with_the_clock(self):
        read_first_waiting = """for (const r of document.querySelectorAll('#passes tbody tr')) {
              const cell = r.children[2].textContent;
              if (cell.startsWith('in ')) return [r.dataset.sat + r.dataset.aos, cell.slice(3)];
            }
            return null;"""
        def first_waiting():
            return self.driver.execute_script(read_first_waiting)
        key, before = self.wait(first_waiting)
        def seconds(text):
            parts = [int(p) for p in text.split(":")]
            return sum(v * 60 ** i for i, v in enumerate(reversed(parts)))
        time.sleep(3)
        key2, after = self.wait(first_waiting)
        self.assertEqual(key, key2)
        self.assertLess(seconds(after), seconds(before))
        self.assertGreaterEqual(seconds(before) - seconds(after), 2)

    def test_clicking_a_pass_draws_its_track(self):
        rows = self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#passes tbody tr"))
        row = rows[-1]
        sat = row.get_attribute("data-sat")
        row.click()
        self.wait(lambda: self.driver.find_element(By.ID, "sel-name").text == sat)
        lines = self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#sky-track polyline"))
        points = sum(len(l.get_attribute("points").split()) for l in lines)
        self.assertGreater(points, 10)
        marks = {m.get_attribute("data-mark") for m in self.driver.find_elements(By.CSS_SELECTOR, "#sky-track circle")}
        self.assertEqual(marks, {"AOS", "TCA", "LOS"})

    def test_map_has_a_mark_per_satellite(self):
        now = self.api("/api/v1/now")
        marks = self.wait(lambda: self.driver.find_elements(By.CSS_SELECTOR, "#map-sats circle"))
        self.assertEqual(len(marks), len(now["satellites"]))
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#map-land path"))
        self.assertTrue(self.driver.find_element(By.ID, "map-night").get_attribute("d"))

    def test_local_time_switch_changes_the_times(self):
        clock = self.driver.find_element(By.ID, "clock")
        self.assertTrue(clock.text.endswith("UTC"))
        utc_hour = int(clock.text.split()[1][:2])
        self.driver.find_element(By.ID, "local-time").click()
        self.wait(lambda: clock.text.endswith("local"))
        local_hour = int(clock.text.split()[1][:2])
        self.assertEqual(local_hour, (utc_hour + 9) % 24)  # Asia/Tokyo
        self.driver.find_element(By.ID, "local-time").click()
        self.wait(lambda: clock.text.endswith("UTC"))

    def test_the_picture(self):
        out = os.environ.get("SCREENSHOTS")
        if out:
            time.sleep(1.5)
            self.driver.save_screenshot(os.path.join(out, "serve-desktop.png"))


class PhonePage(Page):
    width, height = 400, 860

    def test_fits_a_phone_screen(self):
        width = self.driver.execute_script("return document.documentElement.scrollWidth")
        inner = self.driver.execute_script("return window.innerWidth")
        self.assertLessEqual(width, inner + 1)
        out = os.environ.get("SCREENSHOTS")
        if out:
            time.sleep(1.5)
            self.driver.save_screenshot(os.path.join(out, "serve-phone.png"))


class WithoutTheEventStream(Page):
    # No event stream is admitted: the page must poll /api/v1/now.
    args = ("--max-streams", "0")

    def test_page_polls_and_keeps_moving(self):
        link = self.driver.find_element(By.ID, "link")
        self.wait(lambda: link.text == "polling")
        clock = self.driver.find_element(By.ID, "clock")
        before = clock.text
        self.wait(lambda: clock.text != before, 10)


if __name__ == "__main__":
    unittest.main()
