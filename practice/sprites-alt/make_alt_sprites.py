#!/usr/bin/env python3
"""Draws the practice table's second art set (?art=alt) into practice/sprites-alt/*.bmp and
writes its index (index.js): the names the page loads from this folder instead of sprites/.

The alt art keeps everything the game's layout and the reader's colour tests fix: every sprite
has its default size and position, the page, felt, dark panel, orange bet line, card faces and
wild-green strip are the default ones, and the digits and ranks keep their text colours and
heights. Everything else gets other pixels: the landmarks (corners, bars, disc, button-screen
corner), the buttons and labels, the held marker, the prompt, the pick banner and target, the
suit pictures and the wild W are recoloured and carry a dot pattern; the digit and
rank fonts become scan-line fonts (every third row of ink left out). Checked here: no template
the reader has built in is found anywhere in the alt sprite it was cut from.

Deterministic: running it again gives the same bytes."""

import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT = os.path.join(HERE, '..', 'sprites')
sys.path.insert(0, os.path.join(HERE, '..', 'pylib'))
import pixels  # noqa: E402

# Pictures whose pixels the game leaves open.
PICTURES = ['corner157', 'corner175', 'bar996', 'bar997', 'bar998', 'disc', 'box_tl',
            'suit1_C', 'suit1_D', 'suit1_H', 'suit1_S', 'suit2_C', 'suit2_D', 'suit2_H',
            'suit2_S', 'wildW', 'target', 'bpl', 'betmax', 'label_deal', 'label_draw', 'held1',
            'held2', 'prompt1', 'prompt2', 'banner', 'yellowbtn']
# Glyph sprites: (name, ink colour); the ink colours are the reader's text colours.
TOKEN_INK = (202, 213, 215)
BET_INK = (253, 232, 0)
RANK_INKS = {'b': (0, 0, 0), 'r': (191, 0, 0)}
# The pick target's search draws pure green rings; the target must never hold that colour.
PURE_GREEN = (0, 255, 0)


def glyph_sprites():
    out = []
    for d in '0123456789':
        out += [(f'tokA_{d}', TOKEN_INK), (f'tokB_{d}', TOKEN_INK)]
    for d in '123':
        out.append((f'bet_{d}', BET_INK))
    # Every rank sprite the default set has (rank<style>_<char>_v<n>_<b|r>: each character of
    # the card-rank font in its several shapes), in the ink its name gives.
    for name in sorted(os.listdir(DEFAULT)):
        stem, ext = os.path.splitext(name)
        if ext == '.bmp' and stem.startswith('rank') and stem[-1] in RANK_INKS:
            out.append((stem, RANK_INKS[stem[-1]]))
    return out


def recolour(rgb, x, y):
    r, g, b = rgb
    out = (b, r, g)
    # Greys (white and black among them) keep their colour under the rotation: a dot pattern
    # changes them too.
    if max(rgb) - min(rgb) < 40 and (x + 2 * y) % 5 == 0:
        out = (255 - r, (g + 128) % 256, 255 - b)
    if out == PURE_GREEN:
        out = (0, 254, 0)
    return out


def alt_picture(img):
    out = pixels.Image(img.width, img.height)
    for y in range(img.height):
        for x in range(img.width):
            out.put(x, y, recolour(img.get(x, y), x, y))
    return out


def alt_glyph(img, ink):
    """The scan-line font: ink left out on every third row, unless that would leave a column of
    the glyph without ink (the reader would cut it in two there)."""
    ground = next((img.get(x, y) for y in range(img.height) for x in range(img.width)
                   if img.get(x, y) != ink), (255, 255, 255))
    out = pixels.Image(img.width, img.height, [bytearray(r) for r in img.rows])
    for x in range(img.width):
        ink_rows = [y for y in range(img.height) if img.get(x, y) == ink]
        kept = [y for y in ink_rows if y % 3 != 1]
        if ink_rows and not kept:
            continue
        for y in ink_rows:
            if y % 3 == 1:
                out.put(x, y, ground)
    return out


def templates():
    """(id, sprite, left, top, width, height, tolerance) of the reader's built-in templates."""
    rows = []
    for line in open(os.path.join(DEFAULT, 'templates.txt')):
        if line.strip() and not line.startswith('#'):
            f = line.split()
            rows.append((int(f[0]), f[1]) + tuple(int(v) for v in f[2:7]))
    return rows


def found_in(picture, templ, tolerance):
    for top in range(picture.height - templ.height + 1):
        for left in range(picture.width - templ.width + 1):
            if all(abs(a - b) <= tolerance
                   for y in range(templ.height)
                   for a, b in zip(picture.rows[top + y][3 * left:3 * (left + templ.width)],
                                   templ.rows[y])):
                return True
    return False


def main():
    made = {}
    for name in PICTURES:
        made[name] = alt_picture(pixels.read_bmp(os.path.join(DEFAULT, name + '.bmp')))
    for name, ink in glyph_sprites():
        made[name] = alt_glyph(pixels.read_bmp(os.path.join(DEFAULT, name + '.bmp')), ink)

    failures = []
    for tid, sprite, left, top, width, height, tolerance in templates():
        if sprite not in made:
            failures.append(f'template {tid}: sprite {sprite} has no alt picture')
            continue
        templ = pixels.read_bmp(os.path.join(DEFAULT, sprite + '.bmp')).crop(left, top, width,
                                                                             height)
        if found_in(made[sprite], templ, tolerance):
            failures.append(f'template {tid} is still found in the alt {sprite}')
    if any(made['target'].get(x, y) == PURE_GREEN
           for y in range(made['target'].height) for x in range(made['target'].width)):
        failures.append('the alt target holds pure green')
    if failures:
        sys.stderr.write('\n'.join(failures) + '\n')
        return 1

    for name, img in made.items():
        pixels.write_bmp(os.path.join(HERE, name + '.bmp'), img)
    with open(os.path.join(HERE, 'index.js'), 'w') as out:
        out.write('// Generated by make_alt_sprites.py: the sprites ?art=alt loads from this '
                  'folder.\n')
        out.write('window.PRACTICE_ALT_SPRITES = [\n')
        for name in sorted(made):
            out.write(f'    "{name}",\n')
        out.write('];\n')
    print(f'{len(made)} alt sprites written')
    return 0


if __name__ == '__main__':
    sys.exit(main())
