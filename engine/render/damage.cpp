/*
 * Turns changed boxes into tile-aligned pixel rectangles that cover them. tileCover marks the
 * tiles each box touches, joins marked neighbours in a row into runs, and stretches a run downward
 * while the next row repeats it exactly. No box on the picture gives an empty list; too many
 * pieces, or too large a share, give one rectangle for the whole picture.
 */
#include "engine/render/damage.h"

#include <algorithm>
#include <cmath>

namespace engine::render {

namespace {

// A tile index for a pixel coordinate, kept inside [0, count].
int tileOf(float v, int tile, int count) {
    // NaN would pass through the clamp, and converting it to int is undefined. Clamping before the
    // cast keeps huge coordinates in range too.
    if (!(v == v)) return 0;
    float t = std::floor(v / static_cast<float>(tile));
    return static_cast<int>(std::clamp(t, 0.0f, static_cast<float>(count)));
}

}  // namespace

std::vector<PixelRect> tileCover(const std::vector<Rect>& boxes, int width, int height, int tile,
                                 float wholeShare, size_t most) {
    std::vector<PixelRect> out;
    if (width <= 0 || height <= 0 || tile <= 0) return out;
    // Rounded up: width 100 with tiles of 32 gives 4 columns, and close() cuts the last to 4
    // pixels.
    const int cols = (width + tile - 1) / tile, rows = (height + tile - 1) / tile;
    std::vector<unsigned char> touched(static_cast<size_t>(cols) * rows, 0);
    bool any = false;
    for (const Rect& b : boxes) {
        if (!(b.size.width > 0 && b.size.height > 0)) continue;
        if (!(b.maxX() > 0 && b.maxY() > 0 && b.minX() < width && b.minY() < height)) continue;
        const int c0 = tileOf(b.minX(), tile, cols - 1), c1 = tileOf(b.maxX(), tile, cols - 1);
        const int r0 = tileOf(b.minY(), tile, rows - 1), r1 = tileOf(b.maxY(), tile, rows - 1);
        for (int r = r0; r <= r1; ++r)
            std::fill(touched.begin() + r * cols + c0, touched.begin() + r * cols + c1 + 1, 1);
        any = true;
    }
    if (!any) return out;

    // Runs of each row; `open` are the rectangles that reach the row above, by their first column.
    struct Open {
        int c0, c1, r0;
    };
    std::vector<Open> open, next;
    long long area = 0;
    auto close = [&](const Open& o, int rEnd) {
        PixelRect p{o.c0 * tile, o.r0 * tile, 0, 0};
        p.w = std::min(width, (o.c1 + 1) * tile) - p.x;
        p.h = std::min(height, rEnd * tile) - p.y;
        area += static_cast<long long>(p.w) * p.h;
        out.push_back(p);
    };
    // The extra turn at r == rows finds no runs, so it closes whatever still reaches the bottom
    // row.
    for (int r = 0; r <= rows; ++r) {
        next.clear();
        size_t o = 0;
        for (int c = 0; r < rows && c < cols;) {
            if (!touched[static_cast<size_t>(r) * cols + c]) {
                ++c;
                continue;
            }
            int c1 = c;
            while (c1 + 1 < cols && touched[static_cast<size_t>(r) * cols + c1 + 1])
                ++c1;
            // Rectangles of the row above that end before this run are finished.
            while (o < open.size() && open[o].c0 < c && !(open[o].c0 == c && open[o].c1 == c1))
                close(open[o++], r);
            // Only a run with the same first and last column continues a rectangle and keeps its
            // starting row.
            if (o < open.size() && open[o].c0 == c && open[o].c1 == c1)
                next.push_back(open[o++]);
            else
                next.push_back({c, c1, r});
            c = c1 + 1;
        }
        while (o < open.size())
            close(open[o++], r);
        std::swap(open, next);
    }
    if (out.size() > most ||
        static_cast<double>(area) > wholeShare * static_cast<double>(width) * height)
        return {PixelRect{0, 0, width, height}};
    return out;
}

}  // namespace engine::render
