#!/usr/bin/env python3
"""How soon a player's first visit shows the page's first intro frame.

Each visit is cold: a new headless chromium with an empty profile (no
cache, no service worker, no saved game) opens the built page, served by
scripts/webserve.py's handler on 127.0.0.1, and the page notes when it drew
its first frame (milliseconds after the navigation began). The visits run
on the loopback as it is, then through chromium's network emulation
(DevTools protocol: 10 Mbit/s down, 40 ms round trip) unless --fast-only.
Prints every visit (with the time the whole archive had arrived and the
bytes transferred), then the median. Needs chromium and chromium-driver
(scripts/web.sh installs them) and the built page.

    python3 scripts/web-first-frame.py [--web build-web] [--runs 7] [--fast-only]
"""

import argparse
import os
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "web"))
from webdriver import Browser, PageServer  # noqa: E402

SLOW = {"offline": False, "latency": 40, "downloadThroughput": 10e6 / 8, "uploadThroughput": 10e6 / 8}

# The archive's arrival and the bytes of the whole visit.
TRANSFERRED = """
var archive = 0, all = 0;
var entries = performance.getEntriesByType('navigation').concat(performance.getEntriesByType('resource'));
entries.forEach(function(e) {
  all += e.transferSize;
  if (/rainbowdrops\\.data$/.test(e.name)) archive = e.responseEnd;
});
return [archive, all];
"""


def visit(url, conditions):
    browser = Browser()
    try:
        if conditions:
            browser.cdp("Network.enable")
            browser.cdp("Network.emulateNetworkConditions", conditions)
        browser.open(url + "index.html")
        first = browser.wait_for("return window.Module && Module.firstFrameTime", 60, "the first frame")
        # The rest of the archive, for the bytes of the whole visit.
        browser.wait_for("return Module.pageArchive && (Module.pageArchive.failed ||"
                         " Module.pageArchive.arrived == Module.pageArchive.size)", 120, "the archive")
        time.sleep(0.2)
        archive, total = browser.run(TRANSFERRED)
        return first, archive, total
    finally:
        browser.close()


def measure(url, runs, conditions, label):
    times = []
    for run in range(runs):
        first, archive, total = visit(url, conditions)
        times.append(first)
        print("  %s visit %d: first intro frame at %4.0f ms, the whole archive at %4.0f ms; %5.0f kB in all"
              % (label, run + 1, first, archive, total / 1000))
        sys.stdout.flush()
    print("%s: median %.0f ms (%.0f .. %.0f ms) over %d cold visits"
          % (label, statistics.median(times), min(times), max(times), runs))
    return statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--web", default="build-web")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--fast-only", action="store_true")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.web, "index.html")):
        sys.exit("no page in %s: build it with scripts/web.sh" % args.web)
    server = PageServer(args.web)
    try:
        measure(server.url, args.runs, None, "127.0.0.1")
        if not args.fast_only:
            measure(server.url, args.runs, SLOW, "10 Mbit/s, 40 ms")
    finally:
        server.close()


if __name__ == "__main__":
    main()
