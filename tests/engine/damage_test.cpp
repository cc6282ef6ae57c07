// The parts of the output a frame draws again: boxes of what changed gathered on a tile grid.
#include "engine/render/damage.h"

#include <gtest/gtest.h>

#include <limits>

using engine::Rect;
using engine::render::PixelRect;
using engine::render::tileCover;

// Each box grows outward to whole tiles. The box {18, 3, 4, 4} spans x from 18 to 22, so it
// touches the columns at 10 and 20 and gives {10, 0, 20, 10}.
TEST(TileCover, BoxesBecomeTheRunsOfTilesTheyTouch) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<Rect> boxes;
        // Compared as a vector, so the order counts as well as the rectangles: upper rows first,
        // then left to right.
        std::vector<PixelRect> parts;
    };
    // A 100 x 60 output on tiles of 10: the last column and row are whole tiles too.
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"inside one tile", {{12, 13, 5, 5}}, {{10, 10, 10, 10}}},
        {"across a tile edge", {{18, 3, 4, 4}}, {{10, 0, 20, 10}}},
        {"one run down two rows is one rectangle", {{11, 11, 8, 15}}, {{10, 10, 10, 20}}},
        {"runs that differ stay apart",
         {{11, 11, 8, 5}, {11, 21, 18, 5}},
         {{10, 10, 10, 10}, {10, 20, 20, 10}}},
        {"two apart in a row", {{1, 1, 2, 2}, {51, 1, 2, 2}}, {{0, 0, 10, 10}, {50, 0, 10, 10}}},
        {"past the edges, cut to the output", {{95, 55, 30, 30}}, {{90, 50, 10, 10}}},
        {"outside, empty or not a number",
         {{200, 10, 5, 5}, {-50, 10, 5, 5}, {10, 10, 0, 5}, {nan, 10, 5, 5}, {10, 10, nan, 5}},
         {}},
        {"most of the output is the whole output", {{0, 0, 70, 60}}, {{0, 0, 100, 60}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tileCover(c.boxes, 100, 60, 10), c.parts) << c.what;
}

TEST(TileCover, MoreRectanglesThanAllowedAreTheWholeOutput) {
    std::vector<Rect> boxes;
    // Boxes start at x = 1, 21, 41, 61 and 81, leaving an untouched tile between neighbours so
    // that no two join into one run.
    for (int i = 0; i < 5; ++i)
        boxes.push_back({i * 20.0f + 1, 1, 2, 2});
    EXPECT_EQ(tileCover(boxes, 100, 60, 10, 0.6f, 5).size(), 5u);
    // The same five tiles, only 5 of the grid's 60, now exceed the last argument, so their number
    // rather than their area brings the single full rectangle.
    EXPECT_EQ(tileCover(boxes, 100, 60, 10, 0.6f, 4), (std::vector<PixelRect>{{0, 0, 100, 60}}));
}
