#!/usr/bin/env python3
"""Checks the practice fixture set against the reader's templates and glyph sets.

    check_fixtures.py CHECKER SOURCE_DIR

From each frame's ground truth (the sprites the page drew) it works out where every template
must appear, unless a later sprite covers it; then the C++ checker searches every frame for
every template at the reader's tolerance and fails on a missing or an extra match. It also
fails when a template or a glyph of the three sets occurs in no frame."""

import json
import os
import subprocess
import sys
import tempfile


def load_templates(source):
    templates = {}
    for line in open(os.path.join(source, 'practice', 'sprites', 'templates.txt')):
        if line.strip() and not line.startswith('#'):
            tid, sprite, left, top, width, height, tol = line.split()
            templates[int(tid)] = (sprite, int(left), int(top), int(width), int(height), int(tol))
    return templates


def load_glyphs(source):
    glyphs = []
    for line in open(os.path.join(source, 'practice', 'sprites', 'glyphs.txt')):
        if line.strip() and not line.startswith('#'):
            glyph_set, ch, sprite = line.split()[:3]
            glyphs.append((int(glyph_set), ch, sprite))
    return glyphs


def overlaps(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def placements(draws, templates, size):
    out = []
    for i, (sprite, x, y, sx, sy, w, h) in enumerate(draws):
        for tid, (tsprite, cx, cy, tw, th, _) in templates.items():
            if tsprite != sprite or cx < sx or cy < sy or cx + tw > sx + w or cy + th > sy + h:
                continue
            left, top = x + cx - sx, y + cy - sy
            rect = (left, top, left + tw, top + th)
            if left < 0 or top < 0 or rect[2] > size[0] or rect[3] > size[1]:
                continue
            covered = any(overlaps(rect, (d[1], d[2], d[1] + d[5], d[2] + d[6]))
                          for d in draws[i + 1:])
            if not covered:
                out.append((tid, left, top))
    return out


def main(argv):
    if len(argv) != 3:
        sys.stderr.write('usage: check_fixtures.py CHECKER SOURCE_DIR\n')
        return 2
    checker, source = argv[1], argv[2]
    fixtures = os.path.join(source, 'tests', 'fixtures', 'practice')
    templates = load_templates(source)
    glyphs = load_glyphs(source)
    states = json.load(open(os.path.join(fixtures, 'states.json')))
    drawn = set()
    lines = [f'template {tid} {t[5]}' for tid, t in sorted(templates.items())]
    for entry in states:
        record = json.load(open(os.path.join(fixtures, entry['name'] + '.json')))
        if 'draws' not in record:
            continue
        lines.append('frame ' + os.path.join(fixtures, entry['name'] + '.png'))
        for tid, left, top in placements(record['draws'], templates, record['size']):
            lines.append(f'expect {tid} {left} {top}')
        drawn.update(d[0] for d in record['draws'])
    problems = []
    if len(states) < 40:
        problems.append(f'only {len(states)} frames in the fixture set')
    for glyph_set, ch, sprite in glyphs:
        variants = {sprite}
        if sprite.startswith('rank1_'):  # the same shape on the second card style
            variants.add('rank2_' + sprite[len('rank1_'):])
        for name in list(variants):
            if name.endswith('_b'):
                variants.add(name[:-2] + '_r')
        if not variants & drawn:
            problems.append(f'glyph {ch} of set {glyph_set} ({sprite}) occurs in no frame')
    for problem in problems:
        print(problem)
    with tempfile.NamedTemporaryFile('w', suffix='.txt', delete=False) as manifest:
        manifest.write('\n'.join(lines) + '\n')
    try:
        result = subprocess.run([checker, manifest.name,
                                 os.path.join(source, 'res', 'templates')], check=False)
    finally:
        os.unlink(manifest.name)
    return 1 if problems or result.returncode != 0 else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
