#!/usr/bin/env python3
"""The bridge shows the live page and hands it the clicks it receives, as a Windows program
under Wine meets it: practice-bridge-probe.exe finds the window among Wine's top-level windows
by Chromium's class and the page's title, captures it from the screen with BitBlt and clicks
it with SendInput, through the Windows port (Win32Desktop), as the companion does.

usage: test_bridge.py WINDOWS_BUILD_DIR

Checks: the captured window equals the page's own screenshot pixel for pixel; the bridge says
it has shown the newest frame (it says so once it has read the frame back from the screen, as
a capture reads it); each click the probe sends is logged by the page exactly there, on the
element drawn there, and recorded by the press recorder at the same screen point. Exits 77 (skipped) when Chromium, Xvfb or Wine
is missing. The session's files stay under WINDOWS_BUILD_DIR/e2e-runs/practice-bridge/.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import time
import urllib.parse

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))

import winbridge  # noqa: E402
from session import SessionError, wait_for  # noqa: E402
from winsession import WindowsSession  # noqa: E402

ANCHOR = (400, 520)
# A draw-phase table: clicks on the cards toggle nothing (a shown state does not play) but are
# logged with the element the page found at the point.
STATE = {"screen": "table", "anchor": list(ANCHOR), "phase": "draw", "tokens": 1234, "bet": 2,
         "cards": [{"rank": r, "suit": s, "held": h} for r, s, h in
                   (("A", "S", False), (10, "H", True), ("K", "D", False), (2, "C", False),
                    ("Q", "S", True))]}


def card_point(k):
    left = ANCHOR[0] - 178 + 72 * k
    return left + 5, ANCHOR[1] - 139


# Page points and the element the page must log there: the card click points, the Draw button, the
# felt beside a card (nothing), and an odd pixel near the page's corner.
CLICKS = [
    (card_point(0), "card1"),
    (card_point(4), "card5"),
    ((ANCHOR[0] + 174 + 40, ANCHOR[1] - 5 + 26), "draw"),
    ((card_point(0)[0] - 20, card_point(0)[1]), "none"),
    ((3, 767), "none"),
]
FRAME_WAIT_S = 30


def probe(session, *args):
    exe = pathlib.Path(sys.argv[1]) / "tools" / "practice-bridge" / "practice-bridge-probe.exe"
    result = subprocess.run([winbridge.WINE_LOADER, str(exe), *map(str, args)],
                            capture_output=True, text=True, env=session.env, timeout=120)
    return result.returncode, result.stdout + result.stderr


def main():
    if len(sys.argv) != 2:
        print(__doc__)
        return 2
    windows_build = pathlib.Path(sys.argv[1]).resolve()
    for tool in ("chromium", "Xvfb", "openbox", "xdotool", "xwininfo"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing")
            return 77
    if not pathlib.Path(winbridge.WINE_LOADER).exists():
        print("skipped: Wine is missing")
        return 77
    folder = windows_build / "e2e-runs" / "practice-bridge"
    shutil.rmtree(folder, ignore_errors=True)
    failures = []
    with WindowsSession(folder, windows_build, windows_build,
                        wine_prefix=os.environ.get("PRACTICE_WINEPREFIX")) as session:
        session.extra_query = ["state=" + urllib.parse.quote(json.dumps(STATE))]
        session.start(companion=False)
        title = session.page_title
        code, out = probe(session, "find", title)
        print(out.strip())
        if code != 0:
            raise SessionError(f"the probe did not find the window: {out}")

        # Pixels: the page shows one state and stays still, so its screenshot is what the
        # bridge must show once the browser's frames of it have come.
        page_png = folder / "page.png"
        page_png.write_bytes(session.relay.screenshot_png())
        deadline = time.monotonic() + FRAME_WAIT_S
        while True:
            frames = session.relay.frames
            code, out = probe(session, "compare", title, winbridge.wine_path(page_png))
            if code == 0 or time.monotonic() > deadline:
                break
            # Compared again after the next frame, or once more after a second.
            try:
                wait_for(lambda: session.relay.frames > frames, 1.0, "a frame", poll_s=0.05)
            except SessionError:
                pass
        print(out.strip())
        if code != 0:
            failures.append(f"the captured window differs from the page: {out.strip()}")
        # What the probe captured, the bridge has read back too: it says so before any press
        # it hands to the page, which is what a Windows session's overlay check relies on.
        try:
            wait_for(lambda: session.relay.shown[0] == session.relay.frames, FRAME_WAIT_S,
                     "the bridge to say it has shown the newest frame", poll_s=0.05)
        except SessionError as error:
            failures.append(f"{error}: shown {session.relay.shown[0]} of "
                            f"{session.relay.frames} frames")

        # Clicks: each SendInput click lands in the page's log at its point, on the element
        # drawn there, and in the recorder at the same screen point.
        origin = session.client_rect(session.browser_window)[:2]
        for number, ((x, y), element) in enumerate(CLICKS, start=1):
            code, out = probe(session, "click", title, x, y)
            if code != 0:
                failures.append(f"click {x},{y}: {out.strip()}")
                continue
            clicks = wait_for(lambda: len(session.page_events("click")) >= number and
                              session.page_events("click"), 20, f"the page to log click {number}")
            logged = clicks[number - 1]
            got = (logged.get("x"), logged.get("y"), logged.get("element"))
            if got != (x, y, element):
                failures.append(f"click {number} at {x},{y} on {element}: the page logged {got}")
            presses = session.clicks()
            if len(presses) < number or presses[number - 1] != (1, origin[0] + x, origin[1] + y):
                failures.append(f"click {number}: recorded presses {presses}")
        # Each made by SendInput (injected), none by the X server's own pointer.
        sources = [line.split()[4] for line in session.clicks_path.read_text().splitlines()
                   if line.startswith("press ") and len(line.split()) > 4]
        if sources != ["sent"] * len(CLICKS):
            failures.append(f"the presses came from {sources}, not all from SendInput")
        extra = session.page_events("click")[len(CLICKS):]
        if extra:
            failures.append(f"the page logged clicks nobody made: {extra}")
        presses = session.relay.presses
        if len(presses) != len(CLICKS) or any(press["frame"] is None for press in presses):
            failures.append(f"the bridge did not know a frame on the screen before each "
                            f"press: {presses}")
        print(f"bridge: {session.relay.frames} frames, {session.relay.clicks} clicks relayed, "
              f"{session.relay.frames_unshown} frames not read back from the screen at once")
    for failure in failures:
        print(f"FAIL: {failure}")
    print("practice bridge: " + ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except SessionError as error:
        print(f"FAIL: {error}")
        sys.exit(1)
