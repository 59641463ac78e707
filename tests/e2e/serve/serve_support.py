# SPDX-License-Identifier: GPL-3.0-or-later
"""What the tests of `vellor serve` share: a data folder made by
`vellor --init`, the server started in it as a user starts it (port 0, a
fixed clock), and small HTTP helpers. Every wait has a time limit."""
import json
import os
import queue
import shutil
import signal
import subprocess
import tempfile
import threading
import time
import urllib.error
import urllib.request

VELLOR = os.environ["VELLOR_PATH"]
START = "2018-01-21T20:40:00Z"  # the sample's elements are of January 2018


def make_folder():
    root = tempfile.mkdtemp(prefix="vellor-serve-")
    folder = os.path.join(root, "station")
    subprocess.run([VELLOR, "--init", folder], check=True, capture_output=True, timeout=60)
    return root, folder


class Served:
    """vellor serve in `folder`, on a free port, its clock started at `start`."""

    def __init__(self, folder, *args, start=START, env=None):
        self.folder = folder
        e = dict(os.environ)
        e.update(env or {})
        self.stderr_path = os.path.join(folder, "serve.err")
        self._stderr = open(self.stderr_path, "w")
        self.proc = subprocess.Popen(
            [VELLOR, "serve", "--listen", "127.0.0.1:0", "--start", start, *args],
            cwd=folder, stdout=subprocess.PIPE, stderr=self._stderr, text=True, env=e)
        self._lines = queue.Queue()
        threading.Thread(target=self._read, daemon=True).start()
        self.url = self._line(20)
        token_line = self._line(5)
        assert token_line.startswith("token: "), token_line
        self.token = token_line[len("token: "):]
        self.port = int(self.url.rstrip("/").rsplit(":", 1)[1])

    def _read(self):
        for line in self.proc.stdout:
            self._lines.put(line.rstrip("\n"))
        self._lines.put(None)

    def _line(self, seconds):
        # The program flushes each line at once; a missing line is a failure, not a hang.
        try:
            line = self._lines.get(timeout=seconds)
        except queue.Empty:
            raise AssertionError("vellor serve printed no line in %s s" % seconds)
        if line is None:
            self.proc.wait(5)
            with open(self.stderr_path) as f:
                raise AssertionError("vellor serve ended: " + f.read())
        return line

    def get(self, path, headers=None):
        return request(self.url.rstrip("/") + path, headers=headers)

    def post(self, path, body, headers=None):
        return request(self.url.rstrip("/") + path, data=body, headers=headers, method="POST")

    def stop(self, sig=signal.SIGTERM):
        if self.proc.poll() is None:
            self.proc.send_signal(sig)
            try:
                self.proc.wait(15)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait(5)
        self._stderr.close()
        return self.proc.returncode


def request(url, data=None, headers=None, method="GET", timeout=10):
    """(status, body as text, headers) of one request; HTTP errors are answers too."""
    if isinstance(data, (dict, list)):
        data = json.dumps(data)
    if isinstance(data, str):
        data = data.encode()
    req = urllib.request.Request(url, data=data, headers=headers or {}, method=method)
    try:
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return r.status, r.read().decode(), dict(r.headers)
    except urllib.error.HTTPError as e:
        return e.code, e.read().decode(), dict(e.headers)


def vellor_json(folder, *args):
    out = subprocess.run([VELLOR, *args], cwd=folder, check=True, capture_output=True, text=True, timeout=120)
    return json.loads(out.stdout)


def remove(root):
    shutil.rmtree(root, ignore_errors=True)
