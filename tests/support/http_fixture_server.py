#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""A local HTTP server for the fetching tests, on 127.0.0.1 and a free port.

Usage: http_fixture_server.py FOLDER [CERT KEY]
With CERT and KEY (PEM files) it speaks HTTPS. Prints the port on the first
line of standard output, then serves the files of FOLDER (with
Last-Modified, and 304 to a matching If-Modified-Since) and:
  /status/NNN      an HTML page with status NNN (404, 500, ...)
  /redirect/PATH   a 302 to /PATH
  /moved/NNN/PATH  a redirect of status NNN (301, 308, ...) to /PATH
  /goto/URL        a 302 to URL (another server, another scheme)
  /alt/NAME        the files NAME.0 and NAME.1 in turn, request by request
  /hang            accepts and never answers
Every request is appended to FOLDER/requests.log as
"PATH<TAB>User-Agent<TAB>If-Modified-Since or -".
The test ends the server with SIGTERM.
"""
import http.server
import os
import ssl
import sys
import threading
import time

ROOT = sys.argv[1]
ALTERNATE = {"next": 0, "lock": threading.Lock()}


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, format, *args):
        pass

    def note(self):
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write("%s\t%s\t%s\n" % (self.path, self.headers.get("User-Agent", ""),
                                        self.headers.get("If-Modified-Since", "-")))

    def redirect(self, code, location):
        self.send_response(code)
        self.send_header("Location", location)
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_GET(self):
        self.note()
        if self.path.startswith("/status/"):
            body = b"<!DOCTYPE html><html><body><h1>Error</h1></body></html>\n"
            self.send_response(int(self.path[8:11]))
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
        elif self.path.startswith("/redirect/"):
            self.redirect(302, "/" + self.path[len("/redirect/"):])
        elif self.path.startswith("/moved/"):
            code, _, rest = self.path[len("/moved/"):].partition("/")
            self.redirect(int(code), "/" + rest)
        elif self.path.startswith("/goto/"):
            self.redirect(302, self.path[len("/goto/"):])
        elif self.path.startswith("/alt/"):
            with ALTERNATE["lock"]:
                turn = ALTERNATE["next"]
                ALTERNATE["next"] = 1 - turn
            self.path = "/%s.%d" % (self.path[len("/alt/"):], turn)
            super().do_GET()
        elif self.path == "/hang":
            time.sleep(600)
        else:
            super().do_GET()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
