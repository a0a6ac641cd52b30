#!/usr/bin/env python3
"""What the page costs beside the desktop game, measured side by side.

The page (build-web/, served from 127.0.0.1) plays in headless chromium at
the real pace: the first click, the help and the map closed, then the first
level waits. At the same time the desktop game (build/tools/rdplay under
Xvfb, x11 driver) reaches its first level and waits too. Both are measured
over the same seconds from /proc: the page as chromium's renderer, GPU and
audio processes together, the desktop as its process (and, apart, its X
server). Then both are paused (the pause key) and measured again, and last
the page is hidden behind another tab. The figures are printed, not judged.

    tools/web/power.py [--web build-web] [--native build] [--seconds 20]
"""

import argparse
import os
import re
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "tests", "web"))
from webdriver import Browser, PageServer  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")


def cpu_seconds(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / TICK
    except (OSError, IndexError):
        return 0.0


def processes():
    """pid -> (parent pid, command line) of every process."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
            with open("/proc/%s/cmdline" % name, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace")
        except (OSError, IndexError, ValueError):
            continue
        table[int(name)] = (parent, command)
    return table


def descendants(root, table):
    found = [root]
    for pid in found:
        found += [p for p, (parent, _) in table.items() if parent == pid]
    return found


def page_processes(driver_pid):
    """The page's renderer, GPU and audio processes under chromedriver."""
    table = processes()
    kinds = {}
    for pid in descendants(driver_pid, table):
        command = table[pid][1]
        if "--type=renderer" in command and "--extension-process" not in command:
            kinds.setdefault("renderer", []).append(pid)
        elif "--type=gpu-process" in command:
            kinds.setdefault("gpu", []).append(pid)
        elif "--utility-sub-type=audio" in command:
            kinds.setdefault("audio", []).append(pid)
    return kinds


def desktop_processes(root):
    table = processes()
    game = [p for p in descendants(root, table) if "rdplay" in table[p][1] and "--child" in table[p][1]]
    xserver = [p for p in descendants(root, table) if re.search(r"\bXvfb\b", table[p][1])]
    return {"desktop game": game, "X server": xserver}


def measure(groups, seconds):
    """Percent of one core each group of processes used over the seconds."""
    before = {name: sum(cpu_seconds(p) for p in pids) for name, pids in groups.items()}
    start = time.time()
    time.sleep(seconds)
    wall = time.time() - start
    return {name: 100.0 * (sum(cpu_seconds(p) for p in pids) - before[name]) / wall for name, pids in groups.items()}


def start_desktop(native, player, seconds):
    env = dict(os.environ, SDL_VIDEODRIVER="x11", SDL_AUDIODRIVER="dummy")
    command = ["xvfb-run", "-a", "-s", "-screen 0 640x480x24", os.path.join(native, "tools", "rdplay"),
               "--waiting", "due", "--player", player, "--seconds", str(seconds)]
    return subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                            start_new_session=True)


def click(browser, x, y):
    canvas = browser.element("#screen")
    scale = browser.run("return document.getElementById('screen').getBoundingClientRect().width / 320;")
    browser.pointer("mouse", canvas, [(round((x + 0.5 - 160) * scale), round((y + 0.5 - 120) * scale))])


def page_to_level(browser, url):
    """The page at the real pace up to its first level, waiting."""
    browser.open(url + "index.html")
    browser.wait_for("return window.Module && Module.firstFrameTime", 30, "the first frame")
    browser.pointer("mouse", browser.element("#notice"), [(0, 0)])
    time.sleep(10)          # the intro, then the help of a first start
    click(browser, 300, 229)  # the help's OK
    time.sleep(2)
    click(browser, 230, 212)  # the map's Play
    time.sleep(20)          # the level's first drops fall


def row(what, page, desktop):
    total = sum(page.values())
    print("%-22s page %5.1f %% (%s)   desktop %5.1f %% (X server %.1f %%)   page/desktop %.1f" % (
        what, total, ", ".join("%s %.1f" % kv for kv in sorted(page.items())), desktop["desktop game"],
        desktop["X server"], total / max(desktop["desktop game"], 0.01)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--web", default="build-web")
    parser.add_argument("--native", default="build")
    parser.add_argument("--seconds", type=float, default=20)
    args = parser.parse_args()

    server = PageServer(args.web)
    browser = Browser()
    try:
        page_to_level(browser, server.url)
        page = page_processes(browser.process.pid)
        # The desktop needs a few seconds to its level; it is measured after
        # that, for as long as the page.
        lead = 8
        for what, player, key in (("a level waits", "wait", None), ("paused", "pause", " ")):
            if key:
                browser.keys(key)
            desktop = start_desktop(args.native, player, lead + args.seconds + 5)
            time.sleep(lead)
            groups = dict(("page " + k, v) for k, v in page.items())
            groups.update(desktop_processes(desktop.pid))
            figures = measure(groups, args.seconds)
            row(what, {k[5:]: v for k, v in figures.items() if k.startswith("page ")},
                {k: v for k, v in figures.items() if not k.startswith("page ")})
            desktop.wait()

        tab = browser.current_tab()
        browser.new_tab()
        time.sleep(2)
        hidden = measure(page, args.seconds)
        print("%-22s page %5.1f %% (%s)" % ("hidden", sum(hidden.values()),
                                           ", ".join("%s %.1f" % kv for kv in sorted(hidden.items()))))
        browser.close_tab()
        browser.switch_to(tab)
    finally:
        browser.close()
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
