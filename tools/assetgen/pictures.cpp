// Every picture of the pack.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <set>

#include "engine/assets.h"
#include "tools/assetgen/art.h"
#include "tools/assetgen/game_tables.h"
#include "tools/assetgen/lineup_traits.h"
#include "tools/assetgen/pack.h"

namespace assetgen {

namespace {

// The full-screen pictures are drawn at this size, but much of the layout below spells it out in
// numbers: 512 and 384 as the screen's centre, 480 + 288, 560 + 208 and 688 + 80 as the bottom
// edge at 768. Changing these constants alone would leave such shapes where they are.
constexpr int W = kDesignWidth, H = kDesignHeight;

// Shared by many pictures: a change here recolours buttons, panels, frames and titles together, so
// they keep matching one another.
const RGBA kNavy = hex(0x1d2b44);
const RGBA kNavyLight = hex(0x2f4468);
const RGBA kGold = hex(0xe0b04a);
const RGBA kCream = hex(0xf4ead2);
const RGBA kRed = hex(0xc0392b);
const RGBA kGreen = hex(0x2e9e5b);

// The pattern is not a literal, so it must itself hold as many integer places as the numbers
// passed. snprintf cuts the result at 63 characters, while numbered() in pack_parts.h builds the
// same names in 128 bytes, so a file name has to stay within 63 for the listing and the written
// files to agree.
std::string fmt(const char* f, int a) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a);
    return buf;
}
std::string fmt(const char* f, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b);
    return buf;
}
std::string fmt(const char* f, int a, int b, int c) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, a, b, c);
    return buf;
}

// The largest font size (at most `size`) at which the text fits `width`.
int fitting(const std::string& text, const std::string& font, int size, float width) {
    // Steps down one size at a time and stops at 8 even if the text is still too wide, so a very
    // long text can overrun its width. A starting size of 8 or less comes back unchanged.
    while (size > 8 && Canvas::textWidth(text, font, size) > width)
        --size;
    return size;
}

// A button face: rounded, navy with a gold rim, cream lettering.
Canvas button(int w, int h, const std::string& caption, RGBA face = kNavy) {
    Canvas c(w, h);
    // The rounding also sets the room for the caption: for a button of 260 x 84 it is 37.8, which
    // leaves 260 - 75.6 = 184.4 pixels between the curved ends. The caption starts at size 38
    // (0.46 of 84, cut to a whole number) and shrinks until it fits there.
    const float r = h * 0.45f;
    c.fill(roundRect(3, 5, w - 6.0f, h - 7.0f, r), hex(0x000000, 0.35f));
    c.fillWith(roundRect(3, 2, w - 6.0f, h - 7.0f, r),
               [&](float, float y) { return mix(face.scaled(1.35f), face, y / h); });
    c.stroke(roundRect(3, 2, w - 6.0f, h - 7.0f, r), kGold, 3);
    const int size = fitting(caption, fonts().sansBold, static_cast<int>(h * 0.46f), w - 2 * r);
    c.text(caption, w / 2.0f, h / 2.0f - 2, fonts().sansBold, size, kCream, 2, hex(0x000000, 0.6f));
    return c;
}

// A round HUD button with an icon drawn by `icon` in a square of side `s` centred on (cx, cy).
Canvas roundButton(int size, const std::function<void(Canvas&, float, float, float)>& icon) {
    Canvas c(size, size);
    // The 3 pixels kept free at the rim also make room for the shadow, which sits 2 lower: at size
    // 60 the radius is 27, and the shadow ends at 32 + 27 = 59, inside the picture. The icon then
    // gets a square of side 30.
    const float r = size / 2.0f - 3;
    c.fill(circle(size / 2.0f, size / 2.0f + 2, r), hex(0x000000, 0.35f));
    c.fillWith(circle(size / 2.0f, size / 2.0f, r),
               [&](float, float y) { return mix(kNavyLight, kNavy, y / size); });
    c.stroke(circle(size / 2.0f, size / 2.0f, r), kGold, 3);
    icon(c, size / 2.0f, size / 2.0f, size * 0.5f);
    return c;
}

// One line of lettering on a see-through picture. With no size given it is fitted to the picture;
// a size above 0 is taken as it stands, without measuring, so the caller must have made sure that
// it fits. A negative leftMargin centres the line, and `raise` lifts the words above the middle of
// the picture.
Canvas textLine(int w, int h, const std::string& line, const RGBA& color, const std::string& font,
                int size = 0, int leftMargin = -1, float raise = 0) {
    Canvas c(w, h);
    // For a height of 44 the search starts at 27 (0.62 of 44 is 27.28), and the 8 pixels taken off
    // the width leave 4 at either end.
    if (size <= 0) size = fitting(line, font, static_cast<int>(h * 0.62f), w - 8.0f);
    // Lines typed out from the left start near the left edge, so the typing shows at once.
    const float cx =
        leftMargin >= 0 ? leftMargin + Canvas::textWidth(line, font, size) / 2.0f : w / 2.0f;
    c.text(line, cx, h / 2.0f - raise, font, size, color, 1, hex(0x000000, 0.5f));
    return c;
}

// Unlike textLine, the size always comes from the picture: it starts at 0.8 of the height and
// shrinks until the text leaves 8 pixels of the width free. A longer title therefore comes out
// smaller rather than cut, down to the floor of 8 in fitting().
Canvas title(int w, int h, const std::string& text, const RGBA& color) {
    Canvas c(w, h);
    const int size = fitting(text, fonts().serifBold, static_cast<int>(h * 0.8f), w - 8.0f);
    c.text(text, w / 2.0f, h / 2.0f, fonts().serifBold, size, color, 3, hex(0x14141c));
    return c;
}

// A lamp's halo that fades to nothing at the picture's rim, with a lighter solid core on top. The
// falloff is a power of the distance from the centre: halfway out the strength is 0.5 to the power
// 1.6, about 0.33.
Canvas glow(int size, const RGBA& color) {
    Canvas c(size, size);
    const float r = size / 2.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Measured from the pixel's centre, as a share of the radius. Pixels at 1 or beyond
            // are skipped, which leaves the corners clear and also keeps a negative number out of
            // pow, where a fractional exponent would give no valid result.
            const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
            if (d < 1) c.blend(x, y, color, std::pow(1 - d, 1.6f));
        }
    // The core comes after the halo so that it covers it; at size 30 it is a disc of radius 4.5.
    c.fill(circle(r, r, r * 0.3f), mix(color, hex(0xffffff), 0.6f));
    return c;
}

// The level-complete title, with the three places the earned stars land in beneath it, so that
// one star or two never stand alone. The title stands at design (509, 509) (its panel at the
// screen's centre); the stars land at (400, 440), (512, 470) and (620, 440), 40 pixels wide.
Canvas levelCompleteTitle() {
    constexpr int w = 360, h = 200;
    constexpr float cx = 509, cy = 509;
    Canvas c(w, h);
    const float places[3][2] = {{400, 440}, {512, 470}, {620, 440}};
    for (const auto& p : places) {
        // Design y grows upwards and picture y downwards, hence the minus. The place (400, 440)
        // lands at x = 180 - 109 = 71 and y = 100 + 69 = 169, and (512, 470) at (183, 139). Moving
        // the stars' landing points or the title on the screen means changing these numbers too.
        const float x = w / 2.0f + (p[0] - cx), y = h / 2.0f - (p[1] - cy);
        c.fill(circle(x, y + 1, 25), hex(0x000000, 0.25f));
        c.draw(star(x, y + 1, 20, 9, 5), hex(0x5b5f6a, 0.9f), hex(0x9aa3ad), 2);
    }
    // The title is a strip 38 high, centred in the picture, from row 81 to 119. It goes on last
    // because the backing disc of the middle star reaches up to row 115 and would otherwise lie
    // over the strip.
    c.paste(title(w, 38, "LEVEL COMPLETE", kGold), 0, h / 2.0f - 19);
    return c;
}

// ---- icons ----
void speaker(Canvas& c, float cx, float cy, float s, bool on) {
    // The horn sits left of the centre on purpose: the right half of the square is kept for the
    // sound waves or the cross.
    c.fill(polygon({{cx - s * 0.45f, cy - s * 0.18f},
                    {cx - s * 0.2f, cy - s * 0.18f},
                    {cx + s * 0.1f, cy - s * 0.45f},
                    {cx + s * 0.1f, cy + s * 0.45f},
                    {cx - s * 0.2f, cy + s * 0.18f},
                    {cx - s * 0.45f, cy + s * 0.18f}}),
           kCream);
    if (on) {
        // Taking away a rectangle that ends at the ring's own centre (cx - s + 1.1 s = cx + 0.1 s)
        // leaves just the right half of the ring, so the waves open away from the horn. The
        // second, wider wave is cut the same way and needs the same centre.
        c.fill(subtract(ring(cx + s * 0.1f, cy, s * 0.3f, s * 0.08f),
                        rect(cx - s, cy - s, s * 1.1f, 2 * s)),
               kCream);
        c.fill(subtract(ring(cx + s * 0.1f, cy, s * 0.5f, s * 0.08f),
                        rect(cx - s, cy - s, s * 1.1f, 2 * s)),
               kCream);
    } else {
        // Two crossing strokes stand where the waves would be, so the on and off buttons differ in
        // shape as well as in colour.
        c.fill(capsule(cx + s * 0.22f, cy - s * 0.22f, cx + s * 0.55f, cy + s * 0.22f, s * 0.05f),
               kRed);
        c.fill(capsule(cx + s * 0.22f, cy + s * 0.22f, cx + s * 0.55f, cy - s * 0.22f, s * 0.05f),
               kRed);
    }
}

void house(Canvas& c, float cx, float cy, float s) {
    c.fill(polygon({{cx - s * 0.5f, cy}, {cx, cy - s * 0.45f}, {cx + s * 0.5f, cy}}), kCream);
    // The walls start 0.02 s above the foot of the roof so that no gap shows between them. Walls
    // and door both end 0.4 s below the centre (-0.02 + 0.42 and 0.14 + 0.26), so moving one means
    // moving the other.
    c.fill(rect(cx - s * 0.33f, cy - s * 0.02f, s * 0.66f, s * 0.42f), kCream);
    c.fill(rect(cx - s * 0.08f, cy + s * 0.14f, s * 0.16f, s * 0.26f), kNavy);
}

void mapIcon(Canvas& c, float cx, float cy, float s) {
    // The top and bottom edges go up and down by 0.1 s from corner to corner, which makes the
    // sheet look folded in three; the folds are 0.17 s to either side of the centre.
    c.fill(polygon({{cx - s * 0.5f, cy - s * 0.35f},
                    {cx - s * 0.17f, cy - s * 0.45f},
                    {cx + s * 0.17f, cy - s * 0.35f},
                    {cx + s * 0.5f, cy - s * 0.45f},
                    {cx + s * 0.5f, cy + s * 0.35f},
                    {cx + s * 0.17f, cy + s * 0.45f},
                    {cx - s * 0.17f, cy + s * 0.35f},
                    {cx - s * 0.5f, cy + s * 0.45f}}),
           kCream);
    c.fill(capsule(cx - s * 0.17f, cy - s * 0.35f, cx - s * 0.17f, cy + s * 0.35f, 1.5f), kNavy);
    c.fill(capsule(cx + s * 0.17f, cy - s * 0.45f, cx + s * 0.17f, cy + s * 0.45f, 1.5f), kNavy);
    c.fill(circle(cx + s * 0.02f, cy - s * 0.05f, s * 0.12f), kRed);
}

// ---- the case map ----
struct MapGeometry {
    // Size of the map picture in pixels, always even.
    int w, h;
    // Visible size over design size along each axis; both are 1 for the one map that is drawn.
    float sx, sy;
};

// A map picture big enough for the visible size it is chosen for, with room for every site.
MapGeometry mapGeometry(int visibleW, int visibleH) {
    const float sx = visibleW / static_cast<float>(W), sy = visibleH / static_cast<float>(H);
    float needX = 0, needY = 0;
    auto need = [&](Point p) {
        // Half the width this site calls for: its distance from the picture's centre, worked out
        // as in drawMap, and 90 more for the building round it. At scale 1 an offset of 600 needs
        // 512 + 600 + 90 = 1202, so a picture at least 2404 wide. The 512 and 384 must stay the
        // same in both places, or sites could fall off the map.
        needX = std::max(needX, std::fabs(512 + p.x * sx) + 90 * sx);
        needY = std::max(needY, std::fabs(384 + p.y * sy) + 90 * sy);
    };
    need(kMapHome);
    for (auto p : kMapSites)
        need(p);
    // The map is never less than twice the visible size, even when the sites lie close together.
    // Since the needs are measured from the centre, they are doubled to cover both sides.
    int w = std::max(2 * visibleW, static_cast<int>(2 * needX));
    int h = std::max(2 * visibleH, static_cast<int>(2 * needY));
    // Clearing the lowest bit rounds an odd size down to even, so that half the width and half the
    // height are whole pixels.
    return {w & ~1, h & ~1, sx, sy};
}

// Paints from back to front: ground, parks, river, streets, houses, then the case sites, the home
// marker and the compass. The order matters, because the houses are strewn without regard to the
// sites and would cover them if they came later.
Canvas drawMap(const MapGeometry& g) {
    Canvas c(g.w, g.h, hex(0xe8dcbc));
    // Shapes take the smaller of the two scales for both directions, so circles stay round when
    // the axes are scaled differently; positions still use sx and sy.
    const float k = std::min(g.sx, g.sy);
    // Picture point of a button offset.
    auto site = [&](Point p) {
        // The same sum as in mapGeometry, with y turned over because button offsets grow upwards
        // and picture rows downwards.
        return P{g.w / 2.0f + 512 + p.x * g.sx, g.h / 2.0f - (384 + p.y * g.sy)};
    };
    // A fixed seed, so the map does not change from one run to the next. Parks and houses draw
    // from the same sequence: adding or dropping a call moves everything that is placed after it.
    Random rng(77);
    // Parks and a river, then a street grid.
    for (int i = 0; i < 14; ++i)
        c.fill(roundRect(rng.range(0, g.w), rng.range(0, g.h), rng.range(120, 320) * k,
                         rng.range(90, 240) * k, 30 * k),
               hex(0xa9c98a));
    // The river is 25 points joined by 24 thick strokes whose round ends close the bends. Its
    // middle swings between 0.10 and 0.26 of the height, since the sine runs through more than one
    // full wave (7 radians) across the map.
    std::vector<P> river;
    for (int i = 0; i <= 24; ++i) {
        const float t = i / 24.0f;
        river.push_back({t * g.w, g.h * (0.18f + 0.08f * std::sin(t * 7))});
    }
    for (size_t i = 1; i < river.size(); ++i)
        c.fill(capsule(river[i - 1].x, river[i - 1].y, river[i].x, river[i].y, 46 * k),
               hex(0x7fb3d5));
    const float step = 150 * k;
    // Starting at the remainder makes one street pass through the picture's centre. For a width of
    // 2048 at scale 1 the first street is at 1024 - 6 x 150 = 124, and the seventh at 124 + 900 =
    // 1024. The rows below are placed in the same way.
    for (float x = std::fmod(g.w / 2.0f, step); x < g.w; x += step)
        c.fill(rect(x - 7 * k, 0, 14 * k, static_cast<float>(g.h)), hex(0xfaf5e6));
    for (float y = std::fmod(g.h / 2.0f, step); y < g.h; y += step)
        c.fill(rect(0, y - 7 * k, static_cast<float>(g.w), 14 * k), hex(0xfaf5e6));
    // Blocks of houses.
    for (int i = 0; i < g.w * g.h / static_cast<int>(9000 * k * k); ++i) {
        // The number of houses follows the area, one for each 9000 square units at scale k, so
        // larger maps are as densely built: 2048 x 1536 at scale 1 gives 349.
        const float x = rng.range(0, g.w), y = rng.range(0, g.h), s = rng.range(18, 40) * k;
        c.draw(rect(x, y, s, s * 0.8f), hex(rng.below(2) ? 0xd9c9a3 : 0xcdb991), hex(0xb9a883),
               1.5f);
    }
    // The case sites: a building with its number, under the marker.
    for (int n = 1; n <= static_cast<int>(kMapSites.size()); ++n) {
        // Cases are numbered from 1 while the table starts at 0.
        const P p = site(kMapSites[n - 1]);
        c.fill(circle(p.x, p.y + 8 * k, 78 * k), hex(0xb3443a, 0.18f));
        c.draw(rect(p.x - 46 * k, p.y - 6 * k, 92 * k, 56 * k), hex(0x8c6e5a), ink(), 3 * k);
        c.draw(polygon(
                   {{p.x - 56 * k, p.y - 4 * k}, {p.x, p.y - 44 * k}, {p.x + 56 * k, p.y - 4 * k}}),
               hex(0x6b3a2e), ink(), 3 * k);
        c.draw(roundRect(p.x - 44 * k, p.y + 54 * k, 88 * k, 30 * k, 8 * k), kNavy, kGold, 2 * k);
        // Lettering on the map scales with k but never drops below size 8.
        c.text(fmt("CASE %d", n), p.x, p.y + 69 * k, fonts().sansBold,
               std::max(8, static_cast<int>(17 * k)), kCream);
    }
    const P home = site(kMapHome);
    c.draw(circle(home.x, home.y, 60 * k), hex(0x59cd90, 0.6f), ink(), 3 * k);
    c.text("HQ", home.x, home.y + 72 * k, fonts().sansBold, std::max(8, static_cast<int>(18 * k)),
           ink());
    // Compass in the top-right corner.
    c.draw(circle(g.w - 120 * k, 120 * k, 70 * k), kCream, ink(), 3 * k);
    c.fill(polygon({{g.w - 120 * k, 60 * k}, {g.w - 100 * k, 120 * k}, {g.w - 140 * k, 120 * k}}),
           kRed);
    c.text("N", g.w - 120 * k, 40 * k, fonts().serifBold, std::max(8, static_cast<int>(26 * k)),
           ink());
    return c;
}

Canvas pin(bool solved) {
    Canvas c(64, 84);
    c.fill(ellipse(32, 78, 16, 5), hex(0x000000, 0.35f));
    const RGBA body = solved ? kGreen : kRed;
    // Disc and point are united before drawing, so the outline runs round the whole pin with no
    // line across the join. The point ends at (32, 78), the centre of the shadow drawn before it.
    c.draw(unite(circle(32, 30, 26), polygon({{12, 44}, {52, 44}, {32, 78}})), body, ink(), 3);
    c.draw(circle(32, 30, 15), kCream, ink(), 2);
    if (solved) {
        c.fill(capsule(24, 31, 30, 37, 2.6f), kGreen);
        c.fill(capsule(30, 37, 40, 23, 2.6f), kGreen);
    } else {
        c.text("?", 32, 30, fonts().sansBold, 22, kRed);
    }
    return c;
}

// ---- the puzzles ----
Canvas finishedPicture(int caseNo, const PuzzleLayout& L) {
    // A photograph of the evidence: the object of the case against the room it was found in.
    Canvas c(L.width, L.height);
    const float w = static_cast<float>(L.width), h = static_cast<float>(L.height);
    // The backdrop is the scene of the case's first level, the same level the object below is
    // taken from.
    const Canvas scene = drawScene(caseNo, 1);
    // The larger of the two ratios makes the scene cover the picture, and the 1.6 zooms further
    // in. For a layout of 500 x 400 that is 0.521 x 1.6 = 0.833: the scene becomes about 853 x 640
    // and is pasted at (-177, -120), so no side of the photograph stays bare.
    const float k = std::max(w / W, h / H) * 1.6f;
    Canvas photo(L.width, L.height);
    photo.paste(scene, (w - W * k) / 2, (h - H * k) / 2, k, 1);
    // The corners outside this rounding stay see-through. cutOf relies on that: it gives such
    // pixels to no piece.
    c.fill(roundRect(0, 0, w, h, 18), hex(0xfdf4dc));
    // The photograph starts at row 14 and ends at h - 56, which leaves the foot of the card for
    // the caption. Its middle is therefore (h - 56) / 2 + 7, the height used for the pale disc and
    // the object below.
    const Shape inner = roundRect(14, 14, w - 28, h - 70, 10);
    c.fillWith(inner, [&](float x, float y) {
        return photo.get(static_cast<int>(x), static_cast<int>(y));
    });
    c.stroke(inner, ink(), 3);
    c.stroke(roundRect(3, 3, w - 6, h - 6, 16), hex(0x7a4e2a), 6);
    // The fifth object of the level is the evidence, so a level must have at least five.
    const int type = levelObjectPictures(caseNo, 1)[4].type;
    const float s = std::min(w - 40, h - 110) * 0.85f;
    c.fill(circle(w / 2, (h - 56) / 2 + 7, s * 0.55f), hex(0xfdf4dc, 0.55f));
    drawObject(c, type, w / 2, (h - 56) / 2 + 7, s, caseNo);
    std::string name = std::string("EVIDENCE: ") + objectTypeName(type);
    // toupper is only defined for values of unsigned char (and EOF), and a plain char may be
    // negative, hence the inner cast.
    for (auto& ch : name)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const int size = fitting(name, fonts().serifBold, 26, w - 30);
    c.text(name, w / 2, h - 28, fonts().serifBold, size, hex(0x5b3a20));
    return c;
}

}  // namespace

namespace {

constexpr int kPieceMargin = 4;  // between a waiting piece and the screen's edge

// How far from its place a piece may reach (left or right, up or down) so that, waiting at its
// scatter point, it lies whole on the screen.
Point pieceReach(const Puzzle& pz, size_t i) {
    // A scatter point at x = 100 on a screen 1024 wide gives min(100, 924) - 4 = 96: a piece may
    // extend 96 to either side of its centre. A scatter point within 4 of an edge gives a negative
    // reach, and then the piece can take no part of the picture.
    const Point s = pz.scatters[i];
    return {std::min(s.x, W - s.x) - kPieceMargin, std::min(s.y, H - s.y) - kPieceMargin};
}

// True when every point of the design rectangle lies within some piece's reach.
bool piecesCover(const Puzzle& pz, int halfW, int halfH) {
    // Both loops run from -half to +half in steps of 2, so the far edges are tested too. That is
    // every second point, which keeps the repeated calls from puzzleLayout cheap.
    for (int y = -halfH; y <= halfH; y += 2)
        for (int x = -halfW; x <= halfW; x += 2) {
            const int X = pz.finished.x + x, Y = pz.finished.y + y;
            bool reached = false;
            for (size_t i = 0; i < pz.places.size() && !reached; ++i) {
                const Point r = pieceReach(pz, i);
                // The extra 2 makes up for the points skipped. A pixel's centre lies at most 1
                // from a tested point along each axis, so the piece that reaches that point also
                // passes the test in cutOf, which asks for 1 to spare. A layout accepted here
                // therefore leaves no pixel without a piece.
                reached = std::abs(X - pz.places[i].x) + 2 <= r.x &&
                          std::abs(Y - pz.places[i].y) + 2 <= r.y;
            }
            if (!reached) return false;
        }
    return true;
}

}  // namespace

PuzzleLayout puzzleLayout(int caseNo) {
    const Puzzle& p = puzzles()[caseNo - 1];
    // The furthest any place lies from the picture's centre, to the left or right and up or down.
    // The larger side counts for both, because the picture is laid out evenly round that centre.
    int rx = 0, ry = 0;
    for (const auto& pl : p.places) {
        rx = std::max(rx, std::abs(pl.x - p.finished.x));
        ry = std::max(ry, std::abs(pl.y - p.finished.y));
    }
    // The picture reaches 70 beyond the outermost places, less where the pieces could not then
    // cover it and still lie whole on the screen while they wait.
    int margin = 70;
    // Tries 70, 66, 62 and so on, and takes the first margin the pieces can cover. The loop ends
    // at 10 without testing that value, so a layout can still come back that the pieces do not
    // cover; cutOf is what reports it then.
    while (margin > 10 && !piecesCover(p, rx + margin, ry + margin))
        margin -= 4;
    // Doubling keeps both sides even, so the halves taken later by cutOf, cutPuzzle and
    // puzzleBoard are exact and the picture is centred on pz.finished.
    return {2 * (rx + margin), 2 * (ry + margin)};
}

namespace {

// Which piece each pixel of the finished picture goes to: the piece whose place is nearest,
// among the pieces that can still take it (a piece may reach only so far from its place that,
// waiting at its scatter point, it lies whole on the screen). -1 where the picture is see-through.
struct PuzzleCut {
    int width = 0, height = 0;
    std::vector<int> owner;  // row by row from the top
    int at(int u, int v) const {
        // Positions outside the picture answer like see-through ones. That lets nearSeam look past
        // the border and lets cutPuzzle copy from a box that hangs over the edge, neither with a
        // check of its own.
        if (u < 0 || v < 0 || u >= width || v >= height) return -1;
        return owner[static_cast<size_t>(v) * width + u];
    }
    // True where the pixel lies within `depth` pixels of another piece or of the picture's edge.
    bool nearSeam(int u, int v, int depth) const {
        // Walks the border of ever larger squares round the pixel and stops at the first one owned
        // differently, so a diagonal neighbour counts as distance 1. For a pixel without an owner
        // the answer would have no use as an outline; both callers ask only about owned ones.
        const int o = at(u, v);
        for (int r = 1; r <= depth; ++r)
            for (int k = -r; k <= r; ++k)
                if (at(u + k, v - r) != o || at(u + k, v + r) != o || at(u - r, v + k) != o ||
                    at(u + r, v + k) != o)
                    return true;
        return false;
    }
};

// Empty (and a failure told) when a part of the picture fits no piece.
PuzzleCut cutOf(Output& out, int caseNo, const Canvas& finished) {
    const Puzzle& pz = puzzles()[caseNo - 1];
    const int n = static_cast<int>(pz.places.size());
    const int fw = finished.width(), fh = finished.height();
    // Design point of a finished pixel's centre: left = fx - fw/2, top = fy + fh/2.
    const int left = pz.finished.x - fw / 2, top = pz.finished.y + fh / 2;
    // The reach depends on the piece alone, so it is worked out once here rather than for each
    // pixel.
    std::vector<float> reachX(n), reachY(n);
    for (int i = 0; i < n; ++i) {
        const Point r = pieceReach(pz, static_cast<size_t>(i));
        reachX[i] = static_cast<float>(r.x);
        reachY[i] = static_cast<float>(r.y);
    }
    // Everything starts out as owned by no piece; see-through pixels are skipped below and keep
    // that value.
    PuzzleCut cut{fw, fh, std::vector<int>(static_cast<size_t>(fw) * fh, -1)};
    for (int v = 0; v < fh; ++v)
        for (int u = 0; u < fw; ++u) {
            if (finished.get(u, v).a <= 0) continue;
            // The pixel's centre in design units. With the picture's centre at x = 512 and a width
            // of 400, left is 312 and the first column stands at 312.5. Rows count downwards from
            // the top, hence the minus for Y.
            const float X = left + u + 0.5f, Y = top - v - 0.5f;
            int best = -1;
            float bestD = 1e18f;
            for (int i = 0; i < n; ++i) {
                const float dx = X - pz.places[i].x, dy = Y - pz.places[i].y;
                // Range comes before distance: a piece that could not wait whole on the screen
                // with this pixel is passed over even if its place is the nearest, and the pixel
                // goes to the next nearest that can. The 1 to spare covers the half pixel beyond
                // the centre.
                if (std::fabs(dx) + 1 > reachX[i] || std::fabs(dy) + 1 > reachY[i]) continue;
                const float d = dx * dx + dy * dy;
                // Squared distances order the same as real ones, so no root is needed. A tie stays
                // with the piece of the lower number, as only a smaller distance replaces it.
                if (d < bestD) {
                    bestD = d;
                    best = i;
                }
            }
            if (best < 0) {
                // One unowned pixel gives up the whole cut. The empty result is the signal: the
                // puzzle job tests owner.empty() and then writes neither board nor pieces.
                out.fail(fmt("puzzle %d: a part of the picture fits no piece", caseNo));
                return {};
            }
            cut.owner[static_cast<size_t>(v) * fw + u] = best;
        }
    return cut;
}

// Cuts the finished picture into its pieces. Each piece's picture is centred on its place, so
// that pieces standing on their places rebuild the whole; each piece is outlined, so that a loose
// piece stands out from the guide on the board and from its neighbours.
void cutPuzzle(Output& out, int caseNo, const Canvas& finished, const PuzzleCut& cut) {
    // Works in two passes: the first finds how large each piece has to be, the second copies its
    // pixels and draws the outline. The cut must come from this same finished picture, since both
    // are addressed by the same columns and rows.
    const Puzzle& pz = puzzles()[caseNo - 1];
    const int n = static_cast<int>(pz.places.size());
    const int fw = finished.width(), fh = finished.height();
    const int left = pz.finished.x - fw / 2, top = pz.finished.y + fh / 2;
    // How far each piece reaches from its place, left or right and up or down.
    std::vector<int> rx(n, 1), ry(n, 1);
    for (int v = 0; v < fh; ++v)
        for (int u = 0; u < fw; ++u) {
            const int i = cut.at(u, v);
            if (i < 0) continue;
            const float X = left + u + 0.5f, Y = top - v - 0.5f;
            // Half a pixel is added to get from the pixel's centre to its outer edge: a centre
            // 37.5 from the place gives 38. The larger side sets the reach for both, so the
            // picture can be centred on the place however uneven the piece is.
            rx[i] =
                std::max(rx[i], static_cast<int>(std::ceil(std::fabs(X - pz.places[i].x) + 0.5f)));
            ry[i] =
                std::max(ry[i], static_cast<int>(std::ceil(std::fabs(Y - pz.places[i].y) + 0.5f)));
        }
    for (int i = 0; i < n; ++i) {
        // Twice the reach puts the place exactly in the middle. As the reaches start at 1, a piece
        // that received no pixel still gets a valid, clear picture of 2 x 2.
        Canvas piece(2 * rx[i], 2 * ry[i]);
        // Piece pixel (a, b) has the design centre (px - rx + a + 0.5, py + ry - b - 0.5).
        const int du = pz.places[i].x - rx[i] - left;
        const int dv = top - (pz.places[i].y + ry[i]);
        for (int b = 0; b < piece.height(); ++b)
            for (int a = 0; a < piece.width(); ++a) {
                const int u = a + du, v = b + dv;
                // The box round a piece also holds pixels of its neighbours; they stay clear here
                // and are drawn in their own piece's picture.
                if (cut.at(u, v) != i) continue;
                // The outline is laid over the picture's own pixels, not added outside them, so
                // neighbouring pieces neither overlap nor leave a gap. Depth 2 has to be asked
                // before depth 3, because a pixel within 2 of a seam is also within 3 and would
                // otherwise be lit, not dark.
                RGBA c = finished.get(u, v);
                // A dark line two pixels wide, lit on its inner side.
                if (cut.nearSeam(u, v, 2))
                    c = ink();
                else if (cut.nearSeam(u, v, 3))
                    c = mix(c, hex(0xfdf4dc), 0.6f);
                piece.set(a, b, c);
            }
        // Pieces are numbered from 1. packParts lists them from 1 to pieceCount with the same
        // pattern, so that count and the number of places have to agree.
        out.picture(piece, fmt(asset_names::kPuzzlePiece, caseNo, i + 1));
    }
}

Canvas puzzleBoard(int caseNo, const Canvas& finished, const PuzzleCut& cut) {
    const Puzzle& pz = puzzles()[caseNo - 1];
    // The board is centred on the screen and holds a faint guide where the picture belongs.
    const int offX = pz.finished.x - 512, offY = pz.finished.y - 384;
    // The board is centred on the screen although the picture may not be, so the offset is added
    // on both sides. With the picture's centre at 542 and a width of 400, halfW is 30 + 200 + 24 =
    // 254; the picture then runs from 84 to 484 on a board 508 wide, 24 short of its right edge.
    const int halfW = std::abs(offX) + finished.width() / 2 + 24;
    const int halfH = std::abs(offY) + finished.height() / 2 + 24;
    Canvas c(2 * halfW, 2 * halfH);
    const float bw = static_cast<float>(c.width()), bh = static_cast<float>(c.height());
    c.draw(roundRect(2, 2, bw - 4, bh - 4, 20), hex(0x23344f, 0.92f), kGold, 4);
    for (float x = 30; x < bw - 20; x += 40)
        c.fill(rect(x, 8, 1, bh - 16), hex(0xffffff, 0.05f));
    for (float y = 30; y < bh - 20; y += 40)
        c.fill(rect(8, y, bw - 16, 1), hex(0xffffff, 0.05f));
    const int gx = halfW + offX - finished.width() / 2;
    // The vertical offset is subtracted where the horizontal one is added, because design y grows
    // upwards. A wrong sign would put the guide away from where the pieces snap.
    const int gy = halfH - offY - finished.height() / 2;
    c.paste(finished, static_cast<float>(gx), static_cast<float>(gy), 1, 0.22f);
    // The seams between the pieces, faint, so the player sees where each piece goes.
    for (int v = 0; v < cut.height; ++v)
        for (int u = 0; u < cut.width; ++u)
            if (cut.at(u, v) >= 0 && cut.nearSeam(u, v, 1))
                c.blend(gx + u, gy + v, hex(0xfdf4dc), 0.5f);
    return c;
}

// ---- the arrest ----
using lineup::Card;
using lineup::Trait;

void drawTrait(Canvas& c, const Card& card, float cx, float cy, float s) {
    // For gloves, hair, coat and earring the card's value is a colour. For a tool it is the number
    // of an object, so the colour worked out here means nothing then and that case must not use
    // it.
    const RGBA col = hex(card.trait == Trait::BloodGroup     ? 0xb3202a
                         : card.trait == Trait::Footprint    ? 0x5b3a20
                         : card.trait == Trait::Lipstick     ? 0xd00032
                         : card.trait == Trait::Sticker      ? 0xfee440
                         : card.trait == Trait::StripedShirt ? 0x1d3557
                         : card.trait == Trait::Cap          ? 0x6b705c
                                                             : card.value);
    switch (card.trait) {
        case Trait::Tool:
            drawObject(c, static_cast<int>(card.value), cx, cy, s, 2);
            break;
        case Trait::ShoeSize:
            drawObject(c, 11, cx, cy, s, 3);
            break;
        case Trait::Footprint:
            c.draw(ellipse(cx - s * 0.12f, cy + s * 0.1f, s * 0.16f, s * 0.3f), col, ink(), 2);
            c.draw(ellipse(cx + s * 0.2f, cy - s * 0.14f, s * 0.14f, s * 0.24f), col, ink(), 2);
            break;
        case Trait::BloodGroup:
            // Disc and triangle are united first, so the drop has one outline with no line across
            // it.
            c.draw(unite(circle(cx, cy + s * 0.12f, s * 0.26f),
                         polygon({{cx - s * 0.24f, cy + s * 0.02f},
                                  {cx, cy - s * 0.42f},
                                  {cx + s * 0.24f, cy + s * 0.02f}})),
                   col, ink(), 2);
            break;
        case Trait::Gloves:
            c.draw(roundRect(cx - s * 0.26f, cy - s * 0.2f, s * 0.52f, s * 0.56f, s * 0.14f), col,
                   ink(), 2);
            for (int i = 0; i < 4; ++i)
                c.draw(capsule(cx - s * 0.2f + i * s * 0.135f, cy - s * 0.2f,
                               cx - s * 0.2f + i * s * 0.135f, cy - s * 0.42f, s * 0.06f),
                       col, ink(), 2);
            c.draw(
                capsule(cx - s * 0.26f, cy + s * 0.05f, cx - s * 0.42f, cy - s * 0.12f, s * 0.07f),
                col, ink(), 2);
            break;
        case Trait::Phone:
        case Trait::NoPhone:
            // Both phone cards show the same phone; the red bar across it is drawn afterwards so
            // that it lies on top.
            drawObject(c, 8, cx, cy, s, 0);
            if (card.trait == Trait::NoPhone) {
                c.fill(
                    capsule(cx - s * 0.4f, cy - s * 0.4f, cx + s * 0.4f, cy + s * 0.4f, s * 0.06f),
                    kRed);
            }
            break;
        case Trait::Hair:
            for (int i = 0; i < 5; ++i)
                c.draw(capsule(cx - s * 0.3f + i * s * 0.15f, cy - s * 0.35f,
                               cx - s * 0.2f + i * s * 0.12f, cy + s * 0.35f, s * 0.06f),
                       col, ink(), 1.5f);
            break;
        case Trait::Coat:
            c.draw(polygon({{cx - s * 0.42f, cy - s * 0.3f},
                            {cx - s * 0.12f, cy - s * 0.42f},
                            {cx, cy - s * 0.3f},
                            {cx + s * 0.12f, cy - s * 0.42f},
                            {cx + s * 0.42f, cy - s * 0.3f},
                            {cx + s * 0.32f, cy + s * 0.42f},
                            {cx - s * 0.32f, cy + s * 0.42f}}),
                   col, ink(), 2);
            break;
        case Trait::Lipstick:
            c.draw(ellipse(cx, cy, s * 0.36f, s * 0.16f), col, ink(), 2);
            c.fill(capsule(cx - s * 0.3f, cy, cx + s * 0.3f, cy, 1.5f), ink());
            break;
        case Trait::Taller:
            c.draw(rect(cx - s * 0.12f, cy - s * 0.45f, s * 0.24f, s * 0.9f), hex(0xf2c14e), ink(),
                   2);
            // Marks alternate between long and short, starting with a long one. They run from 0.40
            // s above the centre to 0.37 s below it, inside the rule's 0.45 s either way.
            for (int i = 0; i < 8; ++i)
                c.fill(rect(cx - s * 0.12f, cy - s * 0.4f + i * s * 0.11f,
                            s * (i % 2 ? 0.08f : 0.14f), 2),
                       ink());
            break;
        case Trait::Earring:
            drawObject(c, 16, cx, cy, s * 0.8f, 1);
            c.draw(circle(cx, cy + s * 0.3f, s * 0.12f), col, ink(), 2);
            break;
        case Trait::Sticker:
            c.draw(star(cx, cy, s * 0.42f, s * 0.18f, 5), col, ink(), 2);
            break;
        case Trait::StripedShirt: {
            const Shape shirt = polygon({{cx - s * 0.42f, cy - s * 0.25f},
                                         {cx - s * 0.2f, cy - s * 0.4f},
                                         {cx + s * 0.2f, cy - s * 0.4f},
                                         {cx + s * 0.42f, cy - s * 0.25f},
                                         {cx + s * 0.28f, cy - s * 0.1f},
                                         {cx + s * 0.28f, cy + s * 0.4f},
                                         {cx - s * 0.28f, cy + s * 0.4f},
                                         {cx - s * 0.28f, cy - s * 0.1f}});
            c.fill(shirt, hex(0xffffff));
            // The stripes are cut wider than the shirt and trimmed to it: a negative distance
            // means inside, and anything else is given a clear colour. The outline comes last to
            // cover the ends of the stripes.
            for (float y = cy - s * 0.35f; y < cy + s * 0.4f; y += s * 0.14f)
                c.fillWith(rect(cx - s * 0.45f, y, s * 0.9f, s * 0.06f), [&](float px, float py) {
                    return shirt.sdf(px, py) < 0 ? col : RGBA{0, 0, 0, 0};
                });
            c.stroke(shirt, ink(), 2);
            break;
        }
        case Trait::Cap:
            c.draw(ellipse(cx - s * 0.05f, cy, s * 0.36f, s * 0.22f), col, ink(), 2);
            c.draw(ellipse(cx + s * 0.3f, cy + s * 0.12f, s * 0.22f, s * 0.07f), col.scaled(0.8f),
                   ink(), 2);
            break;
    }
}

Canvas card(const Card& cd, int w, int h, const char* header) {
    Canvas c(w, h);
    c.draw(roundRect(2, 2, w - 4.0f, h - 4.0f, 10), kCream, hex(0x7a4e2a), 3);
    // With a heading the icon moves down to clear the brown band. On a card 116 high it is centred
    // at 54.5 and 53 tall, so it starts near row 28, below the band's end at 22.
    float iconY = h * 0.4f;
    if (header) {
        c.fill(roundRect(2, 2, w - 4.0f, 20, 8), hex(0x7a4e2a));
        c.text(header, w / 2.0f, 12, fonts().sansBold, 12, kCream);
        iconY = h * 0.47f;
    }
    drawTrait(c, cd, w / 2.0f, iconY, h * 0.46f);
    const int size = fitting(cd.caption, fonts().sansBold, 15, w - 12.0f);
    c.text(cd.caption, w / 2.0f, h - 15.0f, fonts().sansBold, size, ink());
    return c;
}

struct Suspect {
    // Used as the file name of the suspect's picture, as the line-up table gives it.
    std::string name;
    Figure look;
};

// A figure picked by number. Skin goes by the remainder of 5, and hair, coat and hair style by the
// remainder of 4, so seed 7 gives skin 2 and the other three 3, and the looks repeat after 20. The
// seed must not be negative, as it picks array entries directly. Callers then overwrite what they
// need to fix.
Figure baseLook(int seed) {
    const uint32_t skins[] = {0xf1c27d, 0xe0ac69, 0xc68642, 0x8d5524, 0xffdbac};
    const uint32_t hairs[] = {0x2b1d14, 0x5b3a20, 0x111111, 0x8d6e63};
    const uint32_t coats[] = {0x6d6875, 0x8d6b4f, 0x4a4e69, 0x5c6b73};
    Figure f;
    f.skin = hex(skins[seed % 5]);
    f.hair = hex(hairs[seed % 4]);
    f.coat = hex(coats[seed % 4]);
    f.trousers = hex(0x2f3542);
    f.shoes = hex(0x3b2a1e);
    f.hairStyle = seed % 4;
    f.gloves = hex(0x9aa3ad);
    f.earringColor = hex(0xf2c14e);
    return f;
}

// Who stands in each line-up, drawn from what the trait table says each one shows.
std::vector<Suspect> suspects() {
    // The list holds two suspects for each case, left before right, in case order. The job that
    // writes the pictures works out case and side from the position in this list, so the order
    // must not change.
    std::vector<Suspect> s;
    auto name = [](int caseNo, int side) {
        const arrest::LineUp& lineUp = arrest::kLineUps[static_cast<size_t>(caseNo - 1)];
        return std::string(side == 0 ? lineUp.leftSuspect : lineUp.rightSuspect);
    };
    for (int n = 1; n <= static_cast<int>(arrest::kLineUps.size()); ++n)
        for (int side = 0; side < 2; ++side) {
            const lineup::Look& look = lineup::kLooks[static_cast<size_t>(n - 1)][side];
            // Consecutive seeds make the two sides differ in skin. Hair and coat colours from the
            // base look are replaced by the table's below, so what remains of it is the skin, the
            // clothes it fixes and the hair style.
            Figure f = baseLook(n * 3 + side);
            // Every suspect's hair shows its colour: none is drawn nearly bald.
            if (f.hairStyle == 2) f.hairStyle = 0;
            f.hair = hex(look.hair);
            f.coat = hex(look.coat);
            // In the trait table zero stands for a trait the suspect does not show, and the figure
            // then keeps its default. A blood group is a single character, which is turned into a
            // text of length 1.
            if (look.bloodGroup) f.bloodGroup = std::string(1, look.bloodGroup);
            if (look.shoeSize) f.shoeTag = fmt("%d", look.shoeSize);
            f.lipstick = look.lipstick;
            // The colour doubles as the switch: zero means no gloves, so pure black (0x000000)
            // cannot be asked for here. The earring below follows the same rule.
            f.glovesOn = look.gloves != 0;
            if (f.glovesOn) f.gloves = hex(look.gloves);
            f.earring = look.earring != 0;
            if (f.earring) f.earringColor = hex(look.earring);
            f.sticker = look.sticker;
            f.stripedShirt = look.stripedShirt;
            f.cap = look.cap;
            f.phone = look.phone;
            // Negative entries are empty places in the table's list of tools and are left out.
            for (int t : look.tools)
                if (t >= 0) f.tools.push_back(t);
            s.push_back({name(n, side), f});
        }
    return s;
}

int suspectHeight(int caseNo, int side) {
    // The table gives a row above the floor. Twice the distance makes a picture centred on that
    // row reach down exactly to the floor: with a floor at 100 and a row at 270 it is 340 high, so
    // a taller suspect needs a higher row, not another size.
    return 2 * (kSuspectRows[caseNo - 1][side] - kLineUpFloor);
}

// ---- the case messages: a short story told in picture lines ----
const char* const kBriefing[] = {
    "Detective, a new case has landed on your desk.",
    "Something precious has gone missing overnight.",
    "Search every room of the scene for clues,",
    "piece together the torn evidence, then compare",
    "the clues with the suspects and make the arrest.",
};
// The position of a line matters: the first is drawn in gold and 4 sizes larger, without being
// measured at that size, so it has to stay short. The last is raised within its picture.
const char* const kEnding[] = {
    "Case closed!",
    "The culprit is behind bars at last.",
    "The clues you found matched only one suspect,",
    "and the evidence you pieced together held up.",
    "The stolen things are back with their owners",
    "and the city sleeps a little easier tonight.",
    "Well done, Detective. The next case awaits.",
};
static_assert(std::size(kBriefing) == message_lines::kStartLines.size() &&
                  std::size(kEnding) == message_lines::kEndLines.size(),
              "a text for every line the messages place");

}  // namespace

// Only queues the work; nothing is drawn until the caller runs a job. The loops' numbers are
// therefore captured by value, since the loops are over by then. No job reads a file that another
// one wrote, and each sets up its own random numbers, so a change in one job does not disturb the
// pictures of the others.
void addPictureJobs(std::vector<Job>& jobs) {
    // The case map. The game's screen is always its design size (stretched to the window), so it
    // only ever loads "mapbg.png"; the names the map would choose on other screen sizes hold the
    // same file, so the pack stays complete without drawing pictures of up to 5464 x 4096 that
    // nothing shows.
    jobs.push_back([](Output& out) {
        const std::string map = asset_names::kMapPicture;
        // This has to come before the copies below, which read the written file back from the
        // output folder.
        out.picture(drawMap(mapGeometry(W, H)), map);
        // A set, because several screen sizes may name the same file and one copy of it is enough.
        std::set<std::string> others;
        for (const auto& picture : asset_names::kMapPictures)
            others.insert(picture.file);
        for (const auto& other : others) {
            // With an error code, copy_file reports a problem without throwing, so one name that
            // cannot be written is told and the remaining ones are still tried.
            std::error_code ec;
            std::filesystem::copy_file(out.dir() / map, out.dir() / other,
                                       std::filesystem::copy_options::overwrite_existing, ec);
            if (ec) out.fail("cannot write " + (out.dir() / other).string() + ": " + ec.message());
        }
    });

    // Scenes, their level pictures and the objects of every level.
    for (int n = 1; n <= level_content::kCases; ++n)
        for (int level = 1; level <= level_content::kLevels; ++level) {
            jobs.push_back([n, level](Output& out) {
                // Drawn once and used twice, for the full scene and for the small view in the
                // level picture.
                const Canvas scene = drawScene(n, level);
                out.picture(scene, fmt(asset_names::kLevelScene, n, level));
                // The level picture: a framed view of the scene with its name.
                Canvas lc(320, 250);
                lc.fill(roundRect(4, 8, 312, 240, 16), hex(0x000000, 0.4f));
                lc.draw(roundRect(2, 2, 312, 240, 16), kNavy, kGold, 4);
                // Scaled by width alone: 280 / 1024 brings the height of 768 to 210, just the size
                // of the cream frame drawn round it. A frame of other proportions would not fit
                // the view.
                lc.paste(scene, 16, 16, 280.0f / W, 1);
                lc.stroke(rect(16, 16, 280, 210), kCream, 2);
                lc.fill(roundRect(24, 196, 140, 34, 10), kNavy.withAlpha(0.9f));
                lc.text(fmt("LEVEL %d", level), 94, 213, fonts().sansBold, 20, kCream);
                out.picture(lc, fmt(asset_names::kLevelPicture, n, level));
            });
            jobs.push_back([n, level](Output& out) {
                // The table must give at least kObjects pictures for the level. File numbers start
                // at 1, as they do in packParts.
                const auto pictures = levelObjectPictures(n, level);
                for (int i = 0; i < level_content::kObjects; ++i)
                    out.picture(drawObjectPicture(pictures[i], n + level),
                                fmt(asset_names::kLevelObject, n, level, i + 1));
            });
            // The sharper copies, drawn at twice the size, that a zoomed scene (and the level 2
            // lens, which shows the level 2 scene and objects) is drawn with.
            jobs.push_back([n, level](Output& out) {
                // Named through the same function as in packParts, so that the listing finds these
                // files.
                out.picture(drawScene(n, level, engine::kSharperScale),
                            engine::sharperPictureName(fmt(asset_names::kLevelScene, n, level)));
                // The same list and the same n + level are used as for the normal pictures, so
                // that a sharper copy matches the object it stands for; change them in both jobs
                // or in neither.
                const auto pictures = levelObjectPictures(n, level);
                for (int i = 0; i < level_content::kObjects; ++i)
                    out.picture(drawObjectPicture(pictures[i], n + level, engine::kSharperScale),
                                engine::sharperPictureName(
                                    fmt(asset_names::kLevelObject, n, level, i + 1)));
            });
        }

    // Loading screen.
    jobs.push_back([](Output& out) {
        Canvas c(W, H);
        c.verticalGradient(hex(0x0b1026), hex(0x2a3458));
        Random rng(3);
        float x = 0;
        // Buildings of random width are set side by side with gaps of 6 until the screen is full;
        // the last may run past the right edge, where it is cut off.
        while (x < W) {
            const float bw = rng.range(70, 150), bh = rng.range(180, 360);
            c.draw(rect(x, 480 - bh, bw, bh), hex(0x161c33), ink(), 3);
            // Windows start 20 below the roof and stop short of the ground at 480: a building 180
            // high gets five rows, from 320 to 456. Two windows in three are lit, as below(3) is
            // zero for one value out of three.
            for (float wy = 500 - bh; wy < 460; wy += 34)
                for (float wx = x + 12; wx < x + bw - 16; wx += 26)
                    if (rng.below(3)) c.fill(rect(wx, wy, 10, 16), hex(0xffd56b, 0.7f));
            x += bw + 6;
        }
        // The street covers the screen from row 480 down, where the buildings end, so it has to
        // follow them and come before the car.
        c.fill(rect(0, 480, W, 288), hex(0x2b2b33));
        for (float sx = 20; sx < W; sx += 120)
            c.fill(rect(sx, 600, 60, 8), hex(0xe9e3c9, 0.7f));
        // The police car, seen from the front; its lights are separate pictures.
        c.draw(roundRect(370, 410, 290, 85, 16), hex(0xf4f1e8), ink(), 4);
        c.draw(polygon({{430, 372}, {600, 372}, {632, 418}, {398, 418}}), hex(0x30405e), ink(), 4);
        c.draw(roundRect(448, 354, 134, 18, 5), hex(0x3b3f4a), ink(), 3);
        c.draw(circle(453, 436, 17), hex(0xcfd8dc), ink(), 3);
        c.draw(circle(578, 434, 17), hex(0xcfd8dc), ink(), 3);
        c.draw(roundRect(485, 440, 60, 30, 5), hex(0x3b3f4a), ink(), 3);
        c.fill(rect(370, 455, 290, 10), hex(0x1d2b44));
        c.text("POLICE", 515, 482, fonts().sansBold, 16, kNavy);
        c.draw(roundRect(385, 492, 40, 34, 6), ink(), ink(), 0);
        c.draw(roundRect(605, 492, 40, 34, 6), ink(), ink(), 0);
        out.picture(c, asset_names::loading::kBackground);
    });
    jobs.push_back([](Output& out) {
        // Starts from a seeded look and overrides just what marks the role; skin and hair stay as
        // the seed gave them.
        Figure detective = baseLook(1);
        detective.coat = hex(0xb08d57);
        detective.hat = true;
        Canvas a(200, 420);
        drawFigure(a, detective, 0, 10, 200, 405);
        out.picture(a, asset_names::loading::kCharacter1);
        Figure officer = baseLook(2);
        officer.coat = hex(0x1f3b73);
        officer.trousers = hex(0x1d2b44);
        officer.cap = true;
        officer.badge = true;
        Canvas b(200, 400);
        drawFigure(b, officer, 0, 10, 200, 385);
        out.picture(b, asset_names::loading::kCharacter2);
        out.picture(glow(30, hex(0xfff6d5)), asset_names::loading::kLight1);
        out.picture(glow(30, hex(0xff3b30)), asset_names::loading::kLight2);
        out.picture(glow(30, hex(0x2f80ff)), asset_names::loading::kLight3);
        out.picture(glow(90, hex(0xfff1a8)), asset_names::loading::kLight4);
        out.picture(title(260, 56, "LOADING", kCream), asset_names::loading::kText);
        Canvas dot(16, 16);
        dot.draw(circle(8, 8, 6), kCream, ink(), 2);
        out.picture(dot, asset_names::loading::kDot);
    });

    // Main menu.
    jobs.push_back([](Output& out) {
        Canvas c(W, H);
        c.verticalGradient(hex(0x1a2238), hex(0x3b2f3f));
        // The detective's office at night: a window on the city, a desk, a lamp.
        c.draw(roundRect(640, 90, 330, 300, 10), hex(0x0f1830), ink(), 6);
        Random rng(9);
        for (int i = 0; i < 9; ++i) {
            // Nine houses at steps of 36 just fill the window: the last begins at 938 and ends at
            // 970, the window's right edge (640 + 330). They stand on its lower edge at 390, so
            // changing the window means changing these numbers too.
            const float bx = 650 + i * 36.0f, bh = rng.range(90, 220);
            c.fill(rect(bx, 390 - bh, 32, bh), hex(0x1f2a48));
            for (float wy = 400 - bh; wy < 380; wy += 22)
                if (rng.below(2)) c.fill(rect(bx + 10, wy, 8, 10), hex(0xffd56b, 0.8f));
        }
        // The window bars come after the city so that they cross in front of it, and the desk
        // below comes after the floor.
        c.fill(rect(800, 90, 8, 300), ink());
        c.fill(rect(640, 236, 330, 8), ink());
        c.fill(rect(0, 560, W, 208), hex(0x4a3426));
        c.draw(roundRect(380, 520, 600, 60, 8), hex(0x6b4226), ink(), 5);
        c.glow(500, 420, 300, hex(0xffe7a0, 0.22f));
        c.grain(0.015f, 11);
        out.picture(c, asset_names::main_menu::kBackground);
    });
    jobs.push_back([](Output& out) {
        Figure a = baseLook(5);
        a.coat = hex(0xb08d57);
        a.hat = true;
        a.hairStyle = 1;
        Canvas c1(220, 460);
        drawFigure(c1, a, 0, 10, 220, 445);
        out.picture(c1, asset_names::main_menu::kCharacter1);
        Figure b = baseLook(6);
        b.coat = hex(0x1f3b73);
        b.cap = true;
        b.badge = true;
        Canvas c2(240, 480);
        drawFigure(c2, b, 0, 10, 240, 465);
        out.picture(c2, asset_names::main_menu::kCharacter2);
        out.picture(button(260, 84, "PLAY", hex(0x8e2b22)), asset_names::main_menu::kPlay);
        out.picture(button(260, 70, "MORE GAMES"), asset_names::main_menu::kMore);
        out.picture(title(360, 96, "CASEFILE", kGold), asset_names::main_menu::kTitle1);
        out.picture(textLine(420, 44, "Ten cases. One detective.", kCream, fonts().serifBold),
                    asset_names::main_menu::kTitle2);
        Canvas glass(100, 100);
        // The handle goes first, so that the ring drawn next covers its end.
        glass.draw(capsule(62, 62, 90, 90, 8), hex(0x6b4226), ink(), 3);
        glass.draw(ring(42, 42, 28, 10), kGold, ink(), 3);
        glass.fill(circle(42, 42, 23), hex(0xbfe3f5, 0.45f));
        out.picture(glass, asset_names::main_menu::kTitle3);
    });

    // Buttons shared by many screens.
    jobs.push_back([](Output& out) {
        // roundButton passes its icon a canvas, a centre and a size. speaker needs to know on or
        // off as well, so it is wrapped; house and mapIcon already have the right form and are
        // passed as they are.
        out.picture(roundButton(60, [](Canvas& c, float x, float y,
                                       float s) { speaker(c, x, y, s, true); }),
                    asset_names::buttons::kSoundOn);
        out.picture(roundButton(60, [](Canvas& c, float x, float y,
                                       float s) { speaker(c, x, y, s, false); }),
                    asset_names::buttons::kSoundOff);
        out.picture(roundButton(60, house), asset_names::buttons::kHome);
        out.picture(
            roundButton(60,
                        [](Canvas& c, float x, float y, float s) {
                            c.fill(rect(x - s * 0.3f, y - s * 0.35f, s * 0.2f, s * 0.7f), kCream);
                            c.fill(rect(x + s * 0.1f, y - s * 0.35f, s * 0.2f, s * 0.7f), kCream);
                        }),
            asset_names::level::kPause);
        out.picture(
            roundButton(60,
                        [](Canvas& c, float x, float y, float s) {
                            c.fill(
                                polygon({{x - s * 0.45f, y}, {x, y - s * 0.4f}, {x, y + s * 0.4f}}),
                                kCream);
                            c.fill(rect(x - s * 0.05f, y - s * 0.15f, s * 0.45f, s * 0.3f), kCream);
                        }),
            asset_names::level::kBack);
        out.picture(roundButton(80, mapIcon), asset_names::level::kMap);
        out.picture(button(84, 40, "MORE", hex(0x8e2b22)), asset_names::buttons::kMore);
        out.picture(pin(false), asset_names::case_map::kLocation1);
        out.picture(pin(true), asset_names::case_map::kLocation2);
        // The puzzle drags this picture, unseen, at 0.3 of its size, and a piece snaps when it
        // touches the piece's place: 150 pixels let a fingertip land within 45 units of it.
        Canvas close(150, 150);
        close.draw(circle(75, 75, 68), kRed, ink(), 5);
        close.fill(capsule(49, 49, 101, 101, 9), kCream);
        close.fill(capsule(49, 101, 101, 49, 9), kCream);
        out.picture(close, asset_names::puzzle::kClose);
    });

    // Level selection.
    jobs.push_back([](Output& out) {
        Canvas c(W, H);
        c.verticalGradient(hex(0xa8764a), hex(0x7d5534));
        Random rng(21);
        for (int i = 0; i < 2500; ++i)
            c.fill(circle(rng.range(0, W), rng.range(0, H), rng.range(1, 3)), hex(0x5e3d22, 0.4f));
        // The fill is fully clear, so only the thick border is drawn and the board beneath it
        // stays visible.
        c.draw(rect(8, 8, W - 16.0f, H - 16.0f), RGBA{0, 0, 0, 0}, hex(0x4a2e18), 16);
        c.draw(roundRect(330, 18, 364, 58, 12), kNavy, kGold, 3);
        c.text("CHOOSE A LEVEL", 512, 47, fonts().serifBold, 30, kCream);
        c.grain(0.02f, 4);
        out.picture(c, asset_names::level_selection::kBackground);
        // A closed lock cannot be missed: a large padlock on a dark red badge. An open one is
        // quiet: small, pale, its shackle swung open.
        auto lock = [](bool open) {
            Canvas l(72, 80);
            if (open) {
                // The open lock is put together on a canvas of its own and faded as a whole.
                // Fading the parts one by one would let the shackle show through the body where
                // they overlap.
                Canvas q(72, 80);
                q.draw(subtract(ring(46, 38, 12, 5), rect(52, 38, 20, 30)), hex(0xc9d1d9), ink(),
                       1.5f);
                q.draw(roundRect(22, 40, 30, 26, 5), hex(0x8fbf9f), ink(), 2);
                q.fill(circle(37, 51, 3.5f), ink());
                l.paste(q, 0, 0, 1, 0.7f);
            } else {
                l.draw(circle(36, 42, 34), hex(0x8e2b22, 0.92f), kCream, 3);
                // The rectangle takes away the ring's lower half, from its centre at row 34 down,
                // and leaves an arch. The body is drawn next, with its top at that row, and closes
                // the arch's open ends.
                l.draw(subtract(ring(36, 34, 14, 6), rect(0, 34, 72, 40)), hex(0xd9dee4), ink(),
                       2.5f);
                l.draw(roundRect(18, 34, 36, 30, 6), kGold, ink(), 3);
                l.fill(circle(36, 46, 5), ink());
                l.fill(rect(34, 46, 4, 11), ink());
            }
            return l;
        };
        out.picture(lock(false), asset_names::level_selection::kLock);
        out.picture(lock(true), asset_names::level_selection::kOpenLock);
        // There are pictures for one, two and three stars, and none for zero. The first n stars
        // are gold and the rest grey, at 17, 50 and 83 across a width of 100.
        for (int n = 1; n <= 3; ++n) {
            Canvas s(100, 34);
            for (int i = 0; i < 3; ++i)
                s.draw(star(17 + i * 33.0f, 18, 15, 6.5f, 5),
                       i < n ? hex(0xf6c744) : hex(0x5b5f6a, 0.8f), ink(), 2);
            out.picture(s, fmt(asset_names::kStars, n));
        }
    });

    // Case messages and the play panels.
    jobs.push_back([](Output& out) {
        out.picture(Canvas(W, H, hex(0x05070d, 0.62f)), asset_names::messages::kDimmer);
        Canvas p(456, 400);
        p.fill(roundRect(6, 10, 446, 386, 24), hex(0x000000, 0.4f));
        p.fillWith(roundRect(4, 4, 446, 386, 24),
                   [](float, float y) { return mix(kNavyLight, kNavy, y / 400); });
        p.stroke(roundRect(4, 4, 446, 386, 24), kGold, 5);
        p.stroke(roundRect(16, 16, 422, 362, 16), kGold.withAlpha(0.45f), 2);
        out.picture(p, asset_names::messages::kPanel);
        // Every line of a message in one size: the largest at which the longest line fits.
        int size = 24;
        // The limit of 530 is less than the picture's 560 because the text starts at least 8 in
        // and may be shifted further right by the margins worked out below: 560 - 8 - 530 leaves
        // 22 for that shift at full length.
        for (const char* line : kBriefing)
            size = std::min(size, fitting(line, fonts().serifBold, 24, 530));
        for (const char* line : kEnding)
            size = std::min(size, fitting(line, fonts().serifBold, 24, 530));
        // Every line starts at the same screen x, wherever the message centres its picture.
        const int briefingRight = *std::max_element(kBriefingLineX.begin(), kBriefingLineX.end());
        // The ending has its own largest place, because its lines are positioned by another table
        // than the briefing's.
        const int endingRight = *std::max_element(kEndingLineX.begin(), kEndingLineX.end());
        for (size_t i = 0; i < std::size(kBriefing); ++i)
            out.picture(textLine(560, 40, kBriefing[i], kCream, fonts().serifBold, size,
                                 8 + briefingRight - kBriefingLineX[i]),
                        fmt(asset_names::kBriefingLine, static_cast<int>(i) + 1));
        // The last line stands just above SKIP: its words sit high in their picture, so they keep
        // clear of the button even while it swells under a press.
        for (size_t i = 0; i < std::size(kEnding); ++i)
            out.picture(textLine(560, 36, kEnding[i], i == 0 ? kGold : kCream, fonts().serifBold,
                                 i == 0 ? size + 4 : size, 8 + endingRight - kEndingLineX[i],
                                 i + 1 == std::size(kEnding) ? 6.0f : 0.0f),
                        fmt(asset_names::kEndingLine, static_cast<int>(i) + 1));
        out.picture(button(124, 42, "SKIP", hex(0x8e2b22)), asset_names::messages::kSkip);
        out.picture(title(360, 44, "TIME'S UP!", hex(0xff6b5b)), asset_names::level::kGameOverText);
        out.picture(levelCompleteTitle(), asset_names::level::kLevelCompleteText);
        out.picture(title(360, 44, "PAUSE", kCream), asset_names::level::kPauseText);
        out.picture(button(200, 60, "REPLAY"), asset_names::level::kReplay);
        out.picture(button(200, 60, "LEVELS"), asset_names::level::kLevels);
        out.picture(button(200, 60, "RESUME", hex(0x1f6f4a)), asset_names::level::kResume);
        out.picture(button(200, 60, "NEXT", hex(0x8e2b22)), asset_names::level::kNext);
        Canvas s(40, 40);
        s.draw(star(20, 21, 18, 8, 5), hex(0xf6c744), ink(), 2);
        out.picture(s, asset_names::level::kLevelCompleteStars);
    });

    // The level screen's frames.
    jobs.push_back([](Output& out) {
        // The two frames differ only in the colour of the tray. The middle of the screen stays
        // clear, so that the scene shows between the bars at top and bottom.
        for (int k = 0; k < 2; ++k) {
            Canvas c(W, H);
            const RGBA tray = k ? hex(0x233a5e, 0.92f) : hex(0x3a2a1e, 0.92f);
            c.fill(rect(0, 0, W, 56), kNavy.withAlpha(0.85f));
            c.fill(rect(0, 54, W, 3), kGold);
            // The gradient is measured from the tray's own top at 688 over its 80 rows; with plain
            // y / H it would hardly change across so narrow a strip.
            c.fillWith(rect(0, 688, W, 80), [&](float, float y) {
                return mix(tray.scaled(1.3f), tray, (y - 688) / 80);
            });
            c.fill(rect(0, 686, W, 3), kGold);
            c.draw(roundRect(280, 694, 470, 70, 12), hex(0x000000, 0.25f), kGold.withAlpha(0.6f),
                   2);
            c.text("FIND", 205, 728, fonts().sansBold, 16, kCream);
            out.picture(c, k ? asset_names::level::kCasePanel1 : asset_names::level::kCasePanel);
        }
        Canvas t(150, 40);
        t.draw(roundRect(2, 2, 146, 36, 14), kNavy, kGold, 3);
        t.draw(circle(24, 20, 12), kCream, ink(), 2);
        t.fill(capsule(24, 20, 24, 12, 1.5f), ink());
        t.fill(capsule(24, 20, 30, 22, 1.5f), ink());
        out.picture(t, asset_names::level::kTimePanel);
        Canvas sc(190, 40);
        sc.draw(roundRect(2, 2, 186, 36, 14), kNavy, kGold, 3);
        sc.draw(star(26, 20, 13, 5.5f, 5), hex(0xf6c744), ink(), 2);
        out.picture(sc, asset_names::level::kScorePanel);
        Canvas h1(100, 100);
        h1.fillWith(circle(50, 50, 44),
                    [](float, float y) { return mix(hex(0x3c5a8a), kNavy, y / 100); });
        h1.stroke(circle(50, 50, 44), kGold, 3);
        // A small bulb above the "HINT" caption, which the level writes across the middle.
        h1.fill(circle(50, 20, 8), hex(0xfff3a3, 0.6f));
        h1.fill(rect(47, 27, 6, 5), hex(0xc0c6cc, 0.6f));
        out.picture(h1, asset_names::level::kHintBg1);
        // The dark groove here and the green ring of the next picture have the same radius of 56.
        // With both pictures centred on one point, the ring lies in the groove although the
        // pictures differ in size (134 and 126), so the two radii must change together.
        Canvas h2(134, 134);
        h2.draw(circle(67, 67, 63), kNavy, ink(), 3);
        h2.stroke(circle(67, 67, 56), hex(0x000000, 0.4f), 10);
        out.picture(h2, asset_names::level::kHintBg2);
        Canvas h3(126, 126);
        h3.fill(ring(63, 63, 56, 12), hex(0x6fe38a));
        out.picture(h3, asset_names::level::kHintBg3);
        // The magnifying glass: a lens ring of radius 90 centred 70 below the picture's centre.
        Canvas g(240, 360);
        const float cx = 120, cy = 180 + 70;
        // The handle starts 64 across and 64 up from the lens's centre, which is on the rim: 90 x
        // 0.707 is about 63.6. The ring is drawn after it and covers the joint. The lens itself
        // stays clear.
        g.draw(capsule(cx + 64, cy - 64, 214, 24, 16), hex(0x6b4226), ink(), 4);
        g.draw(capsule(cx + 60, cy - 60, cx + 80, cy - 80, 19), hex(0x9aa3ad), ink(), 3);
        g.draw(ring(cx, cy, 90, 14), kGold, ink(), 3);
        // The rectangle removes the ring from 10 left of the centre onwards, so a glint remains
        // along the left side of the lens.
        g.fill(subtract(ring(cx, cy, 76, 6), rect(cx - 10, cy - 100, 200, 200)),
               hex(0xffffff, 0.35f));
        out.picture(g, asset_names::level::kMagnifyGlass);
    });

    // Puzzles.
    for (int n = 1; n <= static_cast<int>(puzzles().size()); ++n)
        jobs.push_back([n](Output& out) {
            // The finished picture is drawn once and handed to the cut, the board and the pieces,
            // which have to agree pixel by pixel.
            const Canvas fin = finishedPicture(n, puzzleLayout(n));
            out.picture(fin, fmt(asset_names::kPuzzleFinished, n));
            const PuzzleCut cut = cutOf(out, n, fin);
            // An empty cut means cutOf has already reported the failure. The finished picture is
            // written by then; the board and the pieces are left out.
            if (cut.owner.empty()) return;
            out.picture(puzzleBoard(n, fin, cut), fmt(asset_names::kPuzzleBoard, n));
            cutPuzzle(out, n, fin, cut);
        });
    jobs.push_back([](Output& out) {
        Canvas c(W, H);
        c.radialGradient(512, 384, 700, hex(0x34445e), hex(0x141b29));
        for (float y = 0; y < H; y += 64)
            c.fill(rect(0, y, W, 2), hex(0xffffff, 0.04f));
        c.grain(0.02f, 8);
        out.picture(c, asset_names::puzzle::kBackground);
        // A full-screen picture, clear but for the banner, so the banner's place on the screen is
        // fixed by the drawing.
        Canvas p(W, H);
        p.draw(roundRect(352, 8, 320, 50, 14), kNavy, kGold, 3);
        p.text("RESTORE THE EVIDENCE", 512, 33, fonts().sansBold, 20, kCream);
        out.picture(p, asset_names::puzzle::kPanel);
    });

    // The arrest screen.
    jobs.push_back([](Output& out) {
        Canvas h(W, H);
        // Height marks behind the line-up: 2 pixels per centimetre above the floor.
        const float floorRow = static_cast<float>(H - kLineUpFloor);
        for (int cm = 100; cm <= 210; cm += 10) {
            // Rows count downwards, so greater heights are subtracted: the 150 mark is 300 pixels
            // above the floor. The lines for 100, 150 and 200 are thicker and stronger, as cm % 50
            // is zero there. A suspect's picture stands on the same floor, so the marks read true
            // only while its height keeps to the same 2 pixels per centimetre.
            const float y = floorRow - cm * 2;
            h.fill(rect(230, y - 1, 560, cm % 50 ? 2.0f : 4.0f),
                   hex(0xe8eef5, cm % 50 ? 0.35f : 0.6f));
            h.text(fmt("%d", cm), 210, y, fonts().sansBold, 14, hex(0xe8eef5, 0.8f));
            h.text(fmt("%d", cm), 814, y, fonts().sansBold, 14, hex(0xe8eef5, 0.8f));
        }
        h.fill(rect(200, floorRow, 624, 6), hex(0xe8eef5, 0.7f));
        out.picture(h, asset_names::arrest::kHeightLine);
        Canvas j(300, 420);
        // The rails end at row 30 and begin again at 390, and the bars run from 28 to 392, so they
        // overlap both and leave no gap. The spaces between the bars stay clear.
        j.draw(roundRect(4, 4, 292, 26, 6), hex(0x4a4f59), ink(), 3);
        j.draw(roundRect(4, 390, 292, 26, 6), hex(0x4a4f59), ink(), 3);
        for (int i = 0; i < 8; ++i)
            j.draw(rect(14 + i * 38.0f, 28, 10, 364), hex(0x8d96a3), ink(), 2);
        j.draw(rect(4, 200, 292, 12), hex(0x6a717c), ink(), 2);
        out.picture(j, asset_names::arrest::kJail);
        Canvas a(720, 150);
        a.fill(roundRect(4, 8, 712, 140, 18), hex(0x000000, 0.35f));
        a.draw(roundRect(2, 2, 712, 140, 18), hex(0x5b3a20), kGold, 4);
        a.fill(roundRect(250, 112, 220, 26, 8), kNavy);
        a.text("EVIDENCE", 360, 125, fonts().sansBold, 16, kCream);
        out.picture(a, asset_names::arrest::kPanel);
        out.picture(button(170, 60, "ARREST", hex(0x8e2b22)), asset_names::arrest::kArrestButton);
    });
    jobs.push_back([](Output& out) {
        // The card table does not say which cards are markers, so their names are gathered from
        // the line-ups first. Markers then get the larger card with a heading; the others get the
        // plain one.
        std::set<std::string> isMarker;
        for (const auto& l : arrest::kLineUps) {
            isMarker.insert(l.leftMarker);
            isMarker.insert(l.rightMarker);
        }
        for (const auto& cd : lineup::kCards) {
            if (isMarker.count(cd.name))
                out.picture(card(cd, 170, 116, "SUSPECT"), cd.name);
            else
                out.picture(card(cd, 190, 100, nullptr), cd.name);
        }
    });
    jobs.push_back([](Output& out) {
        const auto list = suspects();
        for (size_t i = 0; i < list.size(); ++i) {
            // Turns the position in suspects() back into case and side: entry 5 is case 3, side 1,
            // the right-hand suspect. This holds only while that list has exactly two entries for
            // each case.
            const int caseNo = static_cast<int>(i / 2) + 1, side = static_cast<int>(i % 2);
            const int h = suspectHeight(caseNo, side);
            Canvas c(260, h);
            // The figure takes the full height of the picture, so its measured height matches the
            // marks, and it has 30 clear pixels on either side of its 200.
            drawFigure(c, list[i].look, 30, 0, 200, static_cast<float>(h));
            out.picture(c, list[i].name);
        }
    });
}

}  // namespace assetgen
