#!/usr/bin/env python3
"""The companion plays five hands by AutoPlay on the desktops players have: two browsers, five
window managers (none among them), Wayland compositors with the browser under XWayland, the
page zoomed before the companion starts, and a display of two monitors with the browser on the
second.

usage: test_matrix.py BUILD_DIR [--part K/N] [CELL ...]

Every cell is a practice session of its own (own X server, window manager, browser, page
server and companion) and is checked in full: every decision as the hold strategy says on the
true hand, no click that hits no drawn element, no click outside the browser, Games and Tokens
as the statistics' rules predict from the page's log, the companion ends cleanly, and the page
is back at 100 % zoom. Prints the table the README shows; logs stay under
BUILD_DIR/e2e-runs/matrix-CELL/. Exits 77 (skipped) when a browser or Xvfb is missing.
--part K/N runs every Nth of the cells from the Kth on: the test suite runs the parts side by
side, each cell on its own display, so the sessions' waits overlap.
"""
import pathlib
import shutil
import sys
import time
import traceback

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))

import session as practice  # noqa: E402

HANDS = 5
FIRST_SEED = 11  # each cell deals its own game: FIRST_SEED + its place in CELLS
MONITOR_SECONDS = 5

# name: (browser, window manager, zoom before the companion starts, monitors[, DPI]); a window
# manager "wayland:NAME" is the Wayland compositor NAME nested in the private display, with the
# browser and the companion on its XWayland.
CELLS = {
    "chromium-openbox": ("chromium", "openbox", 100, 1),
    "firefox-xfwm4": ("firefox", "xfwm4", 100, 1),
    "chromium-mutter": ("chromium", "mutter", 100, 1),
    "firefox-kwin": ("firefox", "kwin", 100, 1),
    "chromium-none": ("chromium", "none", 100, 1),
    "chromium-openbox-zoom90": ("chromium", "openbox", 90, 1),
    "chromium-openbox-zoom125": ("chromium", "openbox", 125, 1),
    "chromium-openbox-zoom150": ("chromium", "openbox", 150, 1),
    "firefox-xfwm4-zoom150": ("firefox", "xfwm4", 150, 1),
    "chromium-openbox-two-monitors": ("chromium", "openbox", 100, 2),
    "chromium-openbox-dpi144": ("chromium", "openbox", 100, 1, 144),
    "chromium-weston-wayland": ("chromium", "wayland:weston", 100, 1),
    "firefox-mutter-wayland": ("firefox", "wayland:mutter", 100, 1),
    "chromium-kwin-wayland": ("chromium", "wayland:kwin", 100, 1),
}
NEEDED = {"chromium": "chromium", "firefox": "firefox-esr", "openbox": "openbox",
          "xfwm4": "xfwm4", "mutter": "mutter", "kwin": "kwin_x11",
          "wayland:weston": "weston", "wayland:mutter": "mutter",
          "wayland:kwin": "kwin_wayland"}


class Failure(AssertionError):
    pass


def run_cell(build_dir, name):
    browser, wm, zoom, monitors, *rest = CELLS[name]
    dpi = rest[0] if rest else 96
    wayland = wm.split(":", 1)[1] if wm.startswith("wayland:") else None
    seed = FIRST_SEED + list(CELLS).index(name)
    folder = build_dir / "e2e-runs" / f"matrix-{name}"
    shutil.rmtree(folder, ignore_errors=True)
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    with practice.Session(folder, build_dir, seed=seed, private_display=True, browser=browser,
                          wm="none" if wayland else wm, zoom=zoom, monitors=monitors, dpi=dpi,
                          wayland=wayland) as session:
        session.start()
        # The page showed the zoom before the companion came (start() waits for it).
        zoom_before = session.page_zoom()
        session.browser_rect = session.client_rect(session.browser_window)
        session.companion_rect = session.client_rect(session.companion_window)
        summary = practice.play_autoplay(session, tool, HANDS, MONITOR_SECONDS)
        summary.update(browser=browser, wm=f"{wayland} (Wayland)" if wayland else wm,
                       zoom=zoom_before, monitors=monitors, dpi=dpi,
                       games_expected=session.games_expected)
    problems = []
    if summary["hands"] != HANDS:
        problems.append(f"{summary['hands']} hands, not {HANDS}")
    if summary["decisions_ok"] != summary["decisions"]:
        problems.append(f"{summary['decisions'] - summary['decisions_ok']} decisions differ "
                        "from the strategy")
    if summary["stray_clicks"]:
        problems.append(f"{summary['stray_clicks']} clicks hit no element")
    if summary["outside_clicks"]:
        problems.append(f"{summary['outside_clicks']} clicks outside the browser")
    if summary["games"] != summary["games_expected"]:
        problems.append(f"Games {summary['games']}, expected {summary['games_expected']}")
    if summary["tokens_companion"] != summary["tokens_game"]:
        problems.append(f"Tokens {summary['tokens_companion']}, the game's change "
                        f"{summary['tokens_game']}")
    if summary["exit_code"] != 0:
        problems.append(f"the companion exited with {summary['exit_code']}")
    if zoom_before != zoom:
        problems.append(f"the page showed {zoom_before} % before the companion, not {zoom} %")
    if summary["zoom_end"] != 100:
        problems.append(f"the page ended at {summary['zoom_end']} %, not reset to 100 %")
    if problems:
        raise Failure("; ".join(problems))
    return summary


def table_row(summary, seconds):
    monitors = "2 (browser on the 2nd)" if summary["monitors"] == 2 else "1"
    return (f"| {summary['browser']} | {summary['wm']} | {summary['zoom']} % | {monitors} | "
            f"{summary['dpi']} | "
            f"{summary['hands']} | {summary['decisions_ok']}/{summary['decisions']} | "
            f"{summary['stray_clicks']} | {summary['outside_clicks']} | "
            f"{summary['games']} = {summary['games_expected']} | "
            f"{summary['tokens_companion']} = {summary['tokens_game']} | {seconds:.0f} s |")


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    args, part = practice.split_part_option(sys.argv[2:])
    names = args or list(CELLS)
    names = practice.select_part(names, part)
    unknown = [name for name in names if name not in CELLS]
    if unknown:
        print(f"unknown cells: {', '.join(unknown)}; known: {', '.join(CELLS)}")
        return 2
    for tool in ["Xvfb", "xdotool", "xrandr", "xrdb", "dbus-run-session"] + sorted(
            {NEEDED[part] for name in names for part in CELLS[name][:2] if part in NEEDED}):
        if shutil.which(tool) is None:
            print(f"skipped: {tool} is not installed")
            return 77
    rows, failed = [], []
    for name in names:
        print(f"=== {name}", flush=True)
        started = time.monotonic()
        try:
            summary = run_cell(build_dir, name)
            seconds = time.monotonic() - started
            rows.append(table_row(summary, seconds))
            print(f"    passed in {seconds:.0f} s", flush=True)
        except Exception as error:  # every cell runs; one failure does not hide the others
            traceback.print_exc()
            print(f"    FAILED: {error}", flush=True)
            failed.append(name)
    print("| browser | window manager | zoom before | monitors | DPI | hands | decisions as the "
          "strategy | stray clicks | outside clicks | Games = expected | Tokens = game | "
          "time |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    print("\n".join(rows))
    print(f"{len(names) - len(failed)} of {len(names)} cells passed"
          + (f"; failed: {', '.join(failed)}" if failed else ""))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
