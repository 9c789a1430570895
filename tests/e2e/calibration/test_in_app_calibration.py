#!/usr/bin/env python3
"""The companion's own calibration dialog against the practice table's alt art, end to end:

1. Without a calibration the companion does not find the alt-art table: it watches the page
   for a while, its status stays "Searching for game area", it counts no game and clicks
   nothing.
2. `practice/session.py --art alt --calibrate --autoplay`: the page shows the calibration
   states one after another, the session types what each shows into the dialog (Options >
   Calibrate for the live game) and presses Capture, clicks the button screen's corner in the
   captured picture, presses Save; the companion saves the folder in its data folder, puts it
   in force, and then plays HANDS hands on the alt art: every decision as the hold strategy
   says, no stray click, no click outside, games and tokens as the table's.

usage: test_in_app_calibration.py BUILD_DIR     (exit 77: no Chromium or Xvfb here)
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[3]
sys.path.insert(0, str(ROOT / "practice"))
import session as practice  # noqa: E402

HANDS = 5
WATCH_S = 8  # more than two of the reader's scan cycles (six ticks of 0.5 s each)


def uncalibrated_companion_finds_nothing(build_dir, folder):
    failures = []
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    os.environ.pop("DISPLAY", None)
    with practice.Session(folder, build_dir, seed=7) as session:
        session.art = "alt"
        session.start()
        time.sleep(WATCH_S)
        code = session.close_companion()
        report = dict(line.split("=", 1) for line in session.report_path.read_text().splitlines()
                      if "=" in line)
        clicks = session.page_events("click")
    os.environ.clear()
    os.environ.update(env)
    if code != 0:
        failures.append(f"the companion exited with {code}")
    # (In lower case while a page zoom reset waits for the browser to come to the front.)
    if (report.get("status") or "").lower() != "searching for game area":
        failures.append(f"uncalibrated, the companion's status was {report.get('status')!r}")
    if report.get("games") != "0" or clicks:
        failures.append(f"uncalibrated, the companion counted {report.get('games')} games and "
                        f"clicked {len(clicks)} times")
    print(f"uncalibrated: status {report.get('status')!r}, games {report.get('games')}, "
          f"{len(clicks)} clicks on the page")
    return failures


def calibrated_in_app_plays(build_dir, folder):
    failures = []
    env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
    result = subprocess.run(
        [sys.executable, str(ROOT / "practice" / "session.py"), "--build-dir", str(build_dir),
         "--art", "alt", "--calibrate", "--autoplay", "--hands", str(HANDS), "--seed", "7",
         "--folder", str(folder)],
        capture_output=True, text=True, timeout=1500, env=env)
    print(result.stdout, end="")
    print(result.stderr, end="", file=sys.stderr)
    kept = [l for l in result.stdout.splitlines()
            if l.startswith("practice: calibration: cal-") and " kept:" in l]
    slides = len(practice.calibration_slides())
    if len(kept) != slides:
        failures.append(f"{len(kept)} of {slides} captures kept by the dialog")
    calibration = folder / "companion" / "data" / "runevault-zindle" / "calibration"
    pictures = sorted(calibration.glob("*.bmp")) if calibration.is_dir() else []
    glyphs = calibration / "glyphs.txt"
    if not pictures or not glyphs.is_file():
        failures.append(f"no calibration saved in {calibration}: "
                        f"{sorted(p.name for p in calibration.glob('*'))}"
                        if calibration.is_dir() else f"no calibration folder {calibration}")
    line = next((l for l in result.stdout.splitlines() if l.startswith("summary ")), "")
    summary = dict(field.split("=", 1) for field in line.split()[1:])
    if result.returncode != 0 or not summary:
        failures.append(f"the session ended with {result.returncode} and no summary")
        return failures
    if int(summary["hands"]) < HANDS:
        failures.append(f"{summary['hands']} hands played, {HANDS} wanted")
    if summary["decisions_ok"] != summary["decisions"]:
        failures.append(f"{summary['decisions_ok']} of {summary['decisions']} decisions")
    for key in ("stray_clicks", "outside_clicks", "overlay_clicks"):
        if summary[key] != "0":
            failures.append(f"{key}={summary[key]}")
    if summary["tokens_game"] != summary["tokens_companion"]:
        failures.append(f"tokens: game {summary['tokens_game']}, companion "
                        f"{summary['tokens_companion']}")
    return failures


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    if not shutil.which("chromium") or not shutil.which("Xvfb"):
        print("in_app_calibration_e2e: needs chromium and Xvfb")
        return 77
    with tempfile.TemporaryDirectory(prefix="zindle-in-app-calibration-") as work:
        work = pathlib.Path(work)
        failures = uncalibrated_companion_finds_nothing(build_dir, work / "uncalibrated")
        failures += calibrated_in_app_plays(build_dir, work / "calibrated")
        for failure in failures:
            print("in_app_calibration_e2e: " + failure)
        if failures:
            kept = pathlib.Path(tempfile.gettempdir()) / "zindle-in-app-calibration-failed"
            shutil.rmtree(kept, ignore_errors=True)
            shutil.copytree(work, kept, ignore=shutil.ignore_patterns("zindle-chromium-*"))
            print(f"in_app_calibration_e2e: the sessions' files are kept in {kept}")
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
