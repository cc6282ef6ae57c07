// The thirty scenes: ten places, each seen in three levels (the first two share a room, the second
// by evening light; the third is another place of the same case), with clutter that keeps clear
// of where the level's objects lie.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/game_tables.h"

namespace assetgen {

namespace {

// Every coordinate below counts in these design units. Canvas multiplies them by its scale when it
// writes pixels, so the same numbers serve the sharper copies.
constexpr int W = kDesignWidth, H = kDesignHeight;

// Picture row of a design y (design y is up from the bottom).
float row(float designY) {
    // Design y 681 lands 681 rows above the bottom edge. Object positions, the sun, the chimney
    // and the flower bed are given in design y and must pass through here; plain numbers in the
    // drawing functions are already picture rows.
    return H - designY;
}

// Recipe for one background. placeOf gives the first six values by position, so their order must
// not change; the flags start false and placeOf switches on what the place needs.
struct Place {
    // Picks drawOutdoor or drawIndoor in drawScene. A flag the chosen function does not read has
    // no effect: water on an indoor place draws nothing.
    bool outdoor;
    // The two ends of the gradient from row 0 to the horizon. The bottom colour also gives the
    // skirting, cabinets, window bars and skyline walls their tint, so changing it recolours those
    // too.
    uint32_t top, bottom;  // wall or sky
    uint32_t floorTop, floorBottom;
    float horizon;  // picture row where the floor or ground begins
    bool window = false, shelves = false, rug = false, table = false, lampTopLeft = false;
    bool tree = false, chimney = false, snow = false, flowers = false, skyline = false;
    bool water = false, sun = false, frames = false, cabinets = false;
};

// Any level other than 3 gets the first place of its case, which makes levels 1 and 2 identical
// here. Case numbers outside 1 to 9 fall to the default, which serves as case 10.
Place placeOf(int caseNo, int levelNo) {
    const bool third = levelNo == 3;
    switch (caseNo) {
        case 1:
            if (!third) {
                Place p{false, 0x7a4e3a, 0x5b3a2c, 0x8a5a36, 0x5d3b22, 470};
                p.window = p.shelves = p.rug = p.table = p.lampTopLeft = true;
                return p;
            } else {
                Place p{true, 0x8fd3f4, 0xd8f0fa, 0x7fbf5a, 0x4d8a36, 420};
                p.tree = p.flowers = true;
                return p;
            }
        case 2:
            if (!third) {
                Place p{true, 0x9fc9e8, 0xf2e2c4, 0xb59a4a, 0x7c6a30, 440};
                p.tree = true;
                return p;
            } else {
                Place p{true, 0xf7c873, 0xf3e3bd, 0xa8663a, 0x6d3f22, 430};
                p.tree = p.sun = true;
                return p;
            }
        case 3:
            if (!third) {
                Place p{true, 0x4a5d7e, 0xa7b5c9, 0x6a5045, 0x3e2f2a, 500};
                p.chimney = p.skyline = true;
                return p;
            } else {
                Place p{false, 0x8c7a66, 0x6b5b4b, 0x7b5e44, 0x4e3a29, 480};
                p.window = p.shelves = true;
                return p;
            }
        // Cases 4, 6, 9 and the default keep one set of colours for all levels and only exchange
        // furniture; here level 3 trades the window for shelves.
        case 4: {
            Place p{false, 0xd9e6d0, 0xb7ccb0, 0xc9b38f, 0x9a8260, 480};
            p.cabinets = p.table = true;
            p.window = !third;
            p.shelves = third;
            return p;
        }
        case 5:
            if (!third) {
                Place p{true, 0x5d6f8f, 0xb9c6da, 0xe9eef5, 0xc9d3e0, 470};
                p.snow = p.skyline = true;
                return p;
            } else {
                Place p{false, 0xc76b4f, 0x9d4f3a, 0x7d6651, 0x54412f, 470};
                p.shelves = p.table = true;
                return p;
            }
        case 6: {
            Place p{false, 0x4e6b5c, 0x35493f, 0x7a5233, 0x4b311e, 500};
            p.shelves = true;
            p.rug = p.table = third;
            p.window = !third;
            return p;
        }
        case 7:
            if (!third) {
                Place p{true, 0x31405e, 0x8694b3, 0xeef2f7, 0xc4cfdf, 450};
                p.snow = p.tree = true;
                return p;
            } else {
                Place p{false, 0x8a5a3a, 0x6b432a, 0x6e4a2e, 0x472e1b, 470};
                p.window = p.rug = p.table = true;
                return p;
            }
        case 8:
            if (!third) {
                Place p{true, 0x8db3cf, 0xdde7ee, 0x6f7b86, 0x4b545d, 430};
                p.water = p.skyline = true;
                return p;
            } else {
                Place p{false, 0x6d6a63, 0x4f4c47, 0x7f776b, 0x57514a, 460};
                p.shelves = p.cabinets = true;
                return p;
            }
        case 9: {
            Place p{false, 0xc9d3dc, 0x9fadba, 0x6b7b8c, 0x48566a, 480};
            p.window = p.table = !third;
            p.cabinets = true;
            p.shelves = third;
            return p;
        }
        default: {
            Place p{false, 0xe3d5b8, 0xc2ae8a, 0x9b8a74, 0x6e604f, 500};
            p.frames = true;
            p.rug = !third;
            p.shelves = third;
            return p;
        }
    }
}

// Scales the three channels and leaves alpha at 1: below 1 darkens, above 1 brightens. The
// cabinets' 1.2 takes the highest channel they meet, 204, to about 245, still within range.
RGBA shade(uint32_t c, float k) {
    return hex(c).scaled(k);
}

// Paints from back to front, so the order of the blocks decides what covers what. Only the shelves
// draw random numbers; a room without them looks the same for any seed.
void drawIndoor(Canvas& c, const Place& p, Random& rng) {
    // Wall with a panelled pattern.
    for (int y = 0; y < p.horizon; ++y) {
        // horizon is a float, so this is not an integer division: with a horizon of 470, row 235
        // gives 0.5, halfway between the two wall colours.
        const RGBA col = mix(hex(p.top), hex(p.bottom), y / p.horizon);
        for (int x = 0; x < W; ++x)
            c.set(x, y, col);
    }
    for (int x = 40; x < W; x += 128)
        c.fill(rect(static_cast<float>(x), 70, 6, p.horizon - 70),
               hex(p.bottom).scaled(0.85f).withAlpha(0.6f));
    // Comes after the upright strips, which run down to the horizon, so that it covers their lower
    // ends.
    c.fill(rect(0, p.horizon - 24, W, 24), shade(p.bottom, 0.7f));
    // Floor boards.
    for (int y = static_cast<int>(p.horizon); y < H; ++y) {
        const RGBA col =
            mix(hex(p.floorTop), hex(p.floorBottom), (y - p.horizon) / (H - p.horizon));
        for (int x = 0; x < W; ++x)
            c.set(x, y, col);
    }
    // Gaps between boards: for a horizon of 470 they start at rows 500, 542, 584 and so on to the
    // bottom.
    for (float y = p.horizon + 30; y < H; y += 42)
        c.fill(rect(0, y, W, 3), ink().withAlpha(0.25f));
    if (p.window) {
        c.draw(roundRect(620, 110, 240, 220, 8), hex(0x9fd1ee), ink(), 5);
        // The bars cross at the middle of the pane: 740 is 620 plus half of 240, and 220 is 110
        // plus half of 220. The curtains come later and overlap the frame's sides.
        c.fill(rect(736, 110, 8, 220), shade(p.bottom, 0.6f));
        c.fill(rect(620, 216, 240, 8), shade(p.bottom, 0.6f));
        c.draw(rect(600, 100, 30, 250), hex(0xb3443a), ink(), 3);
        c.draw(rect(850, 100, 30, 250), hex(0xb3443a), ink(), 3);
    }
    if (p.shelves) {
        for (int i = 0; i < 3; ++i) {
            // Shelves at rows 150, 245 and 340. Under a board 14 thick that leaves 81 rows, so the
            // tallest book, 70, still fits below the shelf above.
            const float y = 150.0f + i * 95;
            c.draw(rect(150, y, 300, 14), hex(0x6d4527), ink(), 3);
            // Books standing on the shelf.
            float x = 160;
            while (x < 440) {
                const float bw = rng.range(10, 20), bh = rng.range(40, 70);
                // One of six colours, from 0x3fa7d6 up to 0xa8f876. The highest still fits in 24
                // bits; a larger step or more colours could run past them.
                c.draw(rect(x, y - bh, bw, bh), hex(0x3fa7d6 + rng.below(6) * 0x151020), ink(), 2);
                x += bw + rng.range(2, 14);
            }
        }
    }
    if (p.cabinets) {
        // Left edges at 60, 290, 520 and 750, which leaves 30 between cabinets. They end 10 rows
        // above the horizon and so stand in front of the skirting.
        for (int i = 0; i < 4; ++i)
            c.draw(roundRect(60.0f + i * 230, p.horizon - 160, 200, 150, 6), shade(p.bottom, 1.2f),
                   ink(), 4);
    }
    if (p.frames) {
        for (int i = 0; i < 4; ++i) {
            // Frames start at 80, 320, 560 and 800. The picture is inset by 14 on each side, hence
            // 132 x 92 inside 160 x 120, and each is 0x101010 lighter than the one before.
            const float x = 80.0f + i * 240;
            c.draw(rect(x, 120, 160, 120), hex(0xc9a227), ink(), 5);
            c.fill(rect(x + 14, 134, 132, 92), hex(0x4d7c8a + 0x101010 * i));
            c.fill(circle(x + 80, 180, 30), hex(0xe9c46a, 0.8f));
        }
    }
    // Drawn before the table, whose legs reach down to horizon + 200 and so stand on the rug.
    if (p.rug) c.draw(ellipse(512, p.horizon + 150, 360, 80), hex(0x8e3b46), ink(), 4);
    if (p.table) {
        c.draw(roundRect(300, p.horizon + 40, 420, 40, 8), hex(0x7b4b2a), ink(), 4);
        c.draw(rect(320, p.horizon + 80, 20, 120), hex(0x5f3a20), ink(), 3);
        c.draw(rect(680, p.horizon + 80, 20, 120), hex(0x5f3a20), ink(), 3);
    }
    if (p.lampTopLeft) {
        // The hanging lamp whose glow the level adds as a light effect.
        c.fill(rect(106, 0, 6, 80), ink());
        c.draw(polygon({{70, 80}, {150, 80}, {170, 120}, {50, 120}}), hex(0xf2c14e), ink(), 4);
        c.glow(109, 110, 220, hex(0xfff1b0, 0.35f));
    }
}

// (x, y) is the centre of the crown, not the foot; the trunk runs from there down 2.2 r. The trunk
// goes first so that the crown hides its upper part.
void drawTree(Canvas& c, float x, float y, float r, const RGBA& leaves) {
    c.draw(rect(x - r * 0.12f, y, r * 0.24f, r * 2.2f), hex(0x6b4226), ink(), 4);
    c.draw(circle(x, y, r), leaves, ink(), 4);
    c.draw(circle(x - r * 0.7f, y + r * 0.3f, r * 0.7f), leaves.scaled(0.9f), ink(), 4);
    c.draw(circle(x + r * 0.7f, y + r * 0.35f, r * 0.65f), leaves.scaled(1.05f), ink(), 4);
}

// Works from back to front: sky, ground, sun, clouds, buildings, then nearer things. The seed
// fixes every random position, and levelNo changes only the colour of the skyline's windows.
void drawOutdoor(Canvas& c, const Place& p, Random& rng, int levelNo) {
    for (int y = 0; y < p.horizon; ++y) {
        const RGBA col = mix(hex(p.top), hex(p.bottom), y / p.horizon);
        for (int x = 0; x < W; ++x)
            c.set(x, y, col);
    }
    for (int y = static_cast<int>(p.horizon); y < H; ++y) {
        const RGBA col =
            mix(hex(p.floorTop), hex(p.floorBottom), (y - p.horizon) / (H - p.horizon));
        for (int x = 0; x < W; ++x)
            c.set(x, y, col);
    }
    if (p.sun) c.fill(circle(899, row(681), 70), hex(0xfff2b3, 0.9f));
    // Clouds drifting over the sky.
    for (int i = 0; i < 5; ++i) {
        // For a horizon of 420 the centres lie between rows 80 and 240. The max keeps the upper
        // limit above the lower one for a place with a much higher horizon.
        const float cx = rng.range(60, W - 60),
                    cy = rng.range(80, std::max(90.0f, p.horizon - 180));
        const float r = rng.range(22, 38);
        // The parts are united before drawing, so one outline runs round the whole cloud instead
        // of crossing it where the circles overlap.
        const Shape cloud =
            unite(unite(circle(cx, cy, r), circle(cx - r * 1.1f, cy + r * 0.35f, r * 0.75f)),
                  unite(circle(cx + r * 1.1f, cy + r * 0.3f, r * 0.8f),
                        roundRect(cx - r * 1.8f, cy + r * 0.2f, r * 3.6f, r * 0.85f, r * 0.4f)));
        c.draw(cloud, hex(p.snow ? 0xdfe5ee : 0xffffff, 0.85f), ink().withAlpha(0.5f), 2.5f);
    }
    if (p.skyline) {
        float x = 0;
        while (x < W) {
            const float bw = rng.range(60, 130), bh = rng.range(90, 230);
            const RGBA wall = shade(p.bottom, rng.range(0.45f, 0.7f));
            c.draw(rect(x, p.horizon - bh, bw, bh), wall, ink(), 3);
            // Windows start 14 below the roof and stop short of the ground and right wall. A
            // building 60 wide and 90 high gets two columns (10 and 34 from its left) and two
            // rows.
            for (float wy = p.horizon - bh + 14; wy < p.horizon - 20; wy += 30)
                for (float wx = x + 10; wx < x + bw - 16; wx += 24)
                    c.fill(rect(wx, wy, 10, 14), hex(levelNo == 2 ? 0xffd56b : 0xdfe8f0, 0.85f));
            x += bw + 4;
        }
    }
    if (p.chimney) {
        // The chimney the level's smoke rises from.
        c.draw(rect(532, row(657), 60, p.horizon - row(657)), hex(0x9c4a3a), ink(), 4);
        c.fill(rect(522, row(657) - 6, 80, 16), hex(0x6b3328));
    }
    if (p.water) {
        // The water covers the lowest 40 rows above the horizon, including the feet of the
        // buildings, so it must follow the skyline.
        c.fill(rect(0, p.horizon - 40, W, 40), hex(0x2f6690));
        for (int i = 0; i < 12; ++i)
            c.fill(rect(rng.range(0, W), p.horizon - rng.range(8, 36), 40, 3), hex(0xffffff, 0.5f));
        c.draw(polygon({{620, p.horizon - 40},
                        {900, p.horizon - 40},
                        {870, p.horizon - 10},
                        {650, p.horizon - 10}}),
               hex(0xb3443a), ink(), 4);
        c.draw(rect(700, p.horizon - 120, 12, 80), hex(0x6b4226), ink(), 3);
    }
    if (p.tree) {
        const RGBA leaves = p.snow ? hex(0x2f5d50) : (p.sun ? hex(0xd9822b) : hex(0x5a9c3a));
        drawTree(c, 899, row(681) + 30, 110, leaves);
        // The trunk is 154 long for r = 70, so from horizon - 150 it ends 4 rows below the horizon
        // and the tree stands on the ground.
        drawTree(c, 140, p.horizon - 150, 70, leaves.scaled(0.9f));
    }
    if (p.flowers) {
        // The flower bed the level's petals come from.
        c.draw(ellipse(110, row(270), 120, 50), hex(0x3c7d2f), ink(), 4);
        for (int i = 0; i < 14; ++i)
            c.draw(circle(20 + rng.range(0, 180), row(270) + rng.range(-30, 30), 9),
                   hex(rng.below(2) ? 0xf15bb5 : 0xfee440), ink(), 2);
    }
    // Flakes come last and over the whole picture, so they also fall in front of trees and
    // buildings. Without snow, flecks are strewn on the ground only.
    if (p.snow) {
        for (int i = 0; i < 220; ++i)
            c.fill(circle(rng.range(0, W), rng.range(0, H), rng.range(1.5f, 4)),
                   hex(0xffffff, 0.8f));
    } else {
        for (int i = 0; i < 140; ++i)
            c.fill(ellipse(rng.range(0, W), rng.range(p.horizon, H), rng.range(6, 16), 3),
                   shade(p.floorBottom, 0.8f).withAlpha(0.6f));
    }
}

}  // namespace

// caseNo must start at 1 and levelNo lie in 1 to 3, since both index kObjectPositions below. The
// level's own objects are not drawn; their places are only kept free.
Canvas drawScene(int caseNo, int levelNo, int scale) {
    Canvas c(W, H, hex(0x000000), scale);
    const Place place = placeOf(caseNo, levelNo);
    // Levels 1 and 2 share a seed, so their random scenery matches too: case 4 uses 401, 401 and
    // 403.
    Random rng(static_cast<uint32_t>(caseNo * 100 + (levelNo == 3 ? 3 : 1)));
    if (place.outdoor)
        drawOutdoor(c, place, rng, levelNo);
    else
        drawIndoor(c, place, rng);

    // Clutter: things of the same kind as the objects (none of the level's own ten), clear of
    // every object so that each stays fair to find.
    const auto pictures = levelObjectPictures(caseNo, levelNo);
    // Entry i here must belong to the same object as entry i of pictures, because the clearance
    // test pairs them by index.
    const auto& pos = kObjectPositions[caseNo - 1][levelNo - 1];
    std::vector<int> others;
    for (int t = 0; t < objectTypeCount(); ++t)
        if (std::none_of(pictures.begin(), pictures.end(),
                         [t](const ObjectPicture& p) { return p.type == t; }))
            others.push_back(t);
    // A generator of its own, seeded per level: levels 1 and 2 get different clutter in the same
    // room, and changes to the scenery's random draws do not move it.
    Random clutter(static_cast<uint32_t>(caseNo * 31 + levelNo * 7));
    int placed = 0;
    // The limit on attempts ends the loop when the objects leave little room; the scene then has
    // fewer than 90 pieces.
    for (int attempt = 0; attempt < 6000 && placed < 90; ++attempt) {
        const float size = clutter.range(34, 60);
        const float x = clutter.range(size / 2 + 4, W - size / 2 - 4);
        // Keeps the top 70 and bottom 90 rows free of clutter, whatever its size.
        const float y = clutter.range(70 + size / 2, H - 90 - size / 2);
        bool clear = true;
        for (size_t i = 0; i < pictures.size() && clear; ++i) {
            const float half = std::max(pictures[i].width, pictures[i].height) / 2.0f;
            // Treats both things as circles with 10 to spare: an object 80 x 60 and clutter of
            // size 40 need centres at least 40 + 20 + 10 = 70 apart. Clutter is not tested against
            // other clutter, so pieces may overlap.
            if (std::hypot(x - pos[i][0], y - row(static_cast<float>(pos[i][1]))) <
                half + size / 2 + 10)
                clear = false;
        }
        if (!clear) continue;
        drawObject(c, others[clutter.below(static_cast<int>(others.size()))], x, y, size,
                   clutter.below(12));
        ++placed;
    }
    // Must follow the clutter, so that the tint falls on it as well as on the room. Each pixel
    // keeps 72% of its colour.
    if (levelNo == 2) {
        // Evening: the same room in a darker, bluer light.
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                c.blend(x, y, hex(0x1c2340), 0.28f);
    }
    // Last, so the evening tint does not weaken the grain. Each level has its own seed: 11, 12 and
    // 13 for case 1.
    c.grain(0.015f, static_cast<uint32_t>(caseNo * 10 + levelNo));
    return c;
}

}  // namespace assetgen
