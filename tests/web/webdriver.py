"""A small W3C WebDriver client over HTTP (urllib) for Debian's headless
chromium driven by chromium-driver, and a local HTTP server for a folder."""

import base64
import functools
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.error
import urllib.request

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
from webserve import PageHandler  # noqa: E402

CHROMIUM_FLAGS = [
    "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    "--autoplay-policy=no-user-gesture-required", "--window-size=1000,800",
]


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class PageServer:
    """Serves a folder on 127.0.0.1 from a thread as scripts/webserve.py does
    (compressed copies, cache headers); records every path asked for and the
    coding each was sent with. A port given again serves the same origin."""

    def __init__(self, folder, port=0):
        self.requests = []
        self.codings = {}
        server = self

        class Handler(PageHandler):
            def do_GET(self):
                server.requests.append(self.path)
                super().do_GET()

            def send_header(self, key, value):
                if key == "Content-Encoding":
                    server.codings[self.path.split("?")[0]] = value
                super().send_header(key, value)

        self.httpd = http.server.ThreadingHTTPServer(
            ("127.0.0.1", port or free_port()), functools.partial(Handler, directory=folder))
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    @property
    def port(self):
        return self.httpd.server_address[1]

    @property
    def url(self):
        return "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


class Browser:
    """One chromium session through chromedriver, with a fresh profile."""

    def __init__(self, driver="chromedriver", binary="/usr/bin/chromium"):
        self.port = free_port()
        self.profile = tempfile.mkdtemp(prefix="rd_chromium_")
        self.process = subprocess.Popen([driver, "--port=%d" % self.port],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.base = "http://127.0.0.1:%d" % self.port
        self._wait_ready()
        caps = {"capabilities": {"alwaysMatch": {
            "browserName": "chrome",
            "goog:loggingPrefs": {"browser": "ALL"},
            "goog:chromeOptions": {"binary": binary,
                                   "args": CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile]},
        }}}
        self.session = self._call("POST", "/session", caps)["sessionId"]

    def _wait_ready(self):
        deadline = time.time() + 20
        while time.time() < deadline:
            try:
                self._call("GET", "/status")
                return
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.1)
        raise RuntimeError("chromedriver did not start")

    def _call(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as response:
                return json.loads(response.read().decode()).get("value")
        except urllib.error.HTTPError as error:
            raise RuntimeError("%s %s: %s" % (method, path, error.read().decode()[:500]))

    def cmd(self, method, path, body=None):
        return self._call(method, "/session/%s%s" % (self.session, path), body)

    def open(self, url):
        self.cmd("POST", "/url", {"url": url})

    def run(self, script, *args):
        return self.cmd("POST", "/execute/sync", {"script": script, "args": list(args)})

    def wait_for(self, script, timeout=20, what="condition"):
        deadline = time.time() + timeout
        while time.time() < deadline:
            value = self.run(script)
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting for " + what)

    def element(self, css):
        found = self.cmd("POST", "/element", {"using": "css selector", "value": css})
        return next(iter(found.values()))

    def pointer(self, kind, element, points):
        """Presses and releases at each (x, y) offset from the element's centre."""
        actions = []
        for x, y in points:
            actions += [{"type": "pointerMove", "origin": {"element-6066-11e4-a52e-4f735466cecf": element},
                         "x": x, "y": y, "duration": 0},
                        {"type": "pointerDown", "button": 0},
                        {"type": "pause", "duration": 30},
                        {"type": "pointerUp", "button": 0}]
        self.cmd("POST", "/actions", {"actions": [{
            "type": "pointer", "id": kind, "parameters": {"pointerType": kind}, "actions": actions}]})
        self.cmd("DELETE", "/actions")

    def keys(self, *values):
        actions = []
        for value in values:
            actions += [{"type": "keyDown", "value": value}, {"type": "keyUp", "value": value}]
        self.cmd("POST", "/actions", {"actions": [{"type": "key", "id": "keyboard", "actions": actions}]})

    def cdp(self, command, params=None):
        """A DevTools protocol command on the current tab."""
        return self.cmd("POST", "/goog/cdp/execute", {"cmd": command, "params": params or {}})

    def run_async(self, script, *args):
        """Runs script with a callback as its last argument; returns what it is given."""
        return self.cmd("POST", "/execute/async", {"script": script, "args": list(args)})

    def current_tab(self):
        return self.cmd("GET", "/window")

    def new_tab(self):
        """Opens a blank tab and makes it the current one; returns its handle."""
        handle = self.cmd("POST", "/window/new", {"type": "tab"})["handle"]
        self.switch_to(handle)
        return handle

    def switch_to(self, handle):
        self.cmd("POST", "/window", {"handle": handle})

    def close_tab(self):
        self.cmd("DELETE", "/window")

    def screenshot(self, path):
        with open(path, "wb") as out:
            out.write(base64.b64decode(self.cmd("GET", "/screenshot")))

    def console(self):
        """Browser log entries since the last call (chromedriver's own log command)."""
        try:
            return self.cmd("POST", "/se/log", {"type": "browser"}) or []
        except RuntimeError:
            return self.cmd("POST", "/log", {"type": "browser"}) or []

    def close(self):
        try:
            self.cmd("DELETE", "")
        except Exception:
            pass
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
        shutil.rmtree(self.profile, ignore_errors=True)
