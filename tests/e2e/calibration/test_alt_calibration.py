#!/usr/bin/env python3
"""The alt art end to end: zindle-tool calibrate on the eleven alt-art calibration screenshots,
then the practice session (`practice/session.py --art alt --calibration DIR --autoplay`) on a
private display: every decision as the hold strategy says, no stray click, no click outside.

usage: test_alt_calibration.py BUILD_DIR     (exit 77: no Chromium or Xvfb here)
"""
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[3]
HANDS = 5


def main():
    build_dir = pathlib.Path(sys.argv[1]).resolve()
    if not shutil.which("chromium") or not shutil.which("Xvfb"):
        print("calibration_e2e: needs chromium and Xvfb")
        return 77
    tool = build_dir / "tools" / "zindle-tool" / "zindle-tool"
    shots = sorted((ROOT / "tests" / "fixtures" / "practice-alt").glob("cal-*.png"))
    with tempfile.TemporaryDirectory(prefix="zindle-calibration-e2e-") as work:
        calibration = pathlib.Path(work) / "calibration"
        args = [str(tool), "calibrate", str(calibration)]
        for shot in shots:
            args += [str(shot), str(shot.with_suffix(".json"))]
        subprocess.run(args, check=True, timeout=300)
        env = {k: v for k, v in os.environ.items() if k != "DISPLAY"}
        result = subprocess.run(
            [sys.executable, str(ROOT / "practice" / "session.py"), "--build-dir",
             str(build_dir), "--art", "alt", "--calibration", str(calibration), "--autoplay",
             "--hands", str(HANDS), "--seed", "7", "--folder", str(pathlib.Path(work) / "s")],
            capture_output=True, text=True, timeout=1100, env=env)
        print(result.stdout, end="")
        print(result.stderr, end="", file=sys.stderr)
        line = next((l for l in result.stdout.splitlines() if l.startswith("summary ")), "")
        summary = dict(field.split("=", 1) for field in line.split()[1:])
        failures = []
        if result.returncode != 0 or not summary:
            failures.append(f"the session ended with {result.returncode} and no summary")
        else:
            if int(summary["hands"]) < HANDS:
                failures.append(f"{summary['hands']} hands played, {HANDS} wanted")
            if summary["decisions_ok"] != summary["decisions"]:
                failures.append(f"{summary['decisions_ok']} of {summary['decisions']} decisions")
            for key in ("stray_clicks", "outside_clicks"):
                if summary[key] != "0":
                    failures.append(f"{key}={summary[key]}")
        for failure in failures:
            print("calibration_e2e: " + failure)
        return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
