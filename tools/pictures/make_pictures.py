#!/usr/bin/env python3
"""Draws the program's seven pictures and its icon.

    make_pictures.py ASSETS_DIR [DOCS_DIR]
    make_pictures.py --check ASSETS_DIR


Writes t1.bmp ... t6.bmp (the tank, one file per tread phase) and back.bmp
(the sand field) into ASSETS_DIR as 24-bit BMP files; the icon, which is t1 on
a clear ground, as icons/32.png ... icons/512.png (the desktop's sizes and the
web page's 192 and 512, RGBA) and as icon.bmp (128 px, 32-bit with alpha: the
window's own icon, compiled into the program); and with DOCS_DIR also tank_sheet.png (the six frames
enlarged) and back.png. The output depends on nothing but this
file: run it again and the same bytes come out. Before writing, every
property the program relies on is checked, and the run fails if one is off.
With --check nothing is written; the run fails if the files in ASSETS_DIR are
not what this file draws. Python 3 standard library only.
"""

import struct
import sys
import zlib
from fractions import Fraction
from math import ceil, floor
from pathlib import Path

WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# ---------------------------------------------------------------- the tank

TANK_W, TANK_H = 41, 46
FRAMES = 6

# The tread: three rows of plate, then a bar darkening towards the rear.
TREAD = [(74, 77, 75), (56, 58, 56), (37, 38, 37), (18, 19, 18)]
TREAD_ROWS = [0, 0, 0, 1, 2, 3]          # one period, top to bottom
TREAD_TOP, TREAD_BOTTOM = 11, 40           # rows of the tread areas
LEFT_TREAD, RIGHT_TREAD = range(4, 10), range(31, 37)
PHASE = 3                                  # where frame 1 stands in the period

# The idler (front) and sprocket (rear) teeth show in the two middle columns
# of each track over the last three tread rows at either end. They turn at
# three rows a frame against the tread's one, so they flash between plate and
# bar from frame to frame while the tread glides.
#
# Frame to frame a pure one-row shift of the period changes 4 of its 6 rows:
# 20 of the 30 tread rows, 240 pixels over the 12 tread columns. A tooth pixel
# changes in every frame, 6 out of 6; the six tooth rows hold each place in the
# period once, so each of the 2 x 2 tooth columns adds exactly 1 to every pair
# of frames: 248. The join below adds one more change per track between t6 and
# t1 only: 250.
TOOTH_ROWS = (11, 12, 13, 38, 39, 40)
TOOTH_COLUMNS = (2, 3)                     # 0 = the track's outer column
TOOTH_PHASE = 4

# Where the tread comes up from the sprocket, the outer column shows the next
# bar's dark edge one frame early in frame 1: the join where the loop of links
# closes, which each track passes once per cycle. The pixel is plate in t6 and
# bar in t2, so t6/t1 gains a change (plate to bar, where the shift has plate
# to plate) and t1/t2 keeps its one (a bar shade to another).
JOIN = (0, 40, 1)                          # column, row, frame


def hull_green(t):
    """The hull's greens, from shadow (0) to highlight (1)."""
    lo, hi = (36, 96, 59), (59, 162, 98)
    return tuple(round(a + (b - a) * t) for a, b in zip(lo, hi))


def tread_index(column, row, frame):
    """Index into TREAD of a tread pixel: column 0..5 from the track's outer
    edge, row 11..40, frame 1..6."""
    if (column, row, frame) == JOIN:
        return 2
    if column in TOOTH_COLUMNS and row in TOOTH_ROWS:
        return TREAD_ROWS[(row + 3 * frame + TOOTH_PHASE) % 6]
    return TREAD_ROWS[(row + frame + PHASE) % 6]


def draw_tank(frame):
    img = [[WHITE] * TANK_W for _ in range(TANK_H)]

    def put(x, y, c):
        img[y][x] = c

    def rect(x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                put(x, y, c)

    def outline(x0, y0, x1, y1):
        for x in range(x0, x1 + 1):
            put(x, y0, BLACK)
            put(x, y1, BLACK)
        for y in range(y0, y1 + 1):
            put(x0, y, BLACK)
            put(x1, y, BLACK)

    # Hull: a body of mid green, lit from the upper left.
    for y in range(10, 42):
        for x in range(11, 30):
            t = 0.55
            if x == 11:
                t = 0.95
            elif x == 12:
                t = 0.75
            elif x == 29:
                t = 0.1
            elif x == 28:
                t = 0.3
            if y == 10:
                t = min(1.0, t + 0.3)
            elif y == 11:
                t = min(1.0, t + 0.15)
            elif y >= 40:
                t = max(0.0, t - 0.25)
            put(x, y, hull_green(t))
    outline(10, 9, 30, 42)
    # Front corners of the glacis plate.
    put(11, 10, hull_green(1.0))
    put(29, 10, hull_green(0.45))

    # The two barrels, from the muzzles down to the turret block.
    for bx in (15, 23):
        for y in range(1, 17):
            put(bx, y, BLACK)
            put(bx + 2, y, BLACK)
            put(bx + 1, y, hull_green(0.85 if y > 1 else 0.0))
        put(bx + 1, 1, BLACK)
        put(bx + 1, 2, hull_green(0.35))   # the bore's shadow at the muzzle
        # Barrel sleeves where they leave the hull.
        put(bx + 1, 9, BLACK)

    # The centre block (turret), outlined in black, brighter than the hull.
    for y in range(17, 32):
        for x in range(16, 25):
            t = 0.8
            if x == 16 or y == 17:
                t = 1.0
            elif x == 24 or y == 31:
                t = 0.35
            elif x == 23 or y == 30:
                t = 0.6
            put(x, y, hull_green(t))
    outline(15, 16, 25, 32)
    # The commander's cupola on the block.
    for x, y in ((19, 21), (20, 21), (21, 21), (18, 22), (22, 22), (18, 23), (22, 23),
                 (18, 24), (22, 24), (19, 25), (20, 25), (21, 25)):
        put(x, y, hull_green(0.2))
    for x, y in ((19, 22), (20, 22), (21, 22), (19, 23), (19, 24)):
        put(x, y, hull_green(1.0))
    for x, y in ((20, 23), (21, 23), (20, 24), (21, 24)):
        put(x, y, hull_green(0.65))

    # Engine deck: two hatches and the grille between them.
    for hx in (12, 24):
        for y in range(36, 40):
            for x in range(hx + 1, hx + 4):
                put(x, y, hull_green(0.9 if (x == hx + 1 or y == 36) else 0.7))
        outline(hx, 35, hx + 4, 40)
    for y in range(35, 41, 2):
        for x in range(18, 23):
            put(x, y, hull_green(0.15))
    # Rear lip.
    for x in range(11, 30):
        put(x, 41, hull_green(0.0))

    # The tracks: black frame and the tread inside.
    outline(3, 10, 10, 41)
    outline(30, 10, 37, 41)
    for y in range(TREAD_TOP, TREAD_BOTTOM + 1):
        for c in range(6):
            col = TREAD[tread_index(c, y, frame)]
            put(LEFT_TREAD[0] + c, y, col)
            put(RIGHT_TREAD[-1] - c, y, col)
    return img


# --------------------------------------------------------------- the field

BACK_W, BACK_H = 800, 600
BASE = (175, 167, 80)
SPECKS = {                      # colour: pixels
    (112, 111, 48): 17131,      # dry grass and dark grit
    (159, 144, 64): 10247,      # pale pebbles, lit side
    (143, 127, 63): 7418,       # pebbles
    (95, 87, 48): 3806,         # shadows and wet grit
}
GRASS, PALE, PEBBLE, SHADE = SPECKS


class Rand:
    """splitmix64: the same numbers on every machine and Python version."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFFFFFFFFFF

    def next(self):
        self.s = (self.s + 0x9E3779B97F4A7C15) & 0xFFFFFFFFFFFFFFFF
        z = self.s
        z = ((z ^ (z >> 30)) * 0xBF58476D1CE4E5B9) & 0xFFFFFFFFFFFFFFFF
        z = ((z ^ (z >> 27)) * 0x94D049BB133111EB) & 0xFFFFFFFFFFFFFFFF
        return z ^ (z >> 31)

    def below(self, n):
        return self.next() % n

    def unit(self):
        return (self.next() >> 11) / float(1 << 53)


def value_noise(rand, w, h, cell):
    """Smooth noise in 0..1 on a w x h grid, one random value per cell corner."""
    gw, gh = w // cell + 2, h // cell + 2
    grid = [[rand.unit() for _ in range(gw)] for _ in range(gh)]

    def smooth(t):
        return t * t * (3 - 2 * t)

    out = [[0.0] * w for _ in range(h)]
    for y in range(h):
        gy, fy = divmod(y, cell)
        ty = smooth(fy / cell)
        for x in range(w):
            gx, fx = divmod(x, cell)
            tx = smooth(fx / cell)
            a = grid[gy][gx] + (grid[gy][gx + 1] - grid[gy][gx]) * tx
            b = grid[gy + 1][gx] + (grid[gy + 1][gx + 1] - grid[gy + 1][gx]) * tx
            out[y][x] = a + (b - a) * ty
    return out


def draw_back():
    rand = Rand(0x5A4D_F1E1D)
    # Where grass grows and where pebbles lie: two independent patchy fields.
    coarse, fine = value_noise(rand, BACK_W, BACK_H, 97), value_noise(rand, BACK_W, BACK_H, 23)
    grassy = [[0.65 * coarse[y][x] + 0.35 * fine[y][x] for x in range(BACK_W)] for y in range(BACK_H)]
    coarse2, fine2 = value_noise(rand, BACK_W, BACK_H, 131), value_noise(rand, BACK_W, BACK_H, 31)
    stony = [[0.6 * coarse2[y][x] + 0.4 * fine2[y][x] for x in range(BACK_W)] for y in range(BACK_H)]

    img = [[BASE] * BACK_W for _ in range(BACK_H)]
    left = dict(SPECKS)

    def paint(x, y, c):
        if 0 <= x < BACK_W and 0 <= y < BACK_H and img[y][x] == BASE and left[c] > 0:
            img[y][x] = c
            left[c] -= 1

    def place(weight_field, bias):
        while True:
            x, y = rand.below(BACK_W), rand.below(BACK_H)
            p = weight_field[y][x]
            if rand.unit() < p * p * bias:
                return x, y

    def grass_tuft(x, y):
        # A few blades leaning one way, with a dark root now and then.
        n = 1 + rand.below(4) + (rand.below(3) == 0) * rand.below(4)
        dx = (-1, 1)[rand.below(2)]
        cx, cy = x, y
        for i in range(n):
            paint(cx, cy, GRASS)
            r = rand.below(10)
            if r < 4:
                cy -= 1
            elif r < 7:
                cx += dx
                cy -= 1
            elif r < 9:
                cx += dx
            else:
                cx -= dx
        if rand.below(4) == 0:
            paint(x, y + 1, SHADE)

    def pebble(x, y):
        # A small stone: a body, its lit upper left and a shadow at lower right.
        w, h = 1 + rand.below(3), 1 + rand.below(2)
        for j in range(h):
            for i in range(w):
                paint(x + i, y + j, PEBBLE)
        for i in range(-1, w - 1 + rand.below(2)):
            paint(x + i, y - 1, PALE)
        if rand.below(2):
            paint(x - 1, y, PALE)
        for i in range(w):
            if rand.below(3):
                paint(x + i + 1, y + h, SHADE)
        if rand.below(2):
            paint(x + w, y + h - 1, SHADE)

    def pale_fleck(x, y):
        # Sun-bleached grains, singly or in short drifts.
        n = 1 + rand.below(3)
        for i in range(n):
            paint(x + i, y + (rand.below(4) == 0), PALE)

    def dark_grit(x, y):
        paint(x, y, (SHADE, GRASS)[rand.below(3) > 0])

    while any(left.values()):
        kind = rand.below(100)
        if kind < 46 and (left[GRASS] or left[SHADE]):
            grass_tuft(*place(grassy, 1.6))
        elif kind < 74 and (left[PEBBLE] or left[PALE] or left[SHADE]):
            pebble(*place(stony, 1.4))
        elif kind < 93 and left[PALE]:
            pale_fleck(rand.below(BACK_W), rand.below(BACK_H))
        elif left[SHADE] or left[GRASS]:
            dark_grit(rand.below(BACK_W), rand.below(BACK_H))
    return img



# ---------------------------------------------------------------- the icon

# The icon is frame 1 of the tank without its white ground, cropped to what is
# drawn (columns 3..37, rows 1..42) and scaled by 3/128 of the icon's size: 12
# at 512 px, 6 at 256 px and 3 at 128 px, so that those are the frame's own
# pixels as sharp blocks. At 192, 64, 48 and 32 px each icon pixel is the
# average of the part of the frame it covers (area sampling, alpha
# premultiplied). 192 and 512 are the web page's (its manifest's) sizes.
ICON_SIZES = (32, 48, 64, 128, 192, 256, 512)
WINDOW_ICON_SIZE = 128
ICON_CROP = (3, 1, 35, 42)                 # left, top, width, height in t1


def icon_scale(size):
    return Fraction(3 * size, 128)


def icon_origin(size):
    """Where the cropped frame's top left corner lands, in whole icon pixels."""
    s = icon_scale(size)
    _, _, w, h = ICON_CROP
    return (size - w * s) // 2, (size - h * s) // 2


def draw_icon(tank, size):
    """RGBA rows of the icon at size x size from the frame tank."""
    left, top, w, h = ICON_CROP
    s = icon_scale(size)
    x0, y0 = icon_origin(size)

    def spans(origin, n):
        # For every icon column (or row): the frame columns it covers, with
        # how much of each, in frame pixels.
        out = []
        for d in range(size):
            a, b = (d - origin) / s, (d + 1 - origin) / s
            out.append([(k, min(b, k + 1) - max(a, k))
                        for k in range(max(0, floor(a)), min(n, ceil(b)))
                        if min(b, k + 1) > max(a, k)])
        return out

    xs, ys = spans(x0, w), spans(y0, h)
    area = 1 / (s * s)
    img = []
    for y in range(size):
        row = []
        for x in range(size):
            cover, r, g, b = Fraction(0), Fraction(0), Fraction(0), Fraction(0)
            for sy, wy in ys[y]:
                src = tank[top + sy]
                for sx, wx in xs[x]:
                    c = src[left + sx]
                    if c == WHITE:
                        continue
                    k = wx * wy
                    cover += k
                    r, g, b = r + k * c[0], g + k * c[1], b + k * c[2]
            if cover == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / cover), round(g / cover), round(b / cover),
                            round(255 * cover / area)))
        img.append(row)
    return img


def check_icon(tank, icon, size):
    assert len(icon) == size and all(len(r) == size for r in icon)
    s = icon_scale(size)
    if s.denominator == 1:
        # A whole-number scale: every block is one pixel of the frame.
        left, top, w, h = ICON_CROP
        x0, y0 = icon_origin(size)
        for y in range(size):
            for x in range(size):
                fx, fy = (x - x0) // s, (y - y0) // s
                inside = 0 <= fx < w and 0 <= fy < h
                c = tank[top + fy][left + fx] if inside else WHITE
                want = (0, 0, 0, 0) if c == WHITE else c + (255,)
                assert icon[y][x] == want, (size, x, y, icon[y][x], want)
    # The tank reaches the icon's top and bottom within a pixel or two.
    rows = [y for y in range(size) if any(p[3] for p in icon[y])]
    assert rows[0] <= max(1, size // 64) and rows[-1] >= size - 1 - max(1, size // 64), (size, rows)

# ------------------------------------------------------------------ checks

def count(img, colour):
    return sum(row.count(colour) for row in img)


def check_tank(frames):
    tread_pixels = {(x, y) for y in range(TREAD_TOP, TREAD_BOTTOM + 1)
                    for x in list(LEFT_TREAD) + list(RIGHT_TREAD)}
    for n, img in enumerate(frames, 1):
        assert len(img) == TANK_H and all(len(r) == TANK_W for r in img)
        assert count(img, WHITE) == 676, (n, count(img, WHITE))
        for y in range(TANK_H):
            for x in range(TANK_W):
                c = img[y][x]
                if c == WHITE:
                    continue
                assert 3 <= x <= 37 and 1 <= y <= 42, (n, x, y)
                assert max(c) <= 162, (n, x, y, c)
                if (x, y) in tread_pixels:
                    assert c in TREAD, (n, x, y, c)
    diffs = []
    for i in range(FRAMES):
        a, b = frames[i], frames[(i + 1) % FRAMES]
        changed = {(x, y) for y in range(TANK_H) for x in range(TANK_W) if a[y][x] != b[y][x]}
        assert changed <= tread_pixels
        diffs.append(len(changed))
    assert diffs == [248] * 5 + [250], diffs


def check_back(img):
    assert len(img) == BACK_H and all(len(r) == BACK_W for r in img)
    assert count(img, BASE) == 441398, count(img, BASE)
    for c, n in SPECKS.items():
        assert count(img, c) == n, (c, count(img, c), n)


# ------------------------------------------------------------------ output

def bmp_bytes(img):
    h, w = len(img), len(img[0])
    stride = (w * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(img):
        for r, g, b in row:
            pixels += bytes((b, g, r))
        pixels += bytes(stride - w * 3)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + bytes(pixels)


def bmp32_bytes(img):
    """A 32-bit BMP with a BITMAPV4 header whose masks name the alpha byte, so
    that readers keep the transparency."""
    h, w = len(img), len(img[0])
    pixels = bytearray()
    for row in reversed(img):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    info = struct.pack('<IiiHHIIiiII', 108, w, h, 1, 32, 3, len(pixels), 2835, 2835, 0, 0)
    info += struct.pack('<IIII', 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
    info += b'sRGB'[::-1] + bytes(36) + bytes(12)
    head = struct.pack('<2sIHHI', b'BM', 14 + len(info) + len(pixels), 0, 0, 14 + len(info))
    return head + info + bytes(pixels)


def png_bytes(img):
    h, w = len(img), len(img[0])
    kind = {3: 2, 4: 6}[len(img[0][0])]    # RGB or RGBA
    rows = [bytes(v for px in row for v in px) for row in img]
    # Each row as it is (filter 0) or as its difference from the row above
    # (filter 2, "up"), whichever compresses smaller: the large icons, rows
    # much like their neighbours, take half as much as "up".
    plain = b''.join(b'\0' + row for row in rows)
    up = b''.join(b'\2' + bytes((a - b) & 255 for a, b in zip(row, above))
                  for row, above in zip(rows, [bytes(len(rows[0]))] + rows[:-1]))
    data = min((zlib.compress(raw, 9) for raw in (plain, up)), key=len)

    def chunk(kind, data):
        return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data))

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', w, h, 8, kind, 0, 0, 0))
            + chunk(b'IDAT', data) + chunk(b'IEND', b''))


def enlarged_sheet(frames, scale=8, gap=2):
    grey = (200, 200, 200)
    w = len(frames) * (TANK_W * scale + gap * scale) + gap * scale
    h = TANK_H * scale + 2 * gap * scale
    sheet = [[grey] * w for _ in range(h)]
    for n, img in enumerate(frames):
        ox = gap * scale + n * (TANK_W + gap) * scale
        for y in range(TANK_H * scale):
            row = img[y // scale]
            out = sheet[gap * scale + y]
            for x in range(TANK_W * scale):
                out[ox + x] = row[x // scale]
    return sheet


def main(argv):
    check_only = len(argv) == 3 and argv[1] == '--check'
    if check_only:
        argv = argv[1:]
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    assets = Path(argv[1])
    frames = [draw_tank(k) for k in range(1, FRAMES + 1)]
    check_tank(frames)
    back = draw_back()
    check_back(back)
    files = {f't{k}.bmp': bmp_bytes(img) for k, img in enumerate(frames, 1)}
    files['back.bmp'] = bmp_bytes(back)
    for size in ICON_SIZES:
        icon = draw_icon(frames[0], size)
        check_icon(frames[0], icon, size)
        files[f'icons/{size}.png'] = png_bytes(icon)
        if size == WINDOW_ICON_SIZE:
            files['icon.bmp'] = bmp32_bytes(icon)
    if check_only:
        stale = [n for n, b in files.items()
                 if not (assets / n).is_file() or (assets / n).read_bytes() != b]
        if stale:
            sys.exit('not as drawn: ' + ', '.join(stale))
        return
    for name, data in files.items():
        (assets / name).parent.mkdir(exist_ok=True)
        (assets / name).write_bytes(data)
    if len(argv) == 3:
        docs = Path(argv[2])
        (docs / 'tank_sheet.png').write_bytes(png_bytes(enlarged_sheet(frames)))
        (docs / 'back.png').write_bytes(png_bytes(back))


if __name__ == '__main__':
    main(sys.argv)
