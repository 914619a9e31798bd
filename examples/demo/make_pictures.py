#!/usr/bin/env python3
"""Draws the pictures of the demo adventure into pics/ as 384 x 256 PNG files.

Every scene is painted into a canvas of colour indices with a few primitives
(boxes, lines, discs, polygons, dithered bands, stars), then written in the colour
type the scene asks for: palette of 1, 2, 4 or 8 bits, grey of 1, 2, 4 or 8 bits,
or 8-bit RGB.  Some files are scrambled the way the picture loader expects: a
"SrMB" chunk holding "kqm?" before the image data, and every image chunk's data
combined with the key bytes from its own position 0.  Rows use all five filter
types in turn and the image data is split over several chunks, so the pictures
exercise the whole decoder.  Only the standard library is used.

Run it from examples/demo:  python3 make_pictures.py [key]
The key defaults to the build's default scrambling key 0x5A3CC3A5.
"""
import math
import os
import struct
import sys
import zlib

W, H = 384, 256
KEY = 0x5A3CC3A5


# ---------------------------------------------------------------- canvas

class Canvas:
    def __init__(self, colour=0):
        self.px = [bytearray([colour]) * W for _ in range(H)]

    def plot(self, x, y, c):
        if 0 <= x < W and 0 <= y < H:
            self.px[y][x] = c

    def box(self, x0, y0, x1, y1, c):
        x0, x1 = max(0, min(x0, x1)), min(W - 1, max(x0, x1))
        y0, y1 = max(0, min(y0, y1)), min(H - 1, max(y0, y1))
        for y in range(y0, y1 + 1):
            self.px[y][x0:x1 + 1] = bytes([c]) * (x1 - x0 + 1)

    def frame(self, x0, y0, x1, y1, c):
        self.line(x0, y0, x1, y0, c)
        self.line(x0, y1, x1, y1, c)
        self.line(x0, y0, x0, y1, c)
        self.line(x1, y0, x1, y1, c)

    def line(self, x0, y0, x1, y1, c):
        dx, dy = abs(x1 - x0), -abs(y1 - y0)
        sx, sy = (1 if x0 < x1 else -1), (1 if y0 < y1 else -1)
        err = dx + dy
        while True:
            self.plot(x0, y0, c)
            if x0 == x1 and y0 == y1:
                return
            e2 = 2 * err
            if e2 >= dy:
                err += dy
                x0 += sx
            if e2 <= dx:
                err += dx
                y0 += sy

    def disc(self, cx, cy, r, c):
        for y in range(cy - r, cy + r + 1):
            d = r * r - (y - cy) * (y - cy)
            if d < 0:
                continue
            half = int(d ** 0.5)
            if 0 <= y < H:
                self.box(cx - half, y, cx + half, y, c)

    def poly(self, pts, c):
        """Fills a polygon by scan lines (even-odd rule)."""
        ys = [p[1] for p in pts]
        for y in range(max(0, min(ys)), min(H - 1, max(ys)) + 1):
            xs = []
            for i in range(len(pts)):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % len(pts)]
                if ya == yb:
                    continue
                if min(ya, yb) <= y < max(ya, yb):
                    xs.append(xa + (y - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for i in range(0, len(xs) - 1, 2):
                self.box(int(xs[i] + 0.5), y, int(xs[i + 1] - 0.5), y, c)

    def band(self, y0, y1, c0, c1, x0=0, x1=W - 1):
        """Vertical blend from colour c0 to c1 by ordered dithering."""
        bayer = [[0, 8, 2, 10], [12, 4, 14, 6], [3, 11, 1, 9], [15, 7, 13, 5]]
        for y in range(max(0, y0), min(H, y1 + 1)):
            t = (y - y0) * 16 // max(1, y1 - y0 + 1)
            row = self.px[y]
            for x in range(max(0, x0), min(W, x1 + 1)):
                row[x] = c1 if bayer[y & 3][x & 3] < t else c0

    def ramp(self, y0, y1, first, count, x0=0, x1=W - 1):
        """Vertical blend over a run of consecutive palette entries."""
        for y in range(max(0, y0), min(H, y1 + 1)):
            c = first + (y - y0) * count // max(1, y1 - y0 + 1)
            self.box(x0, y, x1, y, c)

    def stars(self, seed, n, y1, c, big=None):
        rnd = Random(seed)
        for i in range(n):
            x, y = rnd.next(W), rnd.next(y1)
            self.plot(x, y, c)
            if big is not None and i % 7 == 0:
                for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                    self.plot(x + dx, y + dy, big)


class Random:
    """A small fixed generator, so the pictures come out the same on every run."""
    def __init__(self, seed):
        self.s = seed & 0x7FFFFFFF or 1

    def next(self, n):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.s >> 8) % n


# ------------------------------------------------------------- building blocks

def pine(cv, x, base, h, c, trunk):
    cv.box(x - 2, base - h // 5, x + 2, base, trunk)
    for k in range(3):
        top = base - h + k * h // 4
        half = h // 5 + k * h // 9
        cv.poly([(x, top), (x + half, top + h // 3), (x - half, top + h // 3)], c)


def waves(cv, y0, y1, c, seed, step=6):
    rnd = Random(seed)
    for y in range(y0, y1, step):
        x = rnd.next(40)
        while x < W:
            n = 6 + rnd.next(14)
            cv.line(x, y, x + n, y, c)
            x += n + 10 + rnd.next(30)


def tower(cv, cx, base, h, wb, wt, body, stripe, top, lamp):
    """A lighthouse: tapering tower with bands, a lantern house and a cap."""
    cv.poly([(cx - wb, base), (cx + wb, base), (cx + wt, base - h), (cx - wt, base - h)], body)
    for k in (1, 3):
        ya, yb = base - h * k // 5, base - h * (k + 1) // 5
        fa = wb - (wb - wt) * k / 5
        fb = wb - (wb - wt) * (k + 1) / 5
        cv.poly([(int(cx - fa), ya), (int(cx + fa), ya), (int(cx + fb), yb), (int(cx - fb), yb)],
                stripe)
    cv.box(cx - wt - 3, base - h - 2, cx + wt + 3, base - h, top)
    cv.box(cx - wt + 1, base - h - 12, cx + wt - 1, base - h - 3, lamp)
    cv.poly([(cx - wt - 1, base - h - 12), (cx + wt + 1, base - h - 12), (cx, base - h - 20)], top)


def bricks(cv, x0, y0, x1, y1, mortar, bh=10, bw=24):
    for k, y in enumerate(range(y0, y1 + 1, bh)):
        cv.line(x0, y, x1, y, mortar)
        off = 0 if k % 2 == 0 else bw // 2
        for x in range(x0 + off, x1 + 1, bw):
            cv.line(x, y, x, min(y1, y + bh), mortar)


def window(cv, x0, y0, x1, y1, frame, glass, bars=True):
    cv.box(x0, y0, x1, y1, frame)
    cv.box(x0 + 3, y0 + 3, x1 - 3, y1 - 3, glass)
    if bars:
        mx, my = (x0 + x1) // 2, (y0 + y1) // 2
        cv.box(mx - 1, y0, mx + 1, y1, frame)
        cv.box(x0, my - 1, x1, my + 1, frame)


def gull(cv, x, y, c):
    cv.line(x - 8, y - 3, x, y, c)
    cv.line(x, y, x + 8, y - 3, c)
    cv.line(x - 8, y - 4, x - 3, y - 1, c)
    cv.line(x + 3, y - 1, x + 8, y - 4, c)


# ----------------------------------------------------------------- the scenes
# Each returns (canvas, palette) where the palette is a list of RGB triples, or a
# canvas alone for grey scenes (indices are grey levels of the file's depth).

def rgb_sky(pal, top, bottom, n):
    """Appends n colours blending top to bottom; returns the first index."""
    first = len(pal)
    for i in range(n):
        pal.append(tuple(top[k] + (bottom[k] - top[k]) * i // max(1, n - 1) for k in range(3)))
    return first


def scene_intro():
    pal = []
    sky = rgb_sky(pal, (4, 6, 30), (40, 50, 110), 64)
    sea = rgb_sky(pal, (20, 30, 70), (4, 8, 24), 32)
    star, rock, body, stripe, cap, lamp, ship, moon = range(len(pal), len(pal) + 8)
    pal += [(230, 230, 255), (30, 28, 34), (200, 200, 190), (150, 30, 30), (20, 20, 20),
            (70, 70, 60), (12, 12, 16), (240, 236, 200)]
    cv = Canvas()
    cv.ramp(0, 169, sky, 64)
    cv.ramp(170, 255, sea, 32)
    cv.stars(7, 160, 160, star, star)
    cv.disc(320, 40, 16, moon)
    cv.disc(326, 36, 14, sky + 6)
    waves(cv, 176, 255, sky + 40, 3)
    cv.poly([(90, 190), (130, 165), (200, 158), (260, 170), (300, 192)], rock)
    tower(cv, 180, 162, 80, 14, 9, body, stripe, cap, lamp)
    cv.poly([(330, 176), (372, 176), (366, 182), (336, 182)], ship)
    cv.box(350, 160, 351, 176, ship)
    cv.poly([(352, 161), (352, 174), (364, 174)], ship)
    return cv, pal


def scene_jetty():
    pal = []
    sky = rgb_sky(pal, (90, 60, 110), (240, 160, 90), 48)
    sea = rgb_sky(pal, (70, 80, 120), (20, 30, 60), 32)
    wood, dark, post, shed, roof, tow, hill, sun = range(len(pal), len(pal) + 8)
    pal += [(150, 110, 70), (80, 55, 35), (60, 40, 25), (120, 80, 60), (70, 40, 40),
            (90, 80, 100), (60, 70, 60), (255, 210, 120)]
    cv = Canvas()
    cv.ramp(0, 139, sky, 48)
    cv.disc(90, 138, 22, sun)
    cv.ramp(140, 255, sea, 32)
    waves(cv, 146, 255, sky + 30, 11, 5)
    cv.poly([(0, 140), (60, 118), (150, 126), (200, 140)], hill)
    tower(cv, 60, 122, 46, 7, 5, tow, dark, dark, dark)
    cv.poly([(150, 255), (250, 255), (214, 150), (190, 150)], wood)
    for k in range(14):
        y = 150 + k * k // 2 + k * 2
        if y < 256:
            xa = 190 - (y - 150) * 40 // 105
            xb = 214 + (y - 150) * 36 // 105
            cv.line(xa, y, xb, y, dark)
    for side in (-1, 1):
        for k in range(5):
            y = 160 + k * 24
            x = 202 + side * (12 + (y - 150) * 40 // 105)
            cv.box(x - 2, y - 16, x + 2, y + 8, post)
    cv.box(270, 96, 370, 150, shed)
    cv.poly([(262, 98), (378, 98), (320, 70)], roof)
    cv.box(300, 112, 330, 150, dark)
    window(cv, 344, 110, 362, 128, post, sky + 40, False)
    return cv, pal


def scene_beach():
    # palette of 2 bits: four colours
    sky, sea, shingle, dark = 0, 1, 2, 3
    pal = [(170, 190, 210), (60, 90, 120), (150, 140, 120), (50, 45, 40)]
    cv = Canvas(sky)
    cv.box(0, 110, W - 1, 160, sea)
    cv.band(150, 255, sea, shingle)
    cv.box(0, 180, W - 1, 255, shingle)
    waves(cv, 116, 158, sky, 5, 6)
    rnd = Random(21)
    for _ in range(260):
        x, y = rnd.next(W), 170 + rnd.next(86)
        r = 1 + (y - 170) // 30
        cv.disc(x, y, r, dark)
    cv.poly([(0, 110), (0, 60), (40, 70), (70, 110)], dark)
    cv.poly([(300, 110), (340, 84), (384, 90), (384, 110)], dark)
    gull(cv, 200, 50, dark)
    gull(cv, 236, 64, dark)
    return cv, pal


def scene_boathouse():
    # palette of 4 bits
    pal = [(40, 28, 20), (90, 62, 40), (120, 85, 55), (60, 42, 28), (30, 60, 40), (200, 190, 60),
           (40, 50, 90), (150, 150, 170), (20, 20, 24), (170, 60, 40), (110, 110, 110),
           (200, 200, 200), (90, 130, 170), (0, 0, 0), (60, 60, 60), (230, 230, 230)]
    cv = Canvas(1)
    for x in range(0, W, 16):
        cv.line(x, 0, x, 200, 3)
    cv.box(0, 200, W - 1, 255, 0)
    for y in range(206, 256, 10):
        cv.line(0, y, W - 1, y, 3)
    window(cv, 160, 30, 224, 90, 2, 12)
    cv.box(20, 60, 330, 64, 2)
    # oilskin coat on a hook
    cv.box(60, 40, 64, 48, 10)
    cv.poly([(50, 50), (76, 50), (84, 130), (42, 130)], 5)
    cv.line(63, 52, 63, 128, 0)
    # rubber boots
    cv.box(110, 170, 122, 198, 8)
    cv.box(110, 190, 132, 198, 8)
    cv.box(136, 170, 148, 198, 8)
    cv.box(136, 190, 158, 198, 8)
    # rowing boat
    cv.poly([(200, 180), (370, 180), (350, 220), (220, 220)], 9)
    cv.line(200, 180, 370, 180, 11)
    cv.box(250, 170, 256, 180, 2)
    # shovel leaning on the wall
    cv.line(340, 60, 356, 170, 2)
    cv.line(341, 60, 357, 170, 2)
    cv.poly([(350, 168), (364, 168), (362, 196), (352, 196)], 10)
    return cv, pal


def scene_rockpool():
    # grey of 4 bits: levels 0..15
    cv = Canvas(12)
    cv.band(0, 90, 14, 12)
    cv.box(0, 90, W - 1, 130, 7)
    waves(cv, 94, 128, 10, 8, 5)
    cv.poly([(0, 130), (0, 20), (30, 10), (80, 40), (110, 130)], 3)
    cv.poly([(20, 130), (30, 70), (60, 60), (80, 130)], 0)
    for x, y, r in ((140, 200, 40), (260, 214, 46), (340, 180, 30), (60, 226, 36), (200, 150, 22)):
        cv.disc(x, y, r, 5)
        cv.disc(x - r // 3, y - r // 3, r // 2, 7)
    cv.poly([(150, 236), (170, 196), (240, 190), (270, 250)], 9)
    cv.disc(210, 222, 20, 9)
    for x, y in ((180, 220), (226, 230), (206, 206)):
        cv.disc(x, y, 3, 15)
    return cv


def scene_cave():
    pal = [(0, 0, 0)]
    rock = rgb_sky(pal, (20, 18, 24), (90, 80, 70), 40)
    water = rgb_sky(pal, (10, 40, 60), (40, 110, 130), 40)
    glint = len(pal)
    pal += [(220, 240, 255)]
    cv = Canvas(rock)
    for k in range(8):
        r = 190 - k * 22
        cv.poly([(192 - r, 255), (192 - r, 200 - k * 8), (192 - r // 2, 60 + k * 14),
                 (192, 20 + k * 16), (192 + r // 2, 60 + k * 14), (192 + r, 200 - k * 8),
                 (192 + r, 255)], rock + 4 + k * 4)
    cv.poly([(150, 255), (160, 150), (192, 120), (224, 150), (234, 255)], rock)
    cv.ramp(200, 255, water, 40)
    rnd = Random(44)
    for _ in range(40):
        cv.line(rnd.next(W), 204 + rnd.next(50), rnd.next(W), 204 + rnd.next(50), water + 30)
    for _ in range(30):
        cv.plot(rnd.next(W), 206 + rnd.next(48), glint)
    for x in (40, 90, 300, 350):
        cv.poly([(x - 8, 0), (x + 8, 0), (x, 40 + x % 30)], rock + 2)
    # the crowbar washed against a rock
    cv.line(260, 212, 300, 196, glint)
    cv.line(260, 213, 300, 197, glint)
    return cv, pal


def scene_dunes():
    # palette of 1 bit: sand and ink
    pal = [(236, 220, 170), (60, 50, 40)]
    cv = Canvas(0)
    for cx, cy, r in ((60, 300, 160), (250, 320, 190), (380, 290, 120)):
        last = None
        for a in range(0, 181, 3):
            x = cx + int(r * math.cos(math.radians(a)))
            y = cy - int(r * 0.6 * math.sin(math.radians(a)))
            if last:
                cv.line(last[0], last[1], x, y, 1)
                cv.line(last[0], last[1] + 1, x, y + 1, 1)
                for px in range(min(last[0], x), max(last[0], x) + 1):
                    for py in range(y + 4, min(H, y + 40), 1):
                        if (px + py) % 4 == 0 and (py - y) % 3 == 0:
                            cv.plot(px, py, 1)
            last = (x, y)
    rnd = Random(5)
    for _ in range(40):
        x, y = rnd.next(W), 150 + rnd.next(100)
        for k in range(-2, 3):
            cv.line(x, y, x + k * 3, y - 8 - abs(k), 1)
    cv.stars(9, 300, 140, 1)
    # an X of pebbles
    for k in range(-12, 13, 3):
        cv.disc(192 + k, 212 + k // 2, 1, 1)
        cv.disc(192 + k, 212 - k // 2, 1, 1)
    gull(cv, 300, 40, 1)
    return cv, pal


def scene_cliff():
    # grey of 2 bits: 0 black, 1 dark, 2 light, 3 white
    cv = Canvas(2)
    cv.band(0, 120, 3, 2)
    cv.box(0, 150, W - 1, 255, 1)
    waves(cv, 156, 255, 2, 13, 7)
    cv.poly([(0, 256), (0, 120), (160, 124), (250, 150), (230, 256)], 0)
    tower(cv, 110, 124, 96, 16, 10, 3, 1, 0, 1)
    cv.box(100, 110, 112, 124, 1)
    gull(cv, 200, 60, 0)
    gull(cv, 180, 180, 3)
    # the path winding up
    for k in range(10):
        cv.disc(150 + k * 6, 250 - k * 12, 3, 2)
    return cv


def scene_garden():
    pal = [(0, 0, 0)]
    sky = rgb_sky(pal, (110, 150, 200), (200, 220, 230), 30)
    grass = rgb_sky(pal, (60, 120, 50), (30, 70, 30), 30)
    wall, roof, door, frame, glass, fence, red, yellow, chim = range(len(pal), len(pal) + 9)
    pal += [(220, 210, 190), (110, 60, 50), (40, 70, 120), (240, 240, 240), (120, 160, 190),
            (200, 190, 170), (200, 40, 40), (240, 210, 40), (90, 80, 80)]
    cv = Canvas(sky)
    cv.ramp(0, 159, sky, 30)
    cv.ramp(160, 255, grass, 30)
    cv.box(80, 80, 300, 190, wall)
    cv.poly([(66, 82), (314, 82), (270, 30), (110, 30)], roof)
    cv.box(240, 14, 256, 40, chim)
    cv.box(170, 120, 210, 190, door)
    cv.disc(202, 158, 2, yellow)
    window(cv, 100, 104, 150, 150, frame, glass)
    window(cv, 230, 104, 280, 150, frame, glass)
    for x in range(0, W, 14):
        cv.box(x, 196, x + 8, 230, fence)
        cv.poly([(x, 196), (x + 8, 196), (x + 4, 190)], fence)
    cv.box(0, 206, W - 1, 209, fence)
    cv.box(0, 222, W - 1, 225, fence)
    cv.box(160, 190, 220, 255, grass + 2)
    rnd = Random(17)
    for _ in range(40):
        x, y = rnd.next(W), 232 + rnd.next(22)
        if not 156 < x < 224:
            cv.disc(x, y, 2, red if x % 2 else yellow)
    return cv, pal


def scene_hall():
    pal = []
    wallr = rgb_sky(pal, (120, 90, 70), (70, 50, 40), 40)
    night = rgb_sky(pal, (10, 20, 60), (40, 60, 110), 20)
    light, dark, tile, table, book, frame, star, rug = range(len(pal), len(pal) + 8)
    pal += [(210, 190, 150), (30, 22, 18), (190, 180, 160), (100, 60, 30), (140, 30, 30),
            (60, 40, 30), (240, 240, 200), (120, 40, 50)]
    cv = Canvas()
    cv.ramp(0, 180, wallr, 40)
    for i in range(4):
        x0 = 24 + i * 92
        cv.box(x0, 30, x0 + 54, 140, frame)
        cv.ramp(36, 134, night, 20, x0 + 5, x0 + 49)
        cv.box(x0 + 26, 30, x0 + 28, 140, frame)
        cv.box(x0, 84, x0 + 54, 86, frame)
        cv.plot(x0 + 12 + i * 7, 50 + i * 5, star)
        cv.plot(x0 + 40 - i * 3, 110 - i * 9, star)
    for y in range(181, 256):
        for x in range(W):
            cv.px[y][x] = tile if ((x + (y - 181) * 2) // 32 + (y - 181) // 16) % 2 == 0 else dark
    cv.poly([(120, 255), (264, 255), (240, 200), (144, 200)], rug)
    cv.box(150, 150, 234, 158, table)
    cv.box(156, 158, 162, 196, table)
    cv.box(222, 158, 228, 196, table)
    cv.box(176, 142, 204, 150, book)
    cv.line(190, 142, 190, 150, light)
    return cv, pal


def scene_kitchen():
    # grey of 8 bits: levels 0..255
    cv = Canvas(150)
    cv.ramp(0, 170, 170, 60)
    cv.box(0, 171, W - 1, 255, 90)
    for y in range(176, 256, 14):
        cv.line(0, y, W - 1, y, 70)
    # stove
    cv.box(20, 90, 120, 170, 40)
    cv.box(30, 110, 110, 160, 20)
    cv.disc(70, 135, 14, 200)
    cv.box(60, 20, 80, 90, 50)
    # shelf with the box of matches and a loaf
    cv.box(160, 60, 360, 66, 100)
    cv.box(180, 44, 204, 60, 230)
    cv.box(184, 48, 200, 56, 30)
    cv.disc(260, 54, 12, 180)
    cv.box(248, 54, 272, 60, 180)
    for k in range(3):
        cv.line(254 + k * 6, 48, 258 + k * 6, 56, 120)
    # table
    cv.box(160, 130, 340, 140, 110)
    cv.box(170, 140, 178, 170, 110)
    cv.box(322, 140, 330, 170, 110)
    # the hatch in the floor
    cv.poly([(200, 200), (300, 200), (320, 240), (180, 240)], 60)
    cv.poly([(204, 204), (296, 204), (314, 236), (186, 236)], 100)
    cv.box(244, 214, 256, 218, 20)
    return cv


def scene_cellar():
    # palette of 4 bits
    pal = [(20, 16, 14), (70, 60, 50), (100, 86, 70), (45, 38, 32), (120, 80, 40), (80, 50, 25),
           (150, 150, 160), (90, 90, 100), (200, 170, 80), (30, 80, 140), (160, 40, 30),
           (10, 10, 10), (130, 120, 110), (60, 50, 40), (220, 220, 210), (255, 230, 150)]
    cv = Canvas(1)
    bricks(cv, 0, 0, W - 1, 180, 3, 12, 28)
    cv.box(0, 181, W - 1, 255, 13)
    for y in range(190, 256, 16):
        cv.line(0, y, W - 1, y, 0)
    # barrels
    for x in (40, 100):
        cv.box(x, 120, x + 46, 200, 5)
        cv.box(x - 2, 130, x + 48, 134, 7)
        cv.box(x - 2, 184, x + 48, 188, 7)
    # the iron chest with its dial
    cv.box(180, 150, 300, 210, 7)
    cv.box(176, 140, 304, 156, 6)
    cv.disc(240, 180, 12, 8)
    cv.disc(240, 180, 8, 11)
    cv.line(240, 180, 244, 172, 8)
    # paraffin can
    cv.box(330, 170, 360, 210, 10)
    cv.box(340, 160, 350, 170, 10)
    # steps up and the tunnel arch
    for k in range(5):
        cv.box(360 - k * 0, 30 + k * 18, 383, 48 + k * 18, 2)
    cv.disc(100, 70, 40, 0)
    cv.box(60, 70, 140, 118, 0)
    return cv, pal


def scene_tunnel():
    # grey of 1 bit: a brick tunnel going away into the dark
    cv = Canvas(0)
    for k in range(9):
        s = 1.0 - k * 0.11
        x0, x1 = int(192 - 190 * s), int(192 + 190 * s)
        y0, y1 = int(128 - 128 * s), int(128 + 127 * s)
        cv.frame(x0, y0 + (x1 - x0) // 4, x1, y1, 1)
        cv.line(x0, y0 + (x1 - x0) // 4, (x0 + x1) // 2, y0, 1)
        cv.line((x0 + x1) // 2, y0, x1, y0 + (x1 - x0) // 4, 1)
    for x0, y0 in ((0, 0), (383, 0), (0, 255), (383, 255)):
        cv.line(x0, y0, 192, 128, 1)
    cv.box(176, 112, 208, 144, 0)
    # the ladder at the far end
    cv.line(186, 100, 186, 140, 1)
    cv.line(198, 100, 198, 140, 1)
    for y in range(104, 140, 6):
        cv.line(186, y, 198, y, 1)
    return cv


def scene_base():
    # palette of 4 bits
    pal = [(30, 30, 36), (200, 195, 185), (170, 165, 155), (140, 135, 125), (110, 105, 98),
           (80, 76, 70), (100, 60, 30), (150, 100, 50), (60, 60, 70), (180, 60, 30),
           (40, 90, 60), (240, 240, 230), (120, 140, 160), (20, 20, 20), (90, 50, 20), (250, 220, 120)]
    cv = Canvas(0)
    for k, c in enumerate((5, 4, 3, 2, 1, 2, 3, 4, 5)):
        cv.box(k * 43, 0, k * 43 + 42, 210, c)
    cv.box(0, 210, W - 1, 255, 8)
    cv.disc(192, 236, 70, 5)
    cv.disc(192, 236, 40, 0)
    # ladder going down through the hole and the stair going up
    cv.line(180, 210, 180, 255, 7)
    cv.line(204, 210, 204, 255, 7)
    for y in range(214, 256, 8):
        cv.line(180, y, 204, y, 7)
    for k in range(8):
        cv.box(280 + k * 8, 190 - k * 22, 330 + k * 8, 196 - k * 22, 6)
    # the rusted door
    cv.box(40, 80, 110, 210, 14)
    cv.frame(40, 80, 110, 210, 9)
    for y in (110, 150, 190):
        cv.box(44, y, 106, y + 4, 9)
    cv.disc(100, 148, 4, 15)
    window(cv, 170, 40, 214, 100, 8, 12)
    return cv, pal


def scene_stair():
    # palette of 2 bits: a spiral of stone steps round a central column
    pal = [(30, 30, 40), (120, 110, 100), (200, 190, 170), (60, 40, 30)]
    cv = Canvas(1)
    for y in range(0, H, 12):
        cv.line(0, y, W - 1, y + 4, 0)
    for k in range(22):
        a = k * 0.55
        y = 250 - k * 12
        reach = int(170 * math.cos(a))
        depth = math.sin(a)
        if depth < -0.2:
            continue
        x1 = 192 + reach
        cv.poly([(192, y - 10), (x1, y - 14), (x1, y - 4), (192, y)], 2)
        cv.line(192, y, x1, y - 4, 3)
        cv.box(x1 - 1 if reach > 0 else x1, y - 14, x1 + 1 if reach < 0 else x1, y - 2, 3)
    cv.box(180, 0, 204, 255, 3)
    cv.box(184, 0, 186, 255, 0)
    window(cv, 330, 30, 360, 90, 3, 0, False)
    cv.stars(3, 8, 60, 2)
    return cv, pal


def scene_lamproom():
    pal = [(0, 0, 0)]
    night = rgb_sky(pal, (4, 8, 30), (20, 40, 80), 40)
    brass = rgb_sky(pal, (250, 220, 120), (110, 80, 30), 40)
    glass = rgb_sky(pal, (200, 230, 240), (90, 140, 170), 40)
    iron, floor, star, sea = range(len(pal), len(pal) + 4)
    pal += [(40, 40, 46), (70, 60, 50), (230, 230, 255), (10, 20, 40)]
    cv = Canvas(night)
    cv.ramp(0, 190, night, 40)
    cv.box(0, 150, W - 1, 190, sea)
    waves(cv, 154, 188, night + 30, 31, 6)
    cv.stars(12, 60, 140, star)
    for x in range(0, W, 64):
        cv.box(x, 0, x + 4, 200, iron)
    cv.box(0, 190, W - 1, 255, floor)
    cv.box(0, 196, W - 1, 200, iron)
    # the great lamp: a lens of glass rings around a brass burner
    cv.box(170, 150, 214, 240, brass + 30)
    for k in range(10):
        cv.disc(192, 110, 70 - k * 6, glass + k * 4)
    for k in range(0, 70, 10):
        cv.line(122, 110 - k // 2, 262, 110 - k // 2, glass + 36)
        cv.line(122, 110 + k // 2, 262, 110 + k // 2, glass + 36)
    cv.disc(192, 110, 14, brass)
    cv.box(186, 60, 198, 100, brass + 10)
    # the clockwork cabinet with its crank
    cv.box(290, 200, 350, 250, iron)
    cv.disc(320, 224, 16, brass + 20)
    cv.line(320, 224, 340, 210, brass)
    cv.disc(340, 210, 3, brass)
    return cv, pal


def scene_gallery():
    pal = []
    sky = rgb_sky(pal, (30, 30, 40), (90, 90, 110), 40)
    sea = rgb_sky(pal, (50, 60, 70), (20, 25, 35), 30)
    rail, rain, foam, glow, bolt = range(len(pal), len(pal) + 5)
    pal += [(15, 15, 18), (150, 160, 180), (220, 225, 230), (250, 230, 160), (255, 255, 255)]
    cv = Canvas()
    cv.ramp(0, 129, sky, 40)
    cv.ramp(130, 255, sea, 30)
    waves(cv, 134, 255, foam, 41, 5)
    rnd = Random(77)
    for _ in range(120):
        x, y = rnd.next(W), rnd.next(200)
        cv.line(x, y, x - 6, y + 14, rain)
    # a jagged bolt far off
    pts = [(300, 0), (290, 30), (306, 36), (284, 80), (298, 86), (280, 128)]
    for a, b in zip(pts, pts[1:]):
        cv.line(a[0], a[1], b[0], b[1], bolt)
    # the lantern glass behind, salt-crusted, and the railing in front
    cv.box(0, 0, 80, 255, rail)
    cv.box(6, 10, 74, 200, glow)
    for y in range(14, 200, 12):
        cv.line(6, y, 74, y + 4, foam)
    cv.box(0, 200, W - 1, 206, rail)
    cv.box(0, 236, W - 1, 242, rail)
    for x in range(0, W, 28):
        cv.box(x, 200, x + 4, 255, rail)
    return cv, pal


def scene_dark():
    # palette of 1 bit: black, and two eyes in the dark
    pal = [(0, 0, 0), (220, 200, 60)]
    cv = Canvas(0)
    for cx in (168, 216):
        cv.disc(cx, 120, 6, 1)
        cv.box(cx - 1, 115, cx + 1, 125, 0)
    return cv, pal


def scene_win():
    pal = [(0, 0, 0)]
    sky = rgb_sky(pal, (2, 4, 24), (30, 40, 90), 50)
    beam = rgb_sky(pal, (255, 250, 200), (120, 120, 110), 40)
    sea = rgb_sky(pal, (20, 30, 70), (2, 4, 20), 30)
    rock, body, stripe, cap, lamp, ship, star, win = range(len(pal), len(pal) + 8)
    pal += [(30, 28, 34), (210, 210, 200), (160, 30, 30), (20, 20, 20), (255, 255, 220),
            (40, 40, 50), (230, 230, 255), (255, 220, 90)]
    cv = Canvas()
    cv.ramp(0, 169, sky, 50)
    cv.ramp(170, 255, sea, 30)
    cv.stars(8, 140, 160, star)
    for k in range(40):
        cv.poly([(120, 78), (384, 40 + k), (384, 44 + k)], beam + k)
        cv.poly([(120, 78), (0, 60 + k // 2), (0, 62 + k // 2)], beam + k)
    waves(cv, 176, 255, sky + 40, 23)
    cv.poly([(40, 190), (80, 160), (160, 156), (210, 172), (240, 192)], rock)
    tower(cv, 120, 160, 70, 13, 8, body, stripe, cap, lamp)
    cv.poly([(270, 180), (350, 180), (340, 192), (280, 192)], ship)
    cv.box(304, 150, 306, 180, ship)
    cv.poly([(308, 152), (308, 178), (332, 178)], ship)
    for x in (288, 300, 320, 332):
        cv.plot(x, 185, win)
    return cv, pal


def scene_storm():
    # grey of 8 bits
    cv = Canvas(60)
    cv.ramp(0, 120, 40, 80)
    rnd = Random(99)
    for _ in range(30):
        cv.disc(rnd.next(W), rnd.next(80), 20 + rnd.next(30), 50 + rnd.next(40))
    for y in range(120, 256):
        for x in range(W):
            h = 150 + int(20 * math.sin(x / 23.0 + y / 9.0) + 12 * math.sin(x / 7.0 - y / 5.0))
            cv.px[y][x] = max(0, min(255, h - (y - 120)))
    cv.poly([(80, 256), (140, 150), (170, 140), (230, 180), (300, 256)], 200)
    cv.poly([(120, 256), (160, 170), (200, 180), (260, 256)], 120)
    pts = [(250, 0), (236, 40), (256, 44), (228, 100), (246, 104), (220, 150)]
    for a, b in zip(pts, pts[1:]):
        cv.line(a[0], a[1], b[0], b[1], 255)
        cv.line(a[0] + 1, a[1], b[0] + 1, b[1], 255)
    return cv


# ------------------------------------------------------------------ PNG writer

def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(indices, depth):
    if depth == 8:
        return bytes(indices)
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(indices), per):
        b = 0
        for j in range(per):
            v = indices[i + j] if i + j < len(indices) else 0
            b |= (v & ((1 << depth) - 1)) << (8 - depth * (j + 1))
        out.append(b)
    return bytes(out)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def filter_row(kind, raw, prev, bpp):
    out = bytearray([kind])
    for i, x in enumerate(raw):
        left = raw[i - bpp] if i >= bpp else 0
        up = prev[i]
        upleft = prev[i - bpp] if i >= bpp else 0
        pred = (0, left, up, (left + up) // 2, paeth(left, up, upleft))[kind]
        out.append((x - pred) & 0xFF)
    return out


def encode(rows, colour_type, depth, palette=None, scrambled=False, key=KEY, split=8192):
    bpp = 3 if colour_type == 2 else 1
    prev = bytes(len(rows[0]))
    data = bytearray()
    for y, raw in enumerate(rows):
        data += filter_row(y % 5, raw, prev, bpp)
        prev = raw
    packed = zlib.compress(bytes(data), 9)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, depth, colour_type, 0, 0, 0))
    out += chunk(b"tEXt", b"Software\x00demo picture generator")
    if palette is not None:
        out += chunk(b"PLTE", b"".join(bytes(c) for c in palette))
    if scrambled:
        out += chunk(b"SrMB", b"kqm?")
    keyb = [(key >> (8 * (3 - k))) & 0xFF for k in range(4)]
    for start in range(0, len(packed), split):
        part = bytearray(packed[start:start + split])
        if scrambled:
            for k in range(len(part)):
                part[k] ^= keyb[k & 3]
        out += chunk(b"IDAT", bytes(part))
    out += chunk(b"IEND", b"")
    return out


def palette_file(cv, pal, depth, **kw):
    assert len(pal) <= 1 << depth, (len(pal), depth)
    rows = [pack_row(r, depth) for r in cv.px]
    return encode(rows, 3, depth, pal, **kw)


def grey_file(cv, depth, **kw):
    rows = [pack_row(r, depth) for r in cv.px]
    return encode(rows, 0, depth, **kw)


def rgb_file(cv, pal, **kw):
    rows = [b"".join(bytes(pal[i]) for i in r) for r in cv.px]
    return encode(rows, 2, 8, **kw)


# name: (scene, colour type, depth, scrambled)
PICTURES = {
    "intro.png": (scene_intro, "rgb", 8, False),
    "jetty.png": (scene_jetty, "rgb", 8, False),
    "beach.png": (scene_beach, "palette", 2, False),
    "boathouse.png": (scene_boathouse, "palette", 4, False),
    "rockpool.png": (scene_rockpool, "grey", 4, False),
    "cave.png": (scene_cave, "palette", 8, False),
    "dunes.png": (scene_dunes, "palette", 1, True),
    "cliff.png": (scene_cliff, "grey", 2, False),
    "garden.png": (scene_garden, "palette", 8, True),
    "hall.png": (scene_hall, "rgb", 8, True),
    "kitchen.png": (scene_kitchen, "grey", 8, False),
    "cellar.png": (scene_cellar, "palette", 4, False),
    "tunnel.png": (scene_tunnel, "grey", 1, False),
    "base.png": (scene_base, "palette", 4, True),
    "stair.png": (scene_stair, "palette", 2, False),
    "lamproom.png": (scene_lamproom, "palette", 8, False),
    "gallery.png": (scene_gallery, "rgb", 8, False),
    "dark.png": (scene_dark, "palette", 1, False),
    "win.png": (scene_win, "palette", 8, False),
    "storm.png": (scene_storm, "grey", 8, True),
}


def main():
    key = int(sys.argv[1], 0) if len(sys.argv) > 1 else KEY
    os.makedirs("pics", exist_ok=True)
    for name, (scene, kind, depth, scrambled) in PICTURES.items():
        drawn = scene()
        if kind == "grey":
            data = grey_file(drawn, depth, scrambled=scrambled, key=key)
        elif kind == "palette":
            data = palette_file(drawn[0], drawn[1], depth, scrambled=scrambled, key=key)
        else:
            data = rgb_file(drawn[0], drawn[1], scrambled=scrambled, key=key)
        with open(os.path.join("pics", name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
