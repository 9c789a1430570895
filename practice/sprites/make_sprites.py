#!/usr/bin/env python3
"""Draws every sprite of the practice table into practice/sprites/*.bmp and writes the sprite
index the page loads (index.js). Deterministic: running it again gives the same bytes.

The BMP files are the source of truth: the page draws them unchanged, and the template and glyph
generators in tools/ cut their pictures from the same files."""

import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'pylib'))
import pixels  # noqa: E402

# 5 x 7 base font; '#' is ink.
F57 = {
    '0': ['.###.', '#...#', '#..##', '#.#.#', '##..#', '#...#', '.###.'],
    '1': ['..#..', '.##..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    '2': ['.###.', '#...#', '....#', '...#.', '..#..', '.#...', '#####'],
    '3': ['####.', '....#', '....#', '.###.', '....#', '....#', '####.'],
    '4': ['...#.', '..##.', '.#.#.', '#..#.', '#####', '...#.', '...#.'],
    '5': ['#####', '#....', '####.', '....#', '....#', '#...#', '.###.'],
    '6': ['..##.', '.#...', '#....', '####.', '#...#', '#...#', '.###.'],
    '7': ['#####', '....#', '...#.', '..#..', '.#...', '.#...', '.#...'],
    '8': ['.###.', '#...#', '#...#', '.###.', '#...#', '#...#', '.###.'],
    '9': ['.###.', '#...#', '#...#', '.####', '....#', '...#.', '.##..'],
    'A': ['.###.', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'B': ['####.', '#...#', '#...#', '####.', '#...#', '#...#', '####.'],
    'C': ['.###.', '#...#', '#....', '#....', '#....', '#...#', '.###.'],
    'D': ['####.', '#...#', '#...#', '#...#', '#...#', '#...#', '####.'],
    'E': ['#####', '#....', '#....', '####.', '#....', '#....', '#####'],
    'F': ['#####', '#....', '#....', '####.', '#....', '#....', '#....'],
    'G': ['.###.', '#...#', '#....', '#.###', '#...#', '#...#', '.####'],
    'H': ['#...#', '#...#', '#...#', '#####', '#...#', '#...#', '#...#'],
    'I': ['.###.', '..#..', '..#..', '..#..', '..#..', '..#..', '.###.'],
    'J': ['..###', '...#.', '...#.', '...#.', '...#.', '#..#.', '.##..'],
    'K': ['#...#', '#..#.', '#.#..', '##...', '#.#..', '#..#.', '#...#'],
    'L': ['#....', '#....', '#....', '#....', '#....', '#....', '#####'],
    'M': ['#...#', '##.##', '#.#.#', '#.#.#', '#...#', '#...#', '#...#'],
    'N': ['#...#', '##..#', '#.#.#', '#..##', '#...#', '#...#', '#...#'],
    'O': ['.###.', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'P': ['####.', '#...#', '#...#', '####.', '#....', '#....', '#....'],
    'V': ['#...#', '#...#', '#...#', '#...#', '#...#', '.#.#.', '..#..'],
    'Q': ['.###.', '#...#', '#...#', '#...#', '#.#.#', '#..#.', '.##.#'],
    'R': ['####.', '#...#', '#...#', '####.', '#.#..', '#..#.', '#...#'],
    'S': ['.####', '#....', '#....', '.###.', '....#', '....#', '####.'],
    'T': ['#####', '..#..', '..#..', '..#..', '..#..', '..#..', '..#..'],
    'U': ['#...#', '#...#', '#...#', '#...#', '#...#', '#...#', '.###.'],
    'W': ['#...#', '#...#', '#...#', '#.#.#', '#.#.#', '##.##', '#...#'],
    'X': ['#...#', '#...#', '.#.#.', '..#..', '.#.#.', '#...#', '#...#'],
    'Y': ['#...#', '#...#', '.#.#.', '..#..', '..#..', '..#..', '..#..'],
    '/': ['....#', '...#.', '...#.', '..#..', '.#...', '.#...', '#....'],
}
# The ten of the card ranks is one glyph: the 1 touches the 0, so no empty column splits it.
TEN = ['.#..###.', '##.#...#', '.#.#..##', '.#.#.#.#', '.#.##..#', '.#.#...#', '###..###']


def bold(rows):
    """Ink of the glyph and of the glyph moved one column right: one column wider."""
    out = []
    for row in rows:
        w = len(row) + 1
        line = ''
        for c in range(w):
            ink = (c < len(row) and row[c] == '#') or (c >= 1 and row[c - 1] == '#')
            line += '#' if ink else '.'
        out.append(line)
    return out


def scale(rows, xscale, rowmap):
    return [''.join(ch * xscale for ch in rows[r]) for r in rowmap]


ROWS21 = [r for r in range(7) for _ in range(3)]
ROWS20 = [0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 6, 6, 6]
# The first token font as the game draws it: 13 rows by 8 columns, strokes three wide.
TOKEN13 = {
    '8': ['..####..', '.######.', '###..###', '###..###', '###..###', '.######.', '..####..',
          '.##..##.', '###..###', '###..###', '###..###', '.######.', '..####..'],
    '0': ['..####..', '.######.', '###..###', '###..###', '###..###', '###..###', '###..###',
          '###..###', '###..###', '###..###', '###..###', '.######.', '..####..'],
    '1': ['...###..', '..####..', '.#####..', '...###..', '...###..', '...###..', '...###..',
          '...###..', '...###..', '...###..', '...###..', '.#######', '.#######'],
    '2': ['..####..', '.######.', '###..###', '.....###', '.....###', '....###.', '...###..',
          '..###...', '.###....', '###.....', '###.....', '########', '########'],
    '3': ['..####..', '.######.', '###..###', '.....###', '.....###', '..#####.', '..#####.',
          '.....###', '.....###', '.....###', '###..###', '.######.', '..####..'],
    '4': ['....###.', '...####.', '..#####.', '.###.##.', '###..##.', '###..##.', '########',
          '########', '.....##.', '.....##.', '.....##.', '.....##.', '.....##.'],
    '5': ['########', '########', '###.....', '###.....', '######..', '#######.', '.....###',
          '.....###', '.....###', '.....###', '###..###', '.######.', '..####..'],
    '6': ['..####..', '.######.', '###..###', '###.....', '###.....', '######..', '#######.',
          '###..###', '###..###', '###..###', '###..###', '.######.', '..####..'],
    '7': ['########', '########', '.....###', '.....###', '....###.', '....###.', '...###..',
          '...###..', '..###...', '..###...', '..###...', '..###...', '..###...'],
    '9': ['..####..', '.######.', '###..###', '###..###', '###..###', '###..###', '.#######',
          '..######', '.....###', '.....###', '###..###', '.######.', '..####..'],
}

ROWS13 = [0, 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6]
ROWS11 = [0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 6]

RANK_CHARS = ['2', '3', '4', '5', '6', '7', '8', '9', 'T', 'J', 'Q', 'K', 'A']

SPRITES = {}


def mask_image(rows, ink, ground):
    img = pixels.Image(len(rows[0]), len(rows), fill=ground)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == '#':
                img.put(x, y, ink)
    return img


def add(name, img):
    SPRITES[name] = img


def solid(w, h, rgb):
    return pixels.Image(w, h, fill=rgb)


def text_rows(text, xscale=1, rowmap=None, spacing=1):
    rowmap = rowmap or list(range(7))
    glyphs = [F57[ch] if ch != ' ' else ['...'] * 7 for ch in text]
    rows = []
    for r in rowmap:
        line = ''
        for i, g in enumerate(glyphs):
            line += ''.join(ch * xscale for ch in g[r])
            if i + 1 < len(glyphs):
                line += '.' * spacing
        rows.append(line)
    return rows


def draw_text(img, text, left, top, ink, xscale=1, rowmap=None, spacing=1):
    rows = text_rows(text, xscale, rowmap, spacing)
    for y, row in enumerate(rows):
        for x, ch in enumerate(row):
            if ch == '#' and 0 <= left + x < img.width and 0 <= top + y < img.height:
                img.put(left + x, top + y, ink)
    return len(rows[0])


def text_width(text, xscale=1, spacing=1):
    return len(text_rows(text, xscale, None, spacing)[0])


# ---- colours -------------------------------------------------------------------------------
PAGE = (20, 24, 32)
FELT_A = (12, 84, 56)
FELT_B = (16, 92, 62)
PANEL = (33, 33, 33)
ORANGE = (255, 150, 0)
CREAM = (250, 240, 215)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
RED_TEXT = (191, 0, 0)
TOKEN_INK = (202, 213, 215)
BET_INK = (253, 232, 0)
WILD_GREEN = (38, 119, 5)


def make_tiles():
    add('page', solid(8, 8, PAGE))
    felt = solid(8, 8, FELT_A)
    for x, y in [(1, 1), (5, 2), (3, 5), (7, 6), (0, 4)]:
        felt.put(x, y, FELT_B)
    add('felt', felt)
    add('panel', solid(8, 8, PANEL))
    board = solid(8, 8, (48, 22, 70))
    for x, y in [(2, 2), (6, 6)]:
        board.put(x, y, (56, 28, 80))
    add('board', board)
    add('black', solid(8, 8, BLACK))


def make_anchor_looks():
    # 157: dark maroon square, darker inner corner, a lighter rim on top and left.
    img = solid(15, 15, (96, 16, 24))
    for i in range(15):
        img.put(i, 0, (132, 34, 44))
        img.put(0, i, (132, 34, 44))
    for y in range(8, 15):
        for x in range(8, 15):
            img.put(x, y, (52, 6, 12))
    add('corner157', img)
    # 175: red frame corner with a gold L.
    img = solid(11, 11, (176, 22, 22))
    for i in range(11):
        img.put(i, 1, (232, 184, 44))
        img.put(1, i, (232, 184, 44))
        img.put(i, 0, (110, 10, 10))
        img.put(0, i, (110, 10, 10))
    for y in range(5, 11):
        for x in range(5, 11):
            img.put(x, y, (90, 12, 12))
    add('corner175', img)

    def bar(name, w, h, green_of_row):
        img = pixels.Image(w, h)
        for y in range(h):
            g = green_of_row(y)
            for x in range(w):
                edge = x == 0 or x == w - 1
                img.put(x, y, (235 if edge else 255, max(0, g - (25 if edge else 0)), 0))
        add(name, img)

    bar('bar998', 7, 23, lambda y: 120 + y * 110 // 22)
    bar('bar997', 6, 25, lambda y: 230 - y * 110 // 24)
    bar('bar996', 7, 25, lambda y: 120 + 120 * (12 - abs(y - 12)) // 12)
    # Orange underline of the bet box; the bar's confirmation counts these pixels.
    img = solid(24, 4, ORANGE)
    for x in range(24):
        img.put(x, 3, (200, 110, 0))
    add('betline', img)


def make_disc():
    img = solid(28, 22, (14, 70, 48))
    cx, cy = 13.5, 10.5
    for y in range(22):
        for x in range(28):
            d = ((x - cx) / 12.5) ** 2 + ((y - cy) / 9.5) ** 2
            if d <= 1.0:
                light = ((x - 9) / 6.0) ** 2 + ((y - 6) / 4.0) ** 2 <= 1.0
                img.put(x, y, (84, 98, 124) if light else (50, 60, 80))
            elif d <= 1.25:
                img.put(x, y, (30, 36, 50))
    add('disc', img)


def make_token_digits():
    for d in '0123456789':
        add(f'tokA_{d}', mask_image(TOKEN13[d], TOKEN_INK, BLACK))
        add(f'tokB_{d}', mask_image(scale(F57[d], 2, ROWS11), TOKEN_INK, BLACK))
    box = solid(104, 22, BLACK)
    for x in range(104):
        box.put(x, 0, (96, 96, 104))
        box.put(x, 21, (96, 96, 104))
    for y in range(22):
        box.put(0, y, (96, 96, 104))
        box.put(103, y, (96, 96, 104))
    add('tokenbox', box)
    label = solid(44, 9, FELT_A)
    draw_text(label, 'TOKENS', 1, 1, (230, 230, 200))
    add('tokenlabel', label)


def make_bet():
    for d in '123':
        add(f'bet_{d}', mask_image(scale(bold(F57[d]), 2, ROWS13), BET_INK, BLACK))
    box = solid(27, 30, BLACK)
    for i in range(27):
        box.put(i, 0, (80, 80, 80))
        box.put(i, 29, (80, 80, 80))
    for i in range(30):
        box.put(0, i, (80, 80, 80))
        box.put(26, i, (80, 80, 80))
    add('betbox', box)


# The card ranks as the game's table holds them, in its order: 42 shapes, 20 or 21 rows each.
# A character has as many shapes as records in that order, so the game draws a rank a little
# differently from card to card; variant k of a character is its k-th record.
RANK_ORDER = '8 J 3 9 2 4 Q Q 5 K 6 A T 2 5 4 7 9 7 3 K Q K Q K Q Q 7 T 7 T A 9 T T T T 3 3 2 6 6'.split()
# Row heights of the seven font rows (20 or 21 rows in all) and column widths.
RANK_SHAPES = [
    # (bold, heights of the 7 rows, widen the first column by one)
    (False, [3, 3, 3, 3, 3, 3, 3], False),
    (True, [3, 3, 3, 3, 3, 2, 3], False),
    (False, [3, 3, 3, 2, 3, 3, 3], False),
    (True, [2, 3, 3, 3, 3, 3, 4], False),
    (False, [2, 3, 3, 3, 3, 3, 4], True),
    (True, [3, 3, 2, 3, 3, 3, 3], True),
    (False, [3, 3, 3, 3, 3, 2, 3], True),
]


def rank_variants(ch):
    return RANK_ORDER.count(ch)


def rank_rows(ch, variant):
    is_bold, heights, wide_first = RANK_SHAPES[variant]
    base = TEN if ch == 'T' else F57[ch]
    if is_bold:
        base = bold(base)
    rowmap = [r for r in range(7) for _ in range(heights[r])]
    rows = [''.join(c * (3 if (i == 0 and wide_first) else 2) for i, c in enumerate(base[r]))
            for r in rowmap]
    return rows


def rank_sprite(style, ch, variant, colour):
    return f'rank{style}_{ch}_v{variant + 1}_{colour}'


def make_cards():
    seen = {}
    for ch in RANK_CHARS:
        for v in range(rank_variants(ch)):
            rows = rank_rows(ch, v)
            assert len(rows) in (20, 21) and len(rows[0]) <= 20, (ch, v)
            key = tuple(rows)
            assert key not in seen, (ch, v, seen.get(key))
            seen[key] = (ch, v)
    for style, ground in ((1, CREAM), (2, WHITE)):
        for ch in RANK_CHARS:
            for v in range(rank_variants(ch)):
                for colour, ink in (('b', BLACK), ('r', RED_TEXT)):
                    add(rank_sprite(style, ch, v, colour), mask_image(rank_rows(ch, v), ink, ground))
    face = solid(68, 90, CREAM)
    border = (150, 146, 136)
    for x in range(68):
        face.put(x, 0, border)
        face.put(x, 89, border)
    for y in range(90):
        face.put(0, y, border)
        face.put(67, y, border)
    add('face1', face)
    face = solid(68, 90, WHITE)
    border = (100, 110, 140)
    for x in range(68):
        face.put(x, 0, border)
        face.put(x, 1, border)
        face.put(x, 88, border)
        face.put(x, 89, border)
    for y in range(90):
        face.put(0, y, border)
        face.put(1, y, border)
        face.put(66, y, border)
        face.put(67, y, border)
    add('face2', face)
    back = solid(68, 90, (120, 20, 30))
    for y in range(90):
        for x in range(68):
            if x < 2 or y < 2 or x > 65 or y > 87:
                back.put(x, y, (240, 230, 220))
            elif (x + y) % 6 == 0 or (x - y) % 6 == 0:
                back.put(x, y, (170, 60, 60))
    add('back', back)
    # Suits: first style on cream, second on white; each 17 x 17.
    add('suit1_D', shape_image(17, 17, CREAM, RED_TEXT, diamond(8, 8, 6.5, 6.0)))
    add('suit1_H', shape_image(17, 17, CREAM, RED_TEXT, heart(8, 8, 6.0, 7.5)))
    add('suit1_C', shape_image(17, 17, CREAM, BLACK, club(8, 7, 3.2)))
    add('suit1_S', shape_image(17, 17, CREAM, BLACK, spade(8, 8, 4.0, 7.5)))
    add('suit2_D', shape_image(17, 17, WHITE, (200, 20, 40), diamond(8, 8, 6.0, 6.0)))
    add('suit2_H', shape_image(17, 17, WHITE, (200, 20, 40), heart(8, 8, 4.5, 8.5)))
    add('suit2_C', shape_image(17, 17, WHITE, (20, 20, 40), club(8, 7, 3.6)))
    add('suit2_S', shape_image(17, 17, WHITE, (20, 20, 40), spade(8, 8, 3.5, 7.5)))
    # Wild card, first look: a green W on cream in the rank corner.
    rows = scale(F57['W'], 2, [0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6, 6])
    w_img = pixels.Image(16, 14, fill=CREAM)
    w_img.blit(mask_image(rows, (30, 150, 40), CREAM), 3, 1)
    add('wildW', w_img)
    # Wild card, second look: a green emblem in the card's right strip, no rank corner.
    strip = solid(12, 44, (20, 70, 0))
    for y in range(1, 43):
        for x in range(1, 11):
            strip.put(x, y, WILD_GREEN)
    draw_text(strip, 'W', 3, 4, CREAM)
    add('wildstrip', strip)
    label = solid(30, 9, CREAM)
    draw_text(label, 'WILD', 3, 1, (30, 120, 40))
    add('wildlabel', label)


def diamond(cx, cy, a, b):
    return lambda x, y: abs(x - cx) / a + abs(y - cy) / b <= 1.0


def heart(cx, cy, rx, ry):
    def inside(x, y):
        u = (x - cx) / rx
        v = (y - cy) / ry
        lobe = min((u - 0.5) ** 2 + (v + 0.45) ** 2, (u + 0.5) ** 2 + (v + 0.45) ** 2) <= 0.3
        point = v >= -0.45 and abs(u) <= (1.0 - v) * 0.72 and v <= 1.0
        return lobe or point
    return inside


def spade(cx, cy, rx, ry):
    h = heart(cx, cy - 1, rx * 1.6, ry * 0.8)
    return lambda x, y: h(x, 2 * cy - 2 - y) or (abs(x - cx) <= 1 and cy + 2 <= y <= cy + 7)


def club(cx, cy, r):
    def inside(x, y):
        lobes = [(cx, cy - r), (cx - r, cy + r * 0.5), (cx + r, cy + r * 0.5)]
        if any((x - lx) ** 2 + (y - ly) ** 2 <= r * r for lx, ly in lobes):
            return True
        return abs(x - cx) <= 1 and cy <= y <= cy + 2 * r + 1
    return inside


def shape_image(w, h, ground, ink, inside):
    img = solid(w, h, ground)
    for y in range(h):
        for x in range(w):
            if inside(x, y):
                img.put(x, y, ink)
    return img


def make_held():
    img = solid(56, 19, (255, 250, 170))
    for x in range(56):
        img.put(x, 0, (200, 190, 90))
        img.put(x, 18, (200, 190, 90))
    for y in range(19):
        img.put(0, y, (200, 190, 90))
        img.put(55, y, (200, 190, 90))
    draw_text(img, 'HELD', 14, 6, (90, 70, 0))
    add('held1', img)
    img = solid(56, 19, (250, 232, 120))
    for x in range(56):
        img.put(x, 0, (150, 120, 20))
        img.put(x, 1, (150, 120, 20))
    for y in range(19):
        img.put(0, y, (150, 120, 20))
        img.put(1, y, (150, 120, 20))
    draw_text(img, 'HOLD', 14, 6, (110, 40, 0))
    add('held2', img)


def make_buttons():
    def gradient_button(name, w, h, rim, left, right, caption):
        img = solid(w, h, (60, 34, 100))
        for x in range(w):
            t = x / (w - 1)
            band = tuple(round(left[i] + (right[i] - left[i]) * t) for i in range(3))
            for y in range(1, 13):
                shade = (y - 1) * 5
                img.put(x, y, tuple(max(0, c - shade) for c in band))
        for x in range(w):
            img.put(x, 0, rim)
            img.put(x, h - 1, rim)
        for y in range(h):
            img.put(0, y, rim)
            img.put(w - 1, y, rim)
        img.put(0, 0, PANEL)
        img.put(w - 1, 0, PANEL)
        img.put(0, h - 1, PANEL)
        img.put(w - 1, h - 1, PANEL)
        for i, line in enumerate(caption):
            draw_text(img, line, (w - text_width(line)) // 2, 18 + 10 * i, (240, 240, 250))
        add(name, img)

    # Each face covers the whole rectangle a click for its button may land in.
    gradient_button('bpl', 56, 54, (200, 180, 255), (150, 60, 200), (40, 90, 230),
                    ['BET', 'LINE'])
    gradient_button('betmax', 54, 50, (255, 200, 120), (200, 40, 140), (60, 60, 240),
                    ['BET', 'MAX'])
    face = solid(80, 52, (110, 90, 160))
    for x in range(80):
        face.put(x, 0, (190, 170, 230))
        face.put(x, 51, (60, 40, 100))
    for y in range(52):
        face.put(0, y, (190, 170, 230))
        face.put(79, y, (60, 40, 100))
    add('dealface', face)
    for name, text, w, h in (('label_deal', 'DEAL', 60, 20), ('label_draw', 'DRAW', 64, 21)):
        img = solid(w, h, (225, 210, 245))
        draw_text(img, text, 2, 3, (20, 150, 40), xscale=2, rowmap=ROWS13[:] + [6], spacing=2)
        add(name, img)


def make_prompt():
    rng = random.Random(176)
    for name, top, other, body, caption in (
            ('prompt1', (235, 170, 100), (196, 128, 66), (214, 150, 86), (80, 40, 10)),
            ('prompt2', (250, 240, 205), (214, 200, 160), (236, 226, 190), (90, 70, 40))):
        img = solid(46, 30, body)
        for y in range(5):
            for x in range(46):
                img.put(x, y, other if rng.random() < 0.4 else top)
        for y in range(30):
            img.put(0, y, caption)
            img.put(45, y, caption)
        for x in range(46):
            img.put(x, 29, caption)
        draw_text(img, 'TAKE', 12, 9, caption)
        draw_text(img, 'WIN', 14, 18, caption)
        add(name, img)
    img = solid(76, 20, (240, 180, 110))
    for x in range(76):
        img.put(x, 0, (150, 90, 40))
        img.put(x, 19, (150, 90, 40))
    draw_text(img, 'PICK 3', 14, 3, (60, 60, 60), xscale=1, rowmap=ROWS13, spacing=2)
    add('banner', img)


def make_picks():
    img = solid(13, 14, (10, 20, 80))
    for y in range(1, 13):
        for x in range(1, 12):
            cell = ((x - 1) // 2 + (y - 1) // 2) % 2
            img.put(x, y, (40, 80, 200) if cell else (96, 146, 242))
    add('target', img)
    img = solid(13, 14, (90, 60, 10))
    for y in range(1, 13):
        for x in range(1, 12):
            img.put(x, y, (230, 190, 60))
    add('revealed', img)
    for d in '0123456789':
        add(f'small_{d}', mask_image(F57[d], (250, 240, 200), (48, 22, 70)))


def make_button_screen():
    blue = (30, 70, 200)
    inside = (220, 230, 250)
    radius = 12

    def corner():
        img = solid(23, 23, inside)
        for y in range(23):
            for x in range(23):
                dx = max(0, radius - x)
                dy = max(0, radius - y)
                dist = (dx * dx + dy * dy) ** 0.5
                if dist > radius:
                    img.put(x, y, PAGE)
                elif dist > radius - 4 or x < 4 or y < 4:
                    img.put(x, y, blue)
                elif x < 6 or y < 6:
                    img.put(x, y, (150, 180, 240))
        return img

    tl = corner()
    add('box_tl', tl)
    flipped_x = pixels.Image(23, 23)
    flipped_y = pixels.Image(23, 23)
    flipped_xy = pixels.Image(23, 23)
    for y in range(23):
        for x in range(23):
            flipped_x.put(22 - x, y, tl.get(x, y))
            flipped_y.put(x, 22 - y, tl.get(x, y))
            flipped_xy.put(22 - x, 22 - y, tl.get(x, y))
    add('box_tr', flipped_x)
    add('box_bl', flipped_y)
    add('box_br', flipped_xy)
    top = pixels.Image(1, 23)
    left = pixels.Image(23, 1)
    for i in range(23):
        top.put(0, i, tl.get(22, i))
        left.put(i, 0, tl.get(i, 22))
    add('box_top', top)
    add('box_left', left)
    bottom = pixels.Image(1, 23)
    right = pixels.Image(23, 1)
    for i in range(23):
        bottom.put(0, i, flipped_y.get(22, i))
        right.put(i, 0, flipped_x.get(i, 22))
    add('box_bottom', bottom)
    add('box_right', right)
    add('box_fill', solid(8, 8, inside))
    msg = solid(200, 24, inside)
    draw_text(msg, 'TIME FOR A BREAK', 0, 0, (30, 40, 110))
    draw_text(msg, 'PRESS CONTINUE TO PLAY ON', 0, 14, (30, 40, 110))
    add('box_message', msg)
    # Wide enough that a click anywhere in the rectangle narrowed around its found corner
    # lands on the button's face, not on a rounded corner.
    width = 134
    btn = solid(width, 28, (250, 220, 40))
    for y in range(28):
        for x in range(width):
            if y < 3 or y > 24:
                btn.put(x, y, (240, 140, 20))
    for y in range(28):
        for x in range(width):
            for cx in (6, width - 7):
                cy = 6 if y < 14 else 21
                outside_x = x < cx if cx == 6 else x > cx
                outside_y = y < cy if cy == 6 else y > cy
                if outside_x and outside_y and (x - cx) ** 2 + (y - cy) ** 2 > 36:
                    btn.put(x, y, inside)
    draw_text(btn, 'CONTINUE', 32, 10, (110, 50, 0))
    add('yellowbtn', btn)


def make_overlays():
    """What a live page shows over its table now and then: an announcement box and a
    connection banner, each with a button of its own. Light text on dark, in colours none of
    the table's landmarks, inks or buttons use."""
    def framed(name, w, h, fill, rim):
        img = solid(w, h, fill)
        for x in range(w):
            for y in (0, 1, h - 2, h - 1):
                img.put(x, y, rim)
        for y in range(h):
            for x in (0, 1, w - 2, w - 1):
                img.put(x, y, rim)
        return img

    ink = (236, 236, 242)
    box = framed('overlay_dialog', 300, 120, (52, 58, 78), (176, 184, 204))
    draw_text(box, 'ANNOUNCEMENT', 18, 16, (255, 214, 120), xscale=2, rowmap=ROWS13)
    draw_text(box, 'NEW TABLES OPEN TONIGHT', 18, 44, ink)
    draw_text(box, 'JOIN THE LOBBY TO PLAY', 18, 58, ink)
    add('overlay_dialog', box)
    ok = framed('overlay_ok', 72, 26, (70, 110, 170), (200, 214, 236))
    draw_text(ok, 'OK', (72 - text_width('OK', 2, 2)) // 2, 7, ink, xscale=2, rowmap=ROWS13[:12], spacing=2)
    add('overlay_ok', ok)
    banner = framed('overlay_banner', 600, 40, (112, 30, 40), (214, 120, 120))
    draw_text(banner, 'CONNECTION LOST', 16, 13, ink, xscale=2, rowmap=ROWS13, spacing=2)
    draw_text(banner, 'RECONNECTING', 16 + text_width('CONNECTION LOST ', 2, 2) + 8, 13, ink,
              xscale=2, rowmap=ROWS13, spacing=2)
    add('overlay_banner', banner)
    retry = framed('overlay_retry', 88, 28, (60, 60, 66), (200, 200, 210))
    draw_text(retry, 'RETRY', (88 - text_width('RETRY', 2, 2)) // 2, 8, ink, xscale=2,
              rowmap=ROWS13[:12], spacing=2)
    add('overlay_retry', retry)


def main():
    make_tiles()
    make_anchor_looks()
    make_disc()
    make_token_digits()
    make_bet()
    make_cards()
    make_held()
    make_buttons()
    make_prompt()
    make_picks()
    make_button_screen()
    make_overlays()
    names = sorted(SPRITES)
    for name in names:
        pixels.write_bmp(os.path.join(HERE, name + '.bmp'), SPRITES[name])
    with open(os.path.join(HERE, 'index.js'), 'w') as out:
        out.write('// Generated by make_sprites.py: the sprites the page loads, with their sizes.\n')
        out.write('window.PRACTICE_SPRITES = {\n')
        for name in names:
            out.write(f'    "{name}": [{SPRITES[name].width}, {SPRITES[name].height}],\n')
        out.write('};\n')


if __name__ == '__main__':
    main()
