#!/usr/bin/env python3
"""Regenerates the templates and the glyph table into a temporary folder and fails when they
differ from the committed res/templates/*.bmp and recog/GlyphTables.generated.cpp.

    check_generated.py GEN_TEMPLATES GEN_GLYPHS SOURCE_DIR"""

import filecmp
import os
import subprocess
import sys
import tempfile


def main(argv):
    if len(argv) != 4:
        sys.stderr.write('usage: check_generated.py GEN_TEMPLATES GEN_GLYPHS SOURCE_DIR\n')
        return 2
    gen_templates, gen_glyphs, source = argv[1:]
    sprites = os.path.join(source, 'practice', 'sprites')
    committed = os.path.join(source, 'res', 'templates')
    failures = []
    with tempfile.TemporaryDirectory() as tmp:
        subprocess.run([gen_templates, sprites, os.path.join(sprites, 'templates.txt'), tmp],
                       check=True)
        fresh = sorted(os.listdir(tmp))
        old = sorted(n for n in os.listdir(committed) if n.endswith('.bmp'))
        if fresh != old:
            failures.append(f'template files differ: generated {fresh}, committed {old}')
        for name in fresh:
            if name in old and not filecmp.cmp(os.path.join(tmp, name),
                                               os.path.join(committed, name), shallow=False):
                failures.append(f'res/templates/{name} differs from a fresh generation')
        table = os.path.join(tmp, 'GlyphTables.generated.cpp')
        subprocess.run([gen_glyphs, sprites, os.path.join(sprites, 'glyphs.txt'), table],
                       check=True)
        if not filecmp.cmp(table, os.path.join(source, 'recog', 'GlyphTables.generated.cpp'),
                           shallow=False):
            failures.append('recog/GlyphTables.generated.cpp differs from a fresh generation')
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
