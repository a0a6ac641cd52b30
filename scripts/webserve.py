#!/usr/bin/env python3
"""Serves the built page (build-web/) as a static server should: each file
sent compressed when the browser accepts it and the build wrote a copy
(NAME.br, else NAME.gz) beside it, with "Content-Encoding" and
"Vary: Accept-Encoding"; "Cache-Control: no-cache" on every file, since the
page's files keep their names from build to build (the browser asks again
and gets "304 Not Modified" while a file is unchanged; the service worker
keeps them for playing offline); and the types a browser needs for
WebAssembly and the manifest.

    python3 scripts/webserve.py [--port 8000] [folder]    # default build-web

The tests (tests/web/webdriver.py) serve the page through PageHandler.
"""

import argparse
import email.utils
import http.server
import os
import sys

TYPES = {".wasm": "application/wasm", ".js": "text/javascript", ".webmanifest": "application/manifest+json",
         ".data": "application/octet-stream", ".html": "text/html; charset=utf-8", ".png": "image/png"}
# The copies the build writes, in the order they are preferred.
ENCODINGS = (("br", ".br"), ("gzip", ".gz"))


def accepted(header):
    """The content codings an Accept-Encoding header allows (q=0 refuses)."""
    codings = set()
    for part in (header or "").split(","):
        fields = part.strip().split(";")
        name = fields[0].strip().lower()
        weight = 1.0
        for field in fields[1:]:
            key, _, value = field.strip().partition("=")
            if key.strip().lower() == "q":
                try:
                    weight = float(value)
                except ValueError:
                    weight = 0.0
        if name and weight > 0:
            codings.add(name)
    return codings


class PageHandler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map, **TYPES)

    def log_message(self, *args):
        pass

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            if not self.path.split("?")[0].endswith("/"):
                return super().send_head()
            path = os.path.join(path, "index.html")
        if not os.path.isfile(path):
            self.send_error(404, "File not found")
            return None
        sent, coding = path, None
        allowed = accepted(self.headers.get("Accept-Encoding"))
        for name, suffix in ENCODINGS:
            if name in allowed and os.path.isfile(path + suffix):
                sent, coding = path + suffix, name
                break
        try:
            f = open(sent, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        modified = int(stat.st_mtime)
        since = self.headers.get("If-Modified-Since")
        if since:
            try:
                unchanged = email.utils.parsedate_to_datetime(since).timestamp() >= modified
            except (TypeError, ValueError, IndexError, OverflowError):
                unchanged = False
            if unchanged:
                f.close()
                self.send_response(304)
                self.send_common_headers(path, modified)
                self.end_headers()
                return None
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_common_headers(path, modified)
        self.end_headers()
        return f

    def send_common_headers(self, path, modified):
        self.send_header("Last-Modified", self.date_time_string(modified))
        self.send_header("Cache-Control", "no-cache")
        if any(os.path.isfile(path + suffix) for _, suffix in ENCODINGS):
            self.send_header("Vary", "Accept-Encoding")


def main():
    parser = argparse.ArgumentParser(description="Serve the built page on 127.0.0.1.")
    parser.add_argument("folder", nargs="?", default="build-web")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.folder, "index.html")):
        sys.exit("webserve: no page in %s (build it with scripts/web.sh)" % args.folder)
    handler = lambda *a, **k: PageHandler(*a, directory=args.folder, **k)  # noqa: E731
    server = http.server.ThreadingHTTPServer((args.bind, args.port), handler)
    print("Serving %s at http://%s:%d/" % (args.folder, args.bind, server.server_address[1]))
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
