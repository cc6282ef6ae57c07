#!/usr/bin/env python3
"""How sharp a zoomed scene is: the variance of the Laplacian (4 neighbours, on grey) over the
scene between the level's top bar and its tray, for each shot given, and for the centre third of a
1 x shot stretched 3 x (bilinear), which is what a zoomed scene looks like drawn from the ordinary
picture.

usage: sharpness.py SHOT_1X.png SHOT_3X.png [SHOT_3X.png ...]

The 3 x shots must be zoomed about the centre of the screen (script line `wheel 512 384 12`).
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "web"))
from make_site import read_png  # noqa: E402

TOP, BOTTOM = 80, 660  # picture rows between the top bar and the tray


def grey(path):
    w, h, pixel = read_png(path)
    return w, h, [[(299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000.0
                   for p in (pixel(x, y) for x in range(w))] for y in range(h)]


def stretched_centre(w, h, g, k=3):
    """The centre 1/k of the picture stretched k times, sampled bilinearly at pixel centres."""
    x0, y0 = w / 2 - w / (2 * k), h / 2 - h / (2 * k)
    out = []
    for y in range(h):
        sy = y0 + (y + 0.5) / k - 0.5
        iy = min(max(int(sy // 1), 0), h - 2)
        fy = min(max(sy - iy, 0.0), 1.0)
        row, r0, r1 = [], g[iy], g[iy + 1]
        for x in range(w):
            sx = x0 + (x + 0.5) / k - 0.5
            ix = min(max(int(sx // 1), 0), w - 2)
            fx = min(max(sx - ix, 0.0), 1.0)
            top = r0[ix] + (r0[ix + 1] - r0[ix]) * fx
            bottom = r1[ix] + (r1[ix + 1] - r1[ix]) * fx
            row.append(top + (bottom - top) * fy)
        out.append(row)
    return out


def laplacian_variance(w, g):
    values = []
    for y in range(TOP, BOTTOM):
        up, row, down = g[y - 1], g[y], g[y + 1]
        for x in range(1, w - 1):
            values.append(up[x] + down[x] + row[x - 1] + row[x + 1] - 4 * row[x])
    mean = sum(values) / len(values)
    return sum((v - mean) ** 2 for v in values) / len(values)


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__.strip())
    w, h, one = grey(sys.argv[1])
    base = laplacian_variance(w, stretched_centre(w, h, one))
    print("%-40s %10.1f  1.00" % ("1 x shot stretched 3 x", base))
    for path in sys.argv[2:]:
        w3, _, g = grey(path)
        v = laplacian_variance(w3, g)
        print("%-40s %10.1f  %.2f" % (os.path.basename(os.path.dirname(path)) + "/" +
                                      os.path.basename(path), v, v / base))


if __name__ == "__main__":
    main()
