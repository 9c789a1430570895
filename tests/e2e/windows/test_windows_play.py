#!/usr/bin/env python3
"""The unmodified zindle.exe plays the practice table under Wine through the bridge: every
pixel it reads is the live page's, every click the page logs came from its SendInput.

usage: test_windows_play.py WINDOWS_BUILD_DIR [HANDS]

A session as scripts/practice --windows runs it (AutoPlay, seed 7: the button screen, wild
cards and overlays within five hands), checked as a Linux session is: each decision as the
strategy (zindle-tool.exe hold), no stray clicks, none outside the game and the companion, none
on an overlay the bridge had shown (one clicked before a frame of it reached the bridge's
screen is counted apart, in overlay_clicks_unseen, and printed, not failed: the companion could
not have seen it), Games and Tokens equal to what the page's log gives; and on Wine's side, every
press but the session's own one on AutoPlay made by SendInput, each handed to the page by
the bridge. Exits 77 (skipped) when Chromium, Xvfb or Wine is missing. Files stay under
WINDOWS_BUILD_DIR/e2e-runs/windows-play/.
"""
import os
import pathlib
import shutil
import sys

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))

import winbridge  # noqa: E402
from session import SessionError, play_autoplay  # noqa: E402
from winsession import WindowsSession  # noqa: E402

SEED = 7
HANDS = 5
# Long enough for the companion to lock on the table; AutoPlay waits for that anyway.
MONITOR_SECONDS = 3


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__)
        return 2
    windows_build = pathlib.Path(sys.argv[1]).resolve()
    hands = int(sys.argv[2]) if len(sys.argv) == 3 else HANDS
    for tool in ("chromium", "Xvfb", "openbox", "xdotool", "xwininfo", "xprop"):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is missing")
            return 77
    if not pathlib.Path(winbridge.WINE_LOADER).exists():
        print("skipped: Wine is missing")
        return 77
    tool = [winbridge.WINE_LOADER, windows_build / "tools" / "zindle-tool" / "zindle-tool.exe"]
    folder = windows_build / "e2e-runs" / "windows-play"
    shutil.rmtree(folder, ignore_errors=True)
    with WindowsSession(folder, windows_build, windows_build,
                        wine_prefix=os.environ.get("PRACTICE_WINEPREFIX"), seed=SEED) as session:
        session.start(extra_settings={"GENERAL": {"HoldStrategy:": 0}})
        session.browser_rect = session.client_rect(session.browser_window)
        session.companion_rect = session.client_rect(session.companion_window)
        summary = play_autoplay(session, tool, hands, MONITOR_SECONDS)
        summary.update(session.bridge_summary())
        presses = [line.split() for line in session.clicks_path.read_text().splitlines()
                   if line.startswith("press ")]
        page_clicks = len(session.page_events("click"))
        games_expected = session.games_expected
    print("summary " + " ".join(f"{k}={v}" for k, v in summary.items()))
    failures = []

    def check(condition, message):
        if not condition:
            failures.append(message)

    check(summary["hands"] == hands, f"{summary['hands']} hands of {hands}")
    check(summary["decisions_ok"] == summary["decisions"],
          f"decisions {summary['decisions_ok']} of {summary['decisions']} as the strategy")
    check(summary["stray_clicks"] == 0, f"{summary['stray_clicks']} stray clicks")
    check(summary["outside_clicks"] == 0, f"{summary['outside_clicks']} clicks outside")
    check(summary["overlay_clicks"] == 0,
          f"{summary['overlay_clicks']} clicks on overlays the bridge had shown (ms each had "
          f"been up: {summary['overlay_click_ages_ms']}; newest frame shown less the "
          f"overlay's time, ms: {summary['overlay_click_frames_ms']})")
    check(summary["games"] == games_expected,
          f"games: companion {summary['games']}, the page's log {games_expected}")
    check(summary["tokens_companion"] == summary["tokens_game"],
          f"tokens: companion {summary['tokens_companion']}, game {summary['tokens_game']}")
    check(summary["exit_code"] == 0, f"zindle.exe exited with {summary['exit_code']}")
    sources = [parts[4] for parts in presses if len(parts) > 4]
    check(sources.count("device") == 1 and len(sources) == len(presses),
          f"presses: {sources.count('device')} from the X server's pointer (the session's one "
          f"on AutoPlay expected), {sources.count('sent')} by SendInput")
    check(summary["bridge_clicks"] == page_clicks == sources.count("sent"),
          f"{sources.count('sent')} SendInput presses, {summary['bridge_clicks']} handed to "
          f"the page, {page_clicks} logged by it")
    for failure in failures:
        print(f"FAIL: {failure}")
    print("zindle.exe through the bridge: " + ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except SessionError as error:
        print(f"FAIL: {error}")
        sys.exit(1)
