#!/usr/bin/env python3
"""The game's web page in Debian's headless chromium, through chromium-driver.

The page is served from 127.0.0.1. Its clock is stepped ("?steps"), one
tick at a time, by the lines of frames.txt, which the desktop program runs
the same way (rdframes, under Xvfb): after the intro, the help, the level
map, the first field and a tapped drop, and after the page was left and
opened again (the saved game resumed), the canvas must hold exactly the
desktop's frame. The page must ask for nothing but its own files, log no
error (a missing icon included) and start its sound on the first click.
A second, unstepped load measures how soon the first frame shows.

The page is an installable app: its manifest names icons of 192 and 512
pixels (one maskable) that load at those sizes, its service worker keeps
every file of the build in one cache named after the version, and the
reload of the frames' script happens with the server gone, so the resumed
frames prove the offline start. The server sends the page's files
compressed. Last, a new build (a changed service worker at the same
address) is announced while the game runs and takes over at the next start,
its old cache removed.

    tests/web/browser_test.py [--web build-web] [--native build] [--shots DIR]
"""

import argparse
import base64
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from webdriver import Browser, PageServer  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OWN_FILES = {"/", "/index.html", "/page.js", "/screen.js", "/life.js", "/rainbowdrops.js", "/rainbowdrops.wasm",
             "/rainbowdrops.data", "/favicon.png", "/manifest.webmanifest", "/icon-192.png", "/icon-512.png",
             "/icon-maskable-512.png", "/sw.js"}
# Sent compressed by the server (the build writes the copies).
COMPRESSED_FILES = ("/index.html", "/page.js", "/rainbowdrops.js", "/rainbowdrops.wasm", "/rainbowdrops.data")
# Lines of the game's own log that report a real fault.
FAULT_TEXTS = ("Error(", "Unable to", "Unknown MIDI", "Aborted", "exception")

failures = []
passes = []


def check(condition, text):
    print(("ok   " if condition else "FAIL ") + text)
    (passes if condition else failures).append(text)


def read_script(path):
    lines = []
    for text in open(path):
        words = text.split()
        if words and not words[0].startswith("#"):
            lines.append(words)
    return lines


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    parts = data.split(maxsplit=4)
    assert parts[0] == b"P6" and parts[1] == b"320" and parts[2] == b"240", path
    return parts[4][:320 * 240 * 3]


def desktop_frames(native, archive, script, out):
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    # rdframes starts the program twice (the reload); a default Xvfb resets
    # when its last client leaves and then refuses the second start.
    command = ["xvfb-run", "-a", "-s", "-screen 0 640x480x24 -noreset",
               os.path.join(native, "tools", "rdframes"), archive, script, out]
    # xvfb-run -a may race another X server for a display number.
    for attempt in range(3):
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        if result.returncode == 0:
            return
    raise RuntimeError("rdframes failed: " + (result.stdout + result.stderr)[-2000:])


CANVAS_RGB = """
var d = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
var rgb = new Uint8Array(320 * 240 * 3);
for (var i = 0, j = 0; i < d.length; i += 4) { rgb[j++] = d[i]; rgb[j++] = d[i + 1]; rgb[j++] = d[i + 2]; }
var s = '';
for (var k = 0; k < rgb.length; k += 8192) s += String.fromCharCode.apply(null, rgb.subarray(k, k + 8192));
return btoa(s);
"""


def first_difference(want, got):
    for i in range(0, len(want), 3):
        if want[i:i + 3] != got[i:i + 3]:
            p = i // 3
            return "first at (%d, %d): desktop %s, page %s, %d pixels differ" % (
                p % 320, p // 320, tuple(want[i:i + 3]), tuple(got[i:i + 3]),
                sum(1 for k in range(0, len(want), 3) if want[k:k + 3] != got[k:k + 3]))
    return ""


class Page:
    def __init__(self, browser, url):
        self.b = browser
        self.url = url
        self.canvas = None
        self.logs = []

    def load(self):
        self.b.open(self.url + "index.html?steps")
        self.b.wait_for("return window.Module && Module.pageIdle === true", 30, "the page's first wait")
        self.canvas = self.b.element("#screen")
        # The first click only lets the sound start.
        self.b.pointer("mouse", self.b.element("#notice"), [(0, 0)])
        self.b.wait_for("return document.getElementById('notice').hidden", 5, "the notice to go")

    def ticks(self, n):
        self.b.run("Module.pageSteps = arguments[0];", int(n))
        self.b.wait_for("return Module.pageSteps === 0 && Module.pageIdle === true", 60, "%s ticks" % n)

    def click(self, x, y, kind):
        # Offsets from the canvas's centre, at the middle of the game pixel.
        scale = self.b.run("return document.getElementById('screen').getBoundingClientRect().width / 320;")
        ox = round((int(x) + 0.5) * scale - 160 * scale)
        oy = round((int(y) + 0.5) * scale - 120 * scale)
        self.b.pointer(kind, self.canvas, [(ox, oy)])

    def frame(self):
        return base64.b64decode(self.b.run(CANVAS_RGB))

    def collect_logs(self):
        self.logs += self.b.console()

    # Another tab in front: the page is hidden (and records what it did
    # then); closing that tab shows the page again.
    def hide(self):
        self.b.run("""
            window.rdKept = 'kept';
            window.rdVisibility = [];
            document.addEventListener('visibilitychange', function() {
              window.rdVisibility.push(document.visibilityState);
              if (document.hidden) setTimeout(function() { window.rdHiddenAudio = Module.pageAudioState(); }, 300);
            });""")
        self.before_hide = self.b.run("return [Module.firstFrameTime, Module.pageTicks, Module.pageAudioState()];")
        self.tab = self.b.current_tab()
        self.b.new_tab()
        time.sleep(1.5)

    def show(self):
        self.b.close_tab()
        self.b.switch_to(self.tab)
        self.b.wait_for("return document.visibilityState == 'visible'", 10, "the page to show again")
        check_life_cycle(self.b, self.before_hide)


def check_life_cycle(b, before):
    """The page was hidden and is shown again: the same page, paused while
    hidden, its sound still unlocked, nothing asked of the player again."""
    first_frame, ticks, audio = before
    now = b.run("""return {kept: window.rdKept, visibility: window.rdVisibility, hiddenAudio: window.rdHiddenAudio,
        firstFrame: Module.firstFrameTime, ticks: Module.pageTicks, notice: document.getElementById('notice').hidden,
        audio: Module.pageAudioState()};""")
    check(now["visibility"][:2] == ["hidden", "visible"], "the other tab hid the page %s" % now["visibility"])
    check(now["kept"] == "kept" and now["firstFrame"] == first_frame,
          "showing the page again keeps it as it was, without a reload")
    check(now["ticks"] == ticks, "no tick ran while the page was hidden")
    check(now["notice"], "showing the page again asks for no click to start")
    check(now["audio"]["running"], "the sound needs no second unlock")
    hidden = now["hiddenAudio"] or {}
    check(audio["musicPlaying"] and not hidden.get("musicPlaying", True),
          "the music played before and paused while hidden %s" % hidden)
    b.wait_for("return !Module.pageHidden", 5, "the page's loop to run again")


PICTURE = """
var r = document.getElementById('screen').getBoundingClientRect();
var sharp = document.getElementById('sharp');
var f = Module.pictureFactor();
var same = true;
if (f) {
  var a = document.getElementById('screen').getContext('2d').getImageData(0, 0, 320, 240).data;
  var b = sharp.getContext('2d').getImageData(0, 0, 320 * f, 240 * f).data;
  for (var y = 0; y < 240 && same; y += 7) for (var x = 0; x < 320 && same; x += 5)
    for (var c = 0; c < 3; c++) {
      var i = ((y * f + (f >> 1)) * 320 * f + x * f + (f >> 1)) * 4 + c;
      if (a[(y * 320 + x) * 4 + c] != b[i]) same = false;
    }
}
return {w: r.width, h: r.height, right: r.right, bottom: r.bottom, vw: innerWidth, vh: innerHeight, factor: f,
  sharpShown: !sharp.hidden, sharpW: sharp.getBoundingClientRect().width, same: same,
  scrollW: document.documentElement.scrollWidth, scrollH: document.documentElement.scrollHeight,
  texts: getComputedStyle(document.querySelector('h1')).display != 'none',
  hint: !document.getElementById('turn').hidden};
"""


def check_picture_sizes(b):
    """The picture fills what the page allows: a whole factor on a large
    screen, sharp scaling on a phone held either way, never a scroll bar."""
    got = b.run(PICTURE)
    check(got["w"] % 320 == 0 and got["w"] >= 640 and got["h"] == got["w"] * 3 / 4 and not got["sharpShown"],
          "on a large screen the picture is enlarged by a whole factor (%dx%d)" % (got["w"], got["h"]))
    cases = [
        # name, width, height, least scale, the hint to turn the phone
        ("landscape", 844, 390, 1.5, False),
        ("portrait", 390, 844, 390 / 320, True),
    ]
    for name, w, h, least, hint in cases:
        b.cdp("Emulation.setDeviceMetricsOverride", {"width": w, "height": h, "deviceScaleFactor": 3, "mobile": True})
        b.cdp("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 5})
        b.wait_for("return innerWidth == %d" % w, 5, "the %s viewport" % name)
        b.run("window.dispatchEvent(new Event('resize'));")
        got = b.run(PICTURE)
        fits = got["right"] <= got["vw"] + 0.5 and got["bottom"] <= got["vh"] + 0.5
        check(got["w"] >= 320 * least - 0.5 and fits and got["sharpShown"] and abs(got["sharpW"] - got["w"]) < 0.5,
              "a phone in %s shows the picture %.0fx%.0f, %.2f times the game's size" % (
                  name, got["w"], got["h"], got["w"] / 320))
        check(got["same"] and got["factor"] >= 2, "the sharp picture holds the game's pixels, each a %d-pixel square" %
              got["factor"])
        check(got["scrollW"] <= got["vw"] and got["scrollH"] <= got["vh"] and not got["texts"],
              "a phone in %s shows no scroll bar and none of the page's texts" % name)
        check(got["hint"] == hint, "the hint to turn the phone %s in %s" % ("shows" if hint else "hides", name))
    b.cdp("Emulation.clearDeviceMetricsOverride")
    b.cdp("Emulation.setTouchEmulationEnabled", {"enabled": False})


MANIFEST = """
var done = arguments[arguments.length - 1];
fetch('manifest.webmanifest').then(function(r) { return r.json(); }).then(function(m) {
  return Promise.all(m.icons.map(function(icon) {
    return new Promise(function(resolve) {
      var img = new Image();
      img.onload = function() { resolve([icon.sizes, icon.purpose || 'any', img.naturalWidth, img.naturalHeight]); };
      img.onerror = function() { resolve([icon.sizes, icon.purpose || 'any', 0, 0]); };
      img.src = icon.src;
    });
  })).then(function(icons) { done({manifest: m, icons: icons}); });
}).catch(function(e) { done({error: String(e)}); });
"""

# Every cache of the page's origin with the paths it holds.
CACHES = """
var done = arguments[arguments.length - 1];
caches.keys().then(function(names) {
  return Promise.all(names.map(function(name) {
    return caches.open(name).then(function(c) { return c.keys(); }).then(function(requests) {
      return [name, requests.map(function(r) { return new URL(r.url).pathname; })];
    });
  }));
}).then(done, function(e) { done(String(e)); });
"""

WORKER_READY = """
return !!navigator.serviceWorker.controller && !!window.Module && !!Module.pageWorkerRegistered;
"""


def cache_of_page(browser):
    return dict(browser.run_async(CACHES))


def check_installable(browser, version):
    got = browser.run_async(MANIFEST)
    manifest = got.get("manifest", {})
    check(manifest.get("name") == "Rainbow Drops" and manifest.get("display") in ("standalone", "fullscreen")
          and manifest.get("orientation") == "landscape" and manifest.get("theme_color")
          and manifest.get("background_color"), "the manifest names the game, its colours, full screen and landscape")
    icons = got.get("icons", [])
    loaded = all(sizes == "%dx%d" % (w, h) for sizes, _, w, h in icons)
    sizes = {sizes for sizes, _, _, _ in icons}
    check(loaded and {"192x192", "512x512"} <= sizes and any(p == "maskable" for _, p, _, _ in icons),
          "the manifest's icons (192, 512, maskable) load at their sizes %s" % icons)
    kept = cache_of_page(browser)
    names = list(kept)
    check(len(names) == 1 and names[0].startswith("rainbowdrops-%s-" % version),
          "one cache, named after the version %s: %s" % (version, names))
    missing = sorted(OWN_FILES - {"/sw.js"} - set(kept.get(names[0], []) if names else []))
    check(not missing, "the service worker keeps every file of the page %s" % (missing or ""))


def check_new_version(browser, server_folder, port, page):
    """A new build at the same address: announced while the game runs,
    taken at the next start, the old cache removed."""
    worker = os.path.join(server_folder, "sw.js")
    text = open(worker).read()
    old_cache = re.search(r"var Cache = '([^']+)'", text).group(1)
    new_cache = old_cache + "-next"
    with open(worker, "w") as out:
        out.write(text.replace(old_cache, new_cache))
    # The new build has no compressed copies of its own: the server sends it plain.
    for suffix in (".gz", ".br"):
        if os.path.exists(worker + suffix):
            os.remove(worker + suffix)
    server = PageServer(server_folder, port)
    try:
        browser.run("navigator.serviceWorker.getRegistration().then(function(r) { r.update(); });")
        notice = browser.wait_for("var n = document.getElementById('update'); return n && n.textContent", 30,
                                  "the new version's notice")
        check("new version" in notice, "a new build is announced while the game runs: \"%s\"" % notice)
        check(cache_of_page(browser).keys() == {old_cache, new_cache},
              "the running game keeps its version until the next start")
        browser.open(server.url + "index.html")
        browser.wait_for("return window.Module && Module.firstFrameTime && navigator.serviceWorker.controller", 30,
                         "the next start")
        deadline = time.time() + 20
        kept = cache_of_page(browser)
        while set(kept) != {new_cache} and time.time() < deadline:
            time.sleep(0.2)
            kept = cache_of_page(browser)
        check(set(kept) == {new_cache}, "the next start takes the new build and removes the old cache %s" % list(kept))
        page.collect_logs()
    finally:
        server.close()
    return server.requests


def go_offline(browser, server):
    """Waits until the service worker serves the page, then stops the server."""
    browser.wait_for(WORKER_READY, 30, "the service worker")
    browser.wait_for("return Module.pageArchive.arrived == Module.pageArchive.size", 30, "the whole archive")
    server.close()


def run_steps(page, script, frames, shots, on_restart=None):
    clicks = 0
    for words in script:
        verb = words[0]
        if verb == "ticks":
            page.ticks(words[1])
        elif verb == "click":
            clicks += 1
            # Every other press is a touch: a touch is a click.
            page.click(words[1], words[2], "touch" if clicks % 2 == 0 else "mouse")
        elif verb == "frame":
            name = words[1]
            got = page.frame()
            want = read_ppm(os.path.join(frames, name + ".ppm"))
            if shots:
                page.b.screenshot(os.path.join(shots, name + ".png"))
            check(got == want, "the page's %s frame equals the desktop's %s" % (name, first_difference(want, got)))
        elif verb == "hide":
            page.hide()
        elif verb == "show":
            page.show()
        elif verb == "restart":
            page.collect_logs()
            if on_restart:
                on_restart()
            # Leaving the page saves the game; opening it again resumes it.
            page.b.open("about:blank")
            time.sleep(0.5)
            page.load()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", default="build-web")
    parser.add_argument("--native", default="build")
    parser.add_argument("--shots", default="")
    args = parser.parse_args()
    script_path = os.path.join(HERE, "frames.txt")
    archive = os.path.join(args.web, "data", "data.dat")
    frames = tempfile.mkdtemp(prefix="rd_frames_")
    if args.shots:
        os.makedirs(args.shots, exist_ok=True)
    desktop_frames(args.native, archive, script_path, frames)

    # The page's own files, served from a copy: the new build is made in it.
    site = tempfile.mkdtemp(prefix="rd_site_")
    for name in os.listdir(args.web):
        if os.path.isfile(os.path.join(args.web, name)):
            shutil.copy2(os.path.join(args.web, name), site)
    version = re.search(r"var Cache = 'rainbowdrops-([0-9.]+)-", open(os.path.join(site, "sw.js")).read()).group(1)

    server = PageServer(site)
    requests = []
    browser = Browser()
    try:
        page = Page(browser, server.url)
        page.load()
        audio = browser.run("return Module.pageAudioState();")
        check(audio["running"], "the sound starts on the first click")
        # The reload happens offline: the resumed frames come from the kept files.
        run_steps(page, read_script(script_path), frames, args.shots, lambda: go_offline(browser, server))
        music = browser.run("return Module.pageAudioState();")
        check(music["musicPlaying"] and music["musicTime"] > 0, "music plays (%.1f s in)" % music["musicTime"])
        check_picture_sizes(browser)
        page.collect_logs()
        check_installable(browser, version)
        asked = browser.run("return !!Module.pageStorageAsked && localStorage.getItem('rainbowdrops.gameSaved');")
        check(asked == "1", "a saved game asks the browser to keep the page's storage")

        # An unstepped load from the browser's cache: how soon the intro shows.
        browser.open(server.url + "index.html")
        first = browser.wait_for("return window.Module && Module.firstFrameTime", 20, "the first frame")
        print("     first intro frame %.0f ms after the page's navigation began" % first)
        if args.shots:
            time.sleep(1)
            browser.screenshot(os.path.join(args.shots, "page.png"))
        page.collect_logs()
        requests = check_new_version(browser, site, server.port, page)
    finally:
        browser.close()
        server.close()
        shutil.rmtree(site, ignore_errors=True)

    plain = [f for f in COMPRESSED_FILES if f not in server.codings]
    check(not plain, "the server sends the page's files compressed %s" % (plain or ""))
    strange = sorted(set(r.split("?")[0] for r in server.requests + requests) - OWN_FILES)
    check(not strange, "the page asks only for its own files %s" % (strange or ""))
    check("/favicon.png" in server.requests, "the page shows the game's icon")
    errors = [e["message"] for e in page.logs
              if e.get("level") == "SEVERE" or any(t in e.get("message", "") for t in FAULT_TEXTS)]
    check(not errors, "the console holds no error %s" % (errors[:5] or ""))
    messages = [e.get("message", "") for e in page.logs]
    check(any("No file RainbowDrops_Manager.sav yet" in m for m in messages)
          and not [m for m in messages if "Error" in m],
          "a first start says plainly that nothing was saved yet, in no line with \"Error\"")
    print("%d passed, %d failed" % (len(passes), len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
