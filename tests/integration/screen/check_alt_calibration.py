#!/usr/bin/env python3
"""The practice table's second art set and calibration, end to end through zindle-tool:
with the built-in pictures and fonts the reader finds no table in any alt-art frame; after
`zindle-tool calibrate` on the eleven calibration screenshots, every fixture state re-rendered in
the alt art reads exactly as its ground truth says.

usage: check_alt_calibration.py ZINDLE_TOOL ALT_FIXTURE_DIR
"""
import pathlib
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent


def main():
    tool, fixtures = sys.argv[1], pathlib.Path(sys.argv[2])
    shots = sorted(fixtures.glob("cal-*.png"))
    states = sorted((fixtures / "states").glob("*.png"))
    if len(shots) != 11 or len(states) < 42:
        print(f"expected 11 calibration shots and 42 states in {fixtures}")
        return 1
    failures = []
    for frame in shots + states:
        result = subprocess.run([tool, "read", str(frame)], capture_output=True, text=True,
                                timeout=60)
        out = result.stdout
        if result.returncode != 0:
            failures.append(f"{frame.name}: zindle-tool read ended with {result.returncode}: "
                            f"{result.stderr.strip()[:500]!r}")
        elif "anchor=0,0\n" not in out or "state=.......................\n" not in out:
            failures.append(f"{frame.name}: the built-ins read a table: {out.splitlines()[:3]}")
    print(f"{len(shots) + len(states)} alt-art frames read with the built-ins, "
          f"{len(failures)} found a table")
    with tempfile.TemporaryDirectory(prefix="zindle-alt-calibration-") as folder:
        calibration = pathlib.Path(folder) / "calibration"
        args = [tool, "calibrate", str(calibration)]
        for shot in shots:
            args += [str(shot), str(shot.with_suffix(".json"))]
        result = subprocess.run(args, capture_output=True, text=True, timeout=600)
        print(result.stdout, end="")
        if result.returncode != 0:
            print(result.stderr, end="")
            return 1
        reads = subprocess.run([sys.executable, str(HERE / "check_fixture_reads.py"), tool,
                                str(fixtures / "states"), "--calibration", str(calibration)],
                               capture_output=True, text=True, timeout=1200)
        print(reads.stdout, end="")
        if reads.returncode != 0:
            failures.append("the calibrated reader misread alt-art states")
    for failure in failures:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
