#!/usr/bin/python3
"""A local HTTP server for the fetching tests, on 127.0.0.1 and a free port.

Usage: http_fixture_server.py FOLDER
Prints the port on the first line of standard output, then serves the files
of FOLDER (with Last-Modified, and 304 to a matching If-Modified-Since) and:
  /status/NNN      an HTML page with status NNN (404, 500, ...)
  /redirect/PATH   a 302 to /PATH
  /hang            accepts and never answers
Every request is appended to FOLDER/requests.log as
"PATH<TAB>User-Agent<TAB>If-Modified-Since or -".
The test ends the server with SIGTERM.
"""
import http.server
import os
import sys
import time

ROOT = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=ROOT, **kwargs)

    def log_message(self, format, *args):
        pass

    def note(self):
        with open(os.path.join(ROOT, "requests.log"), "a") as log:
            log.write("%s\t%s\t%s\n" % (self.path, self.headers.get("User-Agent", ""),
                                        self.headers.get("If-Modified-Since", "-")))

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
            self.send_response(302)
            self.send_header("Location", "/" + self.path[len("/redirect/"):])
            self.send_header("Content-Length", "0")
            self.end_headers()
        elif self.path == "/hang":
            time.sleep(600)
        else:
            super().do_GET()


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
