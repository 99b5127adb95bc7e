#!/usr/bin/env python3
"""Writes the example field of quadrant 1 under field/data/.

Run once; its output is committed, so the demo needs no Python. The field is
made up: a few hundred objects with sexagesimal positions around a pointing,
a few references, curved objects with their Bezier curves (and the outline
points of one of them, for quiran_fit), compulsory objects, objects marked
not to be placed, and some objects outside the usable field of quadrant 1.
"""
import math
import os
import random

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "field", "data")
RA0, DEC0 = 150.119167, 2.205833      # pointing, degrees
SCALE = 0.205 / 3600.0                 # degrees per pixel
rng = random.Random(20261214)


def sky(x, y):
    """Pixel position to RA, Dec in degrees (a plain tangent-free mapping)."""
    dec = DEC0 + (y - 1220.5) * SCALE
    ra = RA0 - (x - 1024.5) * SCALE / math.cos(math.radians(DEC0))
    return ra, dec


def ra_token(deg):
    s = deg / 15.0 * 3600.0
    h = int(s // 3600); s -= h * 3600
    m = int(s // 60); s -= m * 60
    return "%02d:%02d:%06.3f" % (h, m, s)


def dec_token(deg):
    sign = "-" if deg < 0 else "+"
    s = abs(deg) * 3600.0
    d = int(s // 3600); s -= d * 3600
    m = int(s // 60); s -= m * 60
    return "%s%02d:%02d:%05.2f" % (sign, d, m, s)


def bezier(p0, p1, p2, p3):
    """Power-basis coefficients (a, b, c, start) of one coordinate."""
    c = 3 * (p1 - p0)
    b = 3 * (p2 - p1) - c
    a = p3 - p0 - c - b
    return a, b, c, p0


objects = []   # (id, x, y, d, letter)
curves = []    # (id, dy, ax, bx, cx, x0, ay, by, cy, y0)

# References: bright stars spread across the quadrant.
for n, (x, y) in enumerate([(260, 430), (820, 1980), (1390, 760), (1880, 1650)], start=1):
    objects.append((n, x, y, 4.0, "R"))

# Curved objects: arcs about 70 pixels long in X, bent in Y.
for n, (x, y) in enumerate([(540, 1210), (1120, 300), (1640, 2010)], start=501):
    x0, x3 = x - 35 + rng.uniform(-4, 4), x + 35 + rng.uniform(-4, 4)
    bend = rng.uniform(-12, 12)
    xs = bezier(x0, x0 + 0.28 * (x3 - x0), x0 + 0.70 * (x3 - x0), x3)
    ys = bezier(y - 6, y + bend, y + bend, y + 6)
    curves.append((n, 3.0) + tuple(round(v, 3) + 0.0 for v in xs + ys))
    objects.append((n, x, y, 6.0, "A"))   # X and d come from the curve

# Ordinary, compulsory and not-placed objects.
letters = ["C"] * 8 + ["F"] * 5
letters += ["O"] * (300 - len(letters))
rng.shuffle(letters)
for n, letter in enumerate(letters, start=1001):
    x = round(rng.uniform(2, 2046), 2)
    y = round(rng.uniform(2, 2438), 2)
    d = round(rng.uniform(1.5, 9.0), 2)
    objects.append((n, x, y, d, letter))

rng.shuffle(objects)
with open(os.path.join(HERE, "field.sex"), "w") as out:
    for n, x, y, d, letter in objects:
        ra, dec = sky(x, y)
        out.write("%d %s %s %.2f %.2f %.2f %s\n" % (n, ra_token(ra), dec_token(dec), x, y, d, letter))

with open(os.path.join(HERE, "field.arc"), "w") as out:
    for c in curves:
        out.write("%d %g %g %g %g %g %g %g %g %g\n" % c)

# Outline points of curve 501, as measured on the image: a little noisy.
n, dy, ax, bx, cx, x0, ay, by, cy, y0 = curves[0]
with open(os.path.join(HERE, "arc501.pts"), "w") as out:
    for k in range(12):
        t = k / 11.0
        x = ((ax * t + bx) * t + cx) * t + x0 + rng.uniform(-0.3, 0.3)
        y = ((ay * t + by) * t + cy) * t + y0 + rng.uniform(-0.3, 0.3)
        out.write("%.2f %.2f\n" % (x, y))

# Header keywords of the field's image, as the aperture definition writer
# reads them; the mask-to-CCD mapping is near identity with small terms.
def ccd_block(axis, other, c0, cself, ccross, terms):
    lines = ['PRO.CCD.MASK.%s0 "%s"' % (axis, c0),
             'PRO.CCD.MASK.%s%s "%s"' % (axis, axis, cself),
             'PRO.CCD.MASK.%s%s "%s"' % (axis, other, ccross)]
    for i in range(4):
        for j in range(4):
            lines.append('PRO.CCD.MASK.%s_%d_%d "%s"' % (axis, i, j, terms.get((i, j), "0")))
    return lines


header = ['INSTRUME "TELUNA"', 'OCS.CON.QUAD "1"', 'OBS.PROG.ID "079.A-0123(B)"',
          'TEL.TARG.ALPHA "100028.600"', 'TEL.TARG.DELTA "021221.00"', 'TEL.TARG.EQUINOX "2000"',
          'INS.FOCU1.TEMP "7.25"', 'DATE-OBS "2026-11-20T03:12:45.120"',
          'TEL.GS1.ALPHA "100031.208"', 'TEL.GS1.DELTA "021702.40"', 'TEL.GS1.PPOS "POS"',
          'ADA.POSANG "90"', 'PRO.CCD.MASK.DAYTIM "2026-11-20T03:12:45"', 'PRO.CCD.MASK.TEMP "7.5"']
header += ccd_block("X", "Y", "1.2", "1.0003", "-0.00041",
                    {(0, 1): "0.99987", (1, 0): "0.00038", (2, 0): "1.1e-08", (0, 2): "-3.4e-09"})
header += ccd_block("Y", "X", "-0.8", "0.99972", "0.00044",
                    {(1, 0): "0.99991", (0, 1): "-0.00035", (0, 2): "2.7e-09", (2, 0): "-1.9e-09"})
with open(os.path.join(HERE, "field.cfg"), "w") as out:
    out.write("; Header keywords of the example field's image (quadrant 1).\n")
    out.write("\n".join(header) + "\n")
