#!/usr/bin/env python3
"""Generates the game's small sound and picture assets into content/ (sounds/*.wav, sprites/*.png).

The shipped files are committed; run this again only to change them. Deterministic: same output every run.
"""
import math
import os
import random
import struct
import wave
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "content")
RATE = 22050


def write_wav(name, samples):
    path = os.path.join(ROOT, "sounds", name + ".wav")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", max(-32767, min(32767, int(s * 32767)))) for s in samples))


def envelope(i, n, attack=0.02, release=0.3):
    t = i / n
    a = min(1.0, t / attack) if attack > 0 else 1.0
    r = min(1.0, (1.0 - t) / release) if release > 0 else 1.0
    return a * r


def tone(seconds, f0, f1, noise=0.0, vibrato=0.0, seed=1, volume=0.6):
    rng = random.Random(seed)
    n = int(seconds * RATE)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / n
        f = f0 + (f1 - f0) * t + vibrato * math.sin(2 * math.pi * 7 * i / RATE)
        phase += 2 * math.pi * f / RATE
        s = math.sin(phase) * (1 - noise) + (rng.random() * 2 - 1) * noise
        out.append(s * envelope(i, n) * volume)
    return out


def write_png(name, width, height, pixel):
    path = os.path.join(ROOT, "sprites", name + ".png")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    raw = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def splatter(x, y):
    """The HUD's blood over the whole screen: clear in the middle, red thickening towards the edges, in
    blotches, so the play stays visible while the edges warn."""
    u = (x + 0.5) / 96 * 2 - 1
    v = (y + 0.5) / 54 * 2 - 1
    r = max(abs(u), abs(v)) * 0.6 + math.hypot(u, v) * 0.4
    blotch = 0.7 + 0.3 * math.sin(x * 0.23 + 1.7 * math.sin(y * 0.19)) * math.cos(y * 0.31 - x * 0.09)
    a = max(0.0, min(1.0, (r - 0.55) / 0.4)) * blotch
    return (150, 0, 0, int(round(230 * a)))


def hit_marker(x, y):
    """A damage-direction marker: a red chevron pointing right (the marker turns it toward the screen's
    centre), soft at its edges."""
    u = (x + 0.5) / 48
    v = abs((y + 0.5) / 64 * 2 - 1)
    d = abs(u - (0.35 + 0.45 * (1 - v)))
    a = max(0.0, min(1.0, (0.16 - d) / 0.06)) * (1.0 if v < 0.95 else 0.0)
    return (230, 30, 20, int(round(235 * a)))


def highlight_frame(x, y):
    """The menus' highlight: a bright yellow border, clear inside."""
    edge = min(x, y, 127 - x, 31 - y)
    a = 1.0 if edge < 3 else 0.0
    return (255, 215, 60, int(round(255 * a)))


def crosshair(x, y):
    """One part of the crosshair: a white bar with a dark rim."""
    edge = min(x, y, 3 - x, 15 - y)
    return (255, 255, 255, 255) if edge >= 1 else (20, 20, 20, 200)


def crosshair_piece(horizontal):
    """A square crosshair piece for a weapon's sight: a bar with a dark rim through its middle, upright for the
    top and bottom pieces, lying for the left and right ones."""
    def pixel(x, y):
        across, along = (y, x) if horizontal else (x, y)
        d = abs(across - 15.5)
        if d < 1.5 and 2 <= along <= 29:
            return (255, 255, 255, 255)
        if d < 2.5 and 1 <= along <= 30:
            return (20, 20, 20, 200)
        return (0, 0, 0, 0)
    return 32, 32, pixel


def crosshair_dot(x, y):
    """The crosshair's middle: a small white dot with a dark rim."""
    r = math.hypot(x - 15.5, y - 15.5)
    if r < 3.0:
        return (255, 255, 255, 255)
    if r < 4.5:
        return (20, 20, 20, 200)
    return (0, 0, 0, 0)


def face(skin, mouth, eyes):
    size = 64

    def pixel(x, y):
        cx, cy = x - 31.5, y - 31.5
        r = math.hypot(cx, cy)
        if r > 30:
            return (0, 0, 0, 0)
        # Eyes
        for ex in (-11, 11):
            if math.hypot(cx - ex, cy + 8) < eyes:
                return (20, 20, 20, 255)
        # Mouth: an arc, open or grim
        if mouth == "open" and math.hypot(cx, cy - 12) < 7:
            return (120, 0, 0, 255)
        if mouth == "grim" and abs(cy - 12) < 2 and abs(cx) < 12:
            return (60, 0, 0, 255)
        if mouth == "grin" and 10 < math.hypot(cx, cy - 2) < 13 and cy > 6:
            return (60, 0, 0, 255)
        shade = 1.0 - 0.25 * (r / 30) ** 2
        return tuple(int(c * shade) for c in skin) + (255,)

    return size, size, pixel


def arrow(up, size=16, color=(255, 255, 255)):
    """A triangle pointing up (or down), for the minimap's height arrows."""
    def pixel(x, y):
        row = y if up else size - 1 - y
        inside = abs(x - (size - 1) / 2) <= row / 2
        return (*color, 255 if inside else 0)
    return size, size, pixel


def cursor(x, y, size=32):
    """The player's minimap cursor: an arrowhead pointing up with a notch at its back."""
    dx = abs(x - (size - 1) / 2)
    inside = dx <= y * 0.45 and y <= size - 2 - dx * 0.7
    return (255, 230, 60, 255) if inside else (0, 0, 0, 0)


def dot(x, y, size=16):
    """A round blip."""
    d = ((x - (size - 1) / 2) ** 2 + (y - (size - 1) / 2) ** 2) ** 0.5
    return (255, 255, 255, 255 if d <= size / 2 - 1 else 0)


def weapon_picture(barrel, body, grip, stock=0, blade=False):
    """A side view of a weapon for the HUD and the wheel (96 x 48, muzzle to the right), light grey with a
    dark outline. barrel, body and stock are lengths in pixels; grip is the grip's height."""
    width, height = 96, 48

    def inside(x, y):
        right = 90
        if blade:
            # A knife: a tapering blade and a handle.
            if 40 <= x <= right and abs(y - 24) <= 5 * (right - x) / 50 + 1:
                return True
            return 14 <= x < 40 and 20 <= y <= 29
        body_left = right - barrel - body
        if right - barrel <= x <= right and 19 <= y <= 23:  # barrel
            return True
        if body_left <= x < right - barrel + 2 and 17 <= y <= 27:  # body
            return True
        if body_left + 2 <= x <= body_left + 10 and 27 < y <= 27 + grip:  # grip
            return True
        return stock > 0 and body_left - stock <= x < body_left and 19 <= y <= 27 + (body_left - x) // 6

    def pixel(x, y):
        if inside(x, y):
            edge = not all(inside(x + dx, y + dy) for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
            return (40, 40, 44, 255) if edge else (200, 204, 210, 255)
        return (0, 0, 0, 0)

    return width, height, pixel


def fist_picture():
    def pixel(x, y):
        cx, cy = x - 23.5, y - 23.5
        knuckles = any(math.hypot(cx - kx, cy + 6) < 6 for kx in (-9, -3, 3, 9))
        palm = abs(cx) < 14 and -6 <= cy <= 14
        if not (knuckles or palm):
            return (0, 0, 0, 0)
        return (225, 185, 150, 255)

    return 48, 48, pixel


def main():
    write_wav("scream", tone(1.2, 900, 1300, noise=0.35, vibrato=60, seed=2))
    write_wav("pant", tone(0.5, 180, 140, noise=0.8, seed=3, volume=0.4))
    write_wav("grunt", tone(0.35, 140, 90, noise=0.3, seed=4))
    write_wav("hurt1", tone(0.3, 400, 250, noise=0.2, seed=5))
    write_wav("hurt2", tone(0.3, 330, 200, noise=0.25, seed=6))
    write_wav("step", tone(0.08, 120, 60, noise=0.9, seed=7, volume=0.3))
    write_wav("shot", tone(0.15, 200, 60, noise=0.95, seed=8))
    faces = [((230, 190, 150), "open", 4), ((200, 220, 120), "grim", 5), ((180, 140, 220), "grin", 4),
             ((240, 120, 100), "open", 6)]
    for i, (skin, mouth, eyes) in enumerate(faces):
        write_png("face%d" % i, *face(skin, mouth, eyes))
    write_png("splatter", 96, 54, splatter)
    write_png("white", 4, 4, lambda x, y: (255, 255, 255, 255))
    write_png("hitmarker", 48, 64, hit_marker)
    write_png("highlight", 128, 32, highlight_frame)
    write_png("crosshair", 4, 16, crosshair)
    write_png("crosshair_upright", *crosshair_piece(False))
    write_png("crosshair_lying", *crosshair_piece(True))
    write_png("crosshair_dot", 32, 32, crosshair_dot)
    write_png("fist", *fist_picture())
    for name, shape in (("pistol", dict(barrel=22, body=20, grip=14)),
                        ("rifle", dict(barrel=34, body=26, grip=10, stock=20)),
                        ("shotgun", dict(barrel=40, body=20, grip=8, stock=22)),
                        ("minigun", dict(barrel=40, body=30, grip=12)),
                        ("flamethrower", dict(barrel=30, body=34, grip=12)),
                        ("knife", dict(barrel=0, body=0, grip=0, blade=True))):
        write_png("weapon_" + name, *weapon_picture(**shape))
    write_png("UpBlipArrow", *arrow(True))
    write_png("DownBlipArrow", *arrow(False))
    write_png("cursor", 32, 32, cursor)
    write_png("dot", 16, 16, dot)


if __name__ == "__main__":
    main()
