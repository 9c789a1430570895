#!/usr/bin/env python3
"""Reads every practice-table fixture frame with `zindle-tool read` (the real screen reader
on the in-memory desktop) and compares what it reads with the frame's ground truth.

usage: check_fixture_reads.py ZINDLE_TOOL FIXTURE_DIR [--calibration DIR]
"""
import json
import pathlib
import subprocess
import sys

# A frame whose landmark is only an anchor bar keeps the screen kind a running reader already
# had; this table frame gives it one first.
PRIMER = "bet-157-tl.png"


CALIBRATION = []


def read(tool, frame, after=None):
    command = [tool, "read", str(frame)] + CALIBRATION
    if after is not None:
        command += ["--after", str(after)]
    result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    # zindle-tool says on stderr why it fails; a failure without a word is the emulator's
    # (under Wine on a busy machine, now and then a process ends so before it has run): it
    # is run once more. A misread prints its fields and fails as before.
    if result.returncode != 0 and not result.stdout and not result.stderr:
        result = subprocess.run(command, capture_output=True, text=True, timeout=60)
    fields = {}
    for line in result.stdout.splitlines():
        key, _, value = line.partition("=")
        fields[key] = value
    return result.returncode, fields, result.stderr


def main():
    tool, fixtures = sys.argv[1], pathlib.Path(sys.argv[2])
    if len(sys.argv) == 5 and sys.argv[3] == "--calibration":
        CALIBRATION.extend(["--calibration", sys.argv[4]])
    # Every frame NAME.png has its ground truth beside it in NAME.json.
    frames = sorted(p for p in fixtures.glob("*.json") if p.with_suffix(".png").exists())
    if not frames:
        print(f"no fixtures in {fixtures}")
        return 1
    failures = []
    for truth_path in frames:
        truth = json.loads(truth_path.read_text())["reader"]
        frame = truth_path.with_suffix(".png")
        code, got, stderr = read(tool, frame)
        if got.get("kind") == "0" and truth["kind"] != 0:
            code, got, stderr = read(tool, frame, fixtures / PRIMER)
        name = truth_path.stem
        if code != 0:
            failures.append(f"{name}: exit {code}: {stderr.strip()}")
            continue
        expected = {
            "state": truth["state"],
            "kind": str(truth["kind"]),
            "anchor": f"{truth['anchor'][0]},{truth['anchor'][1]}",
        }
        if "cards" in truth:
            expected["cards"] = " ".join(truth["cards"])
        if truth["kind"] == 3 and "bet" in truth and "X" not in truth["state"][21]:
            expected["bet"] = str(truth["bet"])
        if "tokens" in truth:
            expected["tokens"] = str(truth["tokens"])
        if truth.get("picks"):
            # The reader's random pick quadrant is fixed to 1 by the tool.
            expected["picks"] = " ".join(f"{x},{y}" for x, y in truth["picks"]["1"])
        for key, value in expected.items():
            if got.get(key) != value:
                failures.append(f"{name}: {key}={got.get(key)!r}, expected {value!r}")
    print(f"{len(frames)} frames read, {len(failures)} mismatches")
    for failure in failures:
        print("  " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
