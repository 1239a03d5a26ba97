#!/usr/bin/env python3
"""Draws the game's own pictures into assets/pictures/ with simple shapes and blocky letters:

  direction_left.png, direction_right.png   the direction signs of the levels (round amber signs
                                            with a dark arrow; the right one is the left mirrored)
  splash.png                                the splash title card: sunset, ramp, a jumping bike
                                            and "ZEVRANDO" / "STUNT RIDER" in blocky letters
  music_on.png, music_off.png               the music switch: a round badge with a note; the off
                                            badge is grey with a red slash
  finish_burst.png                          the completion effect's star burst

Only Python's standard library is used (zlib + struct for the PNG files). Every run writes the
same pixels, so the pictures are checked in and reviewed like the code that makes them.

Usage: python3 tools/art/make_art.py [--check]
  --check   exit 1 when a picture is missing or its pixels differ from what this script draws
"""
import argparse
import math
import os
import struct
import sys
import zlib

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT_DIR = os.path.join(ROOT, "assets", "pictures")


def hex_color(text, alpha=255):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), alpha)


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


class Canvas:
    """RGBA pixels, rows top to bottom. Shapes are filled span by span (rows of pixels whose
    centres lie inside), so large pictures stay quick in plain Python."""

    def __init__(self, w, h, color=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = bytearray(bytes(color) * (w * h))

    def span(self, y, x0, x1, c):
        if y < 0 or y >= self.h:
            return
        x0 = max(0, int(math.ceil(x0 - 0.5)))
        x1 = min(self.w, int(math.ceil(x1 - 0.5)))
        if x1 <= x0:
            return
        i0, i1 = (y * self.w + x0) * 4, (y * self.w + x1) * 4
        if c[3] == 255:
            self.px[i0:i1] = bytes(c) * (x1 - x0)
            return
        a = c[3] / 255.0
        for i in range(i0, i1, 4):
            da = self.px[i + 3] / 255.0
            oa = a + da * (1 - a)
            for k in range(3):
                v = (c[k] * a + self.px[i + k] * da * (1 - a)) / oa if oa > 0 else 0
                self.px[i + k] = int(round(v))
            self.px[i + 3] = int(round(oa * 255))

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            self.span(y, x0, x1, c)

    def vgradient(self, y0, y1, top, bottom):
        for y in range(max(0, y0), min(self.h, y1)):
            t = (y - y0) / max(1, (y1 - y0 - 1))
            self.span(y, 0, self.w, mix(top, bottom, t))

    def circle(self, cx, cy, r, c):
        for y in range(max(0, int(cy - r)), min(self.h, int(math.ceil(cy + r)) + 1)):
            d = r * r - (y + 0.5 - cy) ** 2
            if d <= 0:
                continue
            dx = math.sqrt(d)
            self.span(y, cx - dx, cx + dx, c)

    def polygon(self, pts, c):
        ys = [p[1] for p in pts]
        n = len(pts)
        for y in range(max(0, int(min(ys))), min(self.h, int(math.ceil(max(ys))) + 1)):
            yc = y + 0.5
            xs = []
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya <= yc < yb) or (yb <= yc < ya):
                    xs.append(xa + (yc - ya) * (xb - xa) / (yb - ya))
            xs.sort()
            for k in range(0, len(xs) - 1, 2):
                self.span(y, xs[k], xs[k + 1], c)

    def rounded_rect(self, x0, y0, x1, y1, r, c):
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            yc = y + 0.5
            inset = 0.0
            if yc < y0 + r:
                inset = r - math.sqrt(max(0.0, r * r - (y0 + r - yc) ** 2))
            elif yc > y1 - r:
                inset = r - math.sqrt(max(0.0, r * r - (yc - (y1 - r)) ** 2))
            self.span(y, x0 + inset, x1 - inset, c)

    def thick_line(self, xa, ya, xb, yb, width, c):
        dx, dy = xb - xa, yb - ya
        length = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(xa + nx, ya + ny), (xb + nx, yb + ny), (xb - nx, yb - ny), (xa - nx, ya - ny)], c)

    def mirrored(self):
        out = Canvas(self.w, self.h)
        row = self.w * 4
        for y in range(self.h):
            src = self.px[y * row:(y + 1) * row]
            dst = bytearray(row)
            for x in range(self.w):
                j = (self.w - 1 - x) * 4
                dst[x * 4:x * 4 + 4] = src[j:j + 4]
            out.px[y * row:(y + 1) * row] = dst
        return out

    def downsampled(self, s):
        """Box filter over s x s samples, averaged with premultiplied alpha so edges against
        transparency keep their colour."""
        w, h = self.w // s, self.h // s
        out = Canvas(w, h)
        src, W, n = self.px, self.w, s * s
        for oy in range(h):
            for ox in range(w):
                r = g = b = a = 0
                for sy in range(oy * s, oy * s + s):
                    i = (sy * W + ox * s) * 4
                    for _ in range(s):
                        al = src[i + 3]
                        r += src[i] * al
                        g += src[i + 1] * al
                        b += src[i + 2] * al
                        a += al
                        i += 4
                o = (oy * w + ox) * 4
                if a:
                    out.px[o] = min(255, (r + a // 2) // a)
                    out.px[o + 1] = min(255, (g + a // 2) // a)
                    out.px[o + 2] = min(255, (b + a // 2) // a)
                out.px[o + 3] = (a + n // 2) // n
        return out


# ---- PNG ---------------------------------------------------------------------------------------

def scanlines(canvas):
    row = canvas.w * 4
    raw = bytearray()
    for y in range(canvas.h):
        raw.append(0)  # filter: none
        raw += canvas.px[y * row:(y + 1) * row]
    return bytes(raw)


def png_bytes(canvas):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", canvas.w, canvas.h, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(scanlines(canvas), 9)) +
            chunk(b"IEND", b""))


def png_scanlines(data):
    """The size and the raw scanlines of a PNG this script wrote (for --check), or None."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    pos, size, idat = 8, None, b""
    while pos + 8 <= len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            size = struct.unpack(">II", body[:8])
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    try:
        return size, zlib.decompress(idat)
    except zlib.error:
        return None


# ---- blocky letters ----------------------------------------------------------------------------

FONT = {
    "Z": ["#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"],
    "E": ["#####", "#....", "#....", "####.", "#....", "#....", "#####"],
    "V": ["#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."],
    "R": ["####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"],
    "A": [".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"],
    "N": ["#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"],
    "D": ["####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."],
    "O": [".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "S": [".####", "#....", "#....", ".###.", "....#", "....#", "####."],
    "T": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."],
    "U": ["#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."],
    "I": ["#####", "..#..", "..#..", "..#..", "..#..", "..#..", "#####"],
    " ": ["....."] * 7,
}


def text_width(text, cell):
    return (len(text) * 6 - 1) * cell


def blocky_text(cv, text, x, y, cell, color, gap=0):
    for n, ch in enumerate(text):
        rows = FONT[ch]
        for r, line in enumerate(rows):
            for k, bit in enumerate(line):
                if bit == "#":
                    x0 = x + (n * 6 + k) * cell
                    y0 = y + r * cell
                    cv.rect(x0 + gap, y0 + gap, x0 + cell - gap, y0 + cell - gap, color)


# ---- the pictures ------------------------------------------------------------------------------

def direction_left():
    s = 3
    S = 256 * s
    cv = Canvas(S, S)
    c = S / 2
    cv.circle(c, c, 0.48 * S, hex_color("#1B1B1B"))
    cv.circle(c, c, 0.43 * S, hex_color("#FFB300"))
    dark = hex_color("#1B1B1B")
    # Arrow pointing left: head, then the shaft.
    cv.polygon([(0.18 * S, c), (0.46 * S, 0.26 * S), (0.46 * S, 0.74 * S)], dark)
    cv.rect(0.44 * S, c - 0.09 * S, 0.80 * S, c + 0.09 * S, dark)
    return cv.downsampled(s)


def music_badge(on):
    s = 3
    S = 256 * s
    cv = Canvas(S, S)
    c = S / 2
    rim = hex_color("#0E3D24") if on else hex_color("#2C3338")
    face = hex_color("#27AE60") if on else hex_color("#6C7A86")
    light = hex_color("#52D68A") if on else hex_color("#8D9AA5")
    ink = hex_color("#FFFFFF") if on else hex_color("#D5DBE0")
    cv.circle(c, c, 0.48 * S, rim)
    cv.circle(c, c, 0.43 * S, face)
    cv.circle(c, c - 0.05 * S, 0.36 * S, light)
    cv.circle(c, c + 0.02 * S, 0.36 * S, face)
    # Two beamed eighth notes.
    cv.circle(0.36 * S, 0.68 * S, 0.085 * S, ink)
    cv.circle(0.64 * S, 0.62 * S, 0.085 * S, ink)
    cv.rect(0.42 * S, 0.28 * S, 0.46 * S, 0.68 * S, ink)
    cv.rect(0.70 * S, 0.22 * S, 0.74 * S, 0.62 * S, ink)
    cv.polygon([(0.42 * S, 0.28 * S), (0.74 * S, 0.22 * S), (0.74 * S, 0.32 * S), (0.42 * S, 0.38 * S)], ink)
    if not on:
        cv.thick_line(0.22 * S, 0.22 * S, 0.78 * S, 0.78 * S, 0.10 * S, hex_color("#1B1B1B"))
        cv.thick_line(0.22 * S, 0.22 * S, 0.78 * S, 0.78 * S, 0.065 * S, hex_color("#E74C3C"))
    return cv.downsampled(s)


def finish_burst():
    s = 2
    S = 512 * s
    cv = Canvas(S, S)
    c = S / 2

    def star(points, outer, inner, color, turn=0.0):
        pts = []
        for i in range(points * 2):
            r = outer if i % 2 == 0 else inner
            a = math.pi * i / points + turn
            pts.append((c + r * math.cos(a), c + r * math.sin(a)))
        cv.polygon(pts, color)

    star(16, 0.49 * S, 0.22 * S, hex_color("#FF8C1A"))
    star(16, 0.40 * S, 0.20 * S, hex_color("#FFD23F"), math.pi / 16)
    star(8, 0.28 * S, 0.13 * S, hex_color("#FFF3C4"))
    cv.circle(c, c, 0.10 * S, hex_color("#FFFFFF"))
    return cv.downsampled(s)


def splash():
    W, H = 1280, 720
    cv = Canvas(W, H, hex_color("#0B1A2E"))
    horizon = 470
    cv.vgradient(0, horizon, hex_color("#0B1A2E"), hex_color("#E0703A"))
    cv.circle(960, 440, 110, hex_color("#FFD23F"))
    cv.circle(960, 440, 86, hex_color("#FFE58A"))
    # Mountains, far and near.
    cv.polygon([(0, horizon), (0, 380), (140, 300), (260, 370), (420, 280), (560, 380), (700, 320), (840, 400),
                (980, 330), (1120, 390), (1280, 310), (1280, horizon)], hex_color("#5A2E4F"))
    cv.polygon([(0, horizon), (0, 420), (200, 360), (380, 430), (600, 370), (820, 440), (1040, 380), (1280, 430),
                (1280, horizon)], hex_color("#2C1E3F"))
    # The ground, the road and its dashes.
    cv.rect(0, horizon, W, H, hex_color("#1E1A1A"))
    cv.rect(0, 560, W, 660, hex_color("#34302F"))
    for x in range(20, W, 160):
        cv.rect(x, 605, x + 90, 615, hex_color("#FFD23F"))
    # A kicker ramp, and a bike that has just left its lip, tilted back.
    cv.polygon([(600, 600), (930, 600), (930, 470)], hex_color("#B5651D"))
    cv.polygon([(810, 600), (930, 600), (930, 470), (890, 486)], hex_color("#8E4A12"))
    bx, by = 135, 110  # the bike is drawn about (975, 290), then moved here

    def at(points):
        return [(x + bx, y + by) for x, y in points]

    wheel = hex_color("#111111")
    rim = hex_color("#9AA4AD")
    for wx, wy in ((905, 330), (1045, 300)):
        cv.circle(wx + bx, wy + by, 40, wheel)
        cv.circle(wx + bx, wy + by, 24, rim)
        cv.circle(wx + bx, wy + by, 12, wheel)
    cv.polygon(at([(905, 330), (960, 270), (1045, 300), (1010, 318), (950, 322)]), hex_color("#E74C3C"))
    cv.polygon(at([(950, 270), (1010, 262), (1000, 282), (955, 286)]), hex_color("#C0392B"))
    # Rider: legs, body, helmet.
    cv.thick_line(965 + bx, 285 + by, 985 + bx, 225 + by, 18, hex_color("#1F3A93"))
    cv.thick_line(985 + bx, 225 + by, 1025 + bx, 250 + by, 14, hex_color("#1F3A93"))
    cv.circle(990 + bx, 205 + by, 22, hex_color("#F5F5F5"))
    cv.rect(992 + bx, 198 + by, 1012 + bx, 210 + by, hex_color("#2C3E50"))
    # The title: blocky letters with a dark shadow, and the line under it.
    title, cell = "ZEVRANDO", 22
    tx = (W - text_width(title, cell)) // 2
    blocky_text(cv, title, tx + 8, 78 + 8, cell, hex_color("#3A1A0A"))
    blocky_text(cv, title, tx, 78, cell, hex_color("#FFD23F"))
    sub, sc = "STUNT RIDER", 8
    sx = (W - text_width(sub, sc)) // 2
    cv.rect(sx - 30, 262, sx + text_width(sub, sc) + 30, 266, hex_color("#FFFFFF"))
    blocky_text(cv, sub, sx + 3, 282 + 3, sc, hex_color("#3A1A0A"))
    blocky_text(cv, sub, sx, 282, sc, hex_color("#FFFFFF"))
    return cv


def pictures():
    left = direction_left()
    return [
        ("direction_left.png", left),
        ("direction_right.png", left.mirrored()),
        ("splash.png", splash()),
        ("music_on.png", music_badge(True)),
        ("music_off.png", music_badge(False)),
        ("finish_burst.png", finish_burst()),
    ]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--check", action="store_true")
    args = ap.parse_args()
    stale = []
    for name, cv in pictures():
        path = os.path.join(OUT_DIR, name)
        old = open(path, "rb").read() if os.path.exists(path) else None
        if args.check:
            got = png_scanlines(old) if old else None
            if got is None or got[0] != (cv.w, cv.h) or got[1] != scanlines(cv):
                stale.append(name)
            continue
        data = png_bytes(cv)
        if old != data:
            os.makedirs(OUT_DIR, exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
        print("%s %dx%d %d bytes" % (name, cv.w, cv.h, len(data)))
    if stale:
        for name in stale:
            print("make_art: out of date: assets/pictures/" + name)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
