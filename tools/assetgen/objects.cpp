// The object library: each object is a few outlined shapes in a unit square, drawn at any size.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/art.h"
#include "tools/assetgen/game_tables.h"

namespace assetgen {

RGBA ink() {
    return hex(0x1b1a24);
}

namespace {

const char* kNames[] = {
    "key",   "cup",       "book",   "clock",  "lamp",   "umbrella", "hat",    "glasses",
    "phone", "camera",    "bottle", "shoe",   "apple",  "scissors", "pen",    "wallet",
    "ring",  "bell",      "candle", "teapot", "hammer", "letter",   "coin",   "pipe",
    "watch", "flowerpot", "fish",   "anchor", "badge",  "bag",      "trophy", "bulb"};
constexpr int kTypes = sizeof(kNames) / sizeof(kNames[0]);

// Bright colours of the game's palette, picked per object and variant.
const uint32_t kPalette[] = {0xe94f37, 0xf6c744, 0x3fa7d6, 0x59cd90, 0xee6c4d, 0x9b5de5,
                             0xf15bb5, 0x00bbf9, 0xfee440, 0x8ac926, 0xff924c, 0x4d96ff};
constexpr int kPaletteSize = sizeof(kPalette) / sizeof(kPalette[0]);

// A drawing context for one object: unit coordinates mapped onto the object's square.
struct Pen {
    Canvas& c;
    float cx, cy, s;
    RGBA main, second;
    float line;
    float X(float u) const { return cx + (u - 0.5f) * s; }
    float Y(float v) const { return cy + (v - 0.5f) * s; }
    float L(float d) const { return d * s; }
    void shape(const Shape& sh, const RGBA& color) const { c.draw(sh, color, ink(), line); }
    void circ(float u, float v, float r, const RGBA& color) const {
        shape(circle(X(u), Y(v), L(r)), color);
    }
    void ell(float u, float v, float rx, float ry, const RGBA& color) const {
        shape(ellipse(X(u), Y(v), L(rx), L(ry)), color);
    }
    void box(float u, float v, float w, float h, float r, const RGBA& color) const {
        shape(roundRect(X(u), Y(v), L(w), L(h), L(r)), color);
    }
    void bar(float u0, float v0, float u1, float v1, float r, const RGBA& color) const {
        shape(capsule(X(u0), Y(v0), X(u1), Y(v1), L(r)), color);
    }
    void poly(std::vector<P> pts, const RGBA& color) const {
        for (auto& p : pts)
            p = {X(p.x), Y(p.y)};
        shape(polygon(pts), color);
    }
    void inkLine(float u0, float v0, float u1, float v1, float w) const {
        c.fill(capsule(X(u0), Y(v0), X(u1), Y(v1), std::max(1.0f, L(w))), ink());
    }
    void shine(float u, float v, float r) const {
        c.fill(circle(X(u), Y(v), L(r)), hex(0xffffff, 0.75f));
    }
};

const RGBA kWhite = hex(0xf4f1e8);
const RGBA kGrey = hex(0x9aa3ad);
const RGBA kBrown = hex(0x9c6b3f);
const RGBA kDark = hex(0x3b3f4a);
const RGBA kGold = hex(0xf2c14e);

void drawType(const Pen& p, int type) {
    const RGBA& a = p.main;
    const RGBA& b = p.second;
    switch (type) {
        case 0:  // key
            p.shape(ring(p.X(0.27f), p.Y(0.5f), p.L(0.16f), p.L(0.1f)), kGold);
            p.bar(0.42f, 0.5f, 0.92f, 0.5f, 0.05f, kGold);
            p.box(0.72f, 0.5f, 0.07f, 0.16f, 0.02f, kGold);
            p.box(0.84f, 0.5f, 0.07f, 0.12f, 0.02f, kGold);
            break;
        case 1:  // cup
            p.shape(ring(p.X(0.74f), p.Y(0.5f), p.L(0.13f), p.L(0.06f)), a);
            p.box(0.18f, 0.28f, 0.54f, 0.52f, 0.1f, a);
            p.ell(0.45f, 0.86f, 0.4f, 0.06f, kWhite);
            p.box(0.3f, 0.4f, 0.3f, 0.08f, 0.03f, b);
            break;
        case 2:  // book
            p.box(0.14f, 0.16f, 0.72f, 0.68f, 0.05f, a);
            p.box(0.2f, 0.2f, 0.1f, 0.6f, 0.02f, a.scaled(0.7f));
            p.box(0.38f, 0.32f, 0.38f, 0.12f, 0.02f, kGold);
            break;
        case 3:  // clock
            p.circ(0.5f, 0.5f, 0.4f, kWhite);
            p.shape(ring(p.X(0.5f), p.Y(0.5f), p.L(0.36f), p.L(0.07f)), a);
            p.inkLine(0.5f, 0.5f, 0.5f, 0.26f, 0.03f);
            p.inkLine(0.5f, 0.5f, 0.68f, 0.58f, 0.03f);
            p.circ(0.5f, 0.5f, 0.04f, b);
            break;
        case 4:  // lamp
            p.poly({{0.28f, 0.1f}, {0.72f, 0.1f}, {0.86f, 0.48f}, {0.14f, 0.48f}}, a);
            p.bar(0.5f, 0.48f, 0.5f, 0.84f, 0.04f, kDark);
            p.box(0.26f, 0.82f, 0.48f, 0.1f, 0.04f, kDark);
            break;
        case 5:  // umbrella
            p.poly({{0.06f, 0.5f}, {0.2f, 0.24f}, {0.5f, 0.1f}, {0.8f, 0.24f}, {0.94f, 0.5f}}, a);
            p.bar(0.5f, 0.5f, 0.5f, 0.84f, 0.035f, kDark);
            p.shape(ring(p.X(0.6f), p.Y(0.84f), p.L(0.1f), p.L(0.05f)), kDark);
            break;
        case 6:  // hat
            p.ell(0.5f, 0.74f, 0.44f, 0.12f, a);
            p.box(0.26f, 0.2f, 0.48f, 0.54f, 0.08f, a);
            p.box(0.26f, 0.56f, 0.48f, 0.12f, 0.0f, b);
            break;
        case 7:  // glasses
            p.shape(ring(p.X(0.28f), p.Y(0.56f), p.L(0.17f), p.L(0.07f)), a);
            p.shape(ring(p.X(0.72f), p.Y(0.56f), p.L(0.17f), p.L(0.07f)), a);
            p.bar(0.42f, 0.5f, 0.58f, 0.5f, 0.03f, a);
            p.bar(0.1f, 0.5f, 0.04f, 0.34f, 0.03f, a);
            p.bar(0.9f, 0.5f, 0.96f, 0.34f, 0.03f, a);
            break;
        case 8:  // phone
            p.box(0.28f, 0.06f, 0.44f, 0.88f, 0.09f, kDark);
            p.box(0.33f, 0.16f, 0.34f, 0.6f, 0.03f, a);
            p.circ(0.5f, 0.85f, 0.04f, kGrey);
            break;
        case 9:  // camera
            p.box(0.08f, 0.3f, 0.84f, 0.54f, 0.08f, kDark);
            p.box(0.18f, 0.2f, 0.2f, 0.12f, 0.03f, kDark);
            p.circ(0.55f, 0.57f, 0.19f, kGrey);
            p.circ(0.55f, 0.57f, 0.11f, a);
            p.circ(0.8f, 0.38f, 0.04f, b);
            break;
        case 10:  // bottle
            p.poly({{0.4f, 0.06f},
                    {0.6f, 0.06f},
                    {0.6f, 0.3f},
                    {0.74f, 0.44f},
                    {0.74f, 0.94f},
                    {0.26f, 0.94f},
                    {0.26f, 0.44f},
                    {0.4f, 0.3f}},
                   a);
            p.box(0.3f, 0.56f, 0.4f, 0.22f, 0.02f, kWhite);
            p.box(0.38f, 0.02f, 0.24f, 0.08f, 0.02f, kBrown);
            break;
        case 11:  // shoe
            p.poly({{0.1f, 0.42f},
                    {0.42f, 0.42f},
                    {0.58f, 0.6f},
                    {0.9f, 0.66f},
                    {0.92f, 0.82f},
                    {0.1f, 0.82f}},
                   a);
            p.box(0.08f, 0.78f, 0.86f, 0.1f, 0.04f, kDark);
            p.inkLine(0.46f, 0.5f, 0.56f, 0.44f, 0.02f);
            break;
        case 12:  // apple
            p.circ(0.36f, 0.56f, 0.28f, a);
            p.circ(0.64f, 0.56f, 0.28f, a);
            p.bar(0.5f, 0.3f, 0.54f, 0.12f, 0.03f, kBrown);
            p.ell(0.68f, 0.18f, 0.14f, 0.07f, hex(0x59cd90));
            p.shine(0.3f, 0.46f, 0.05f);
            break;
        case 13:  // scissors
            p.bar(0.5f, 0.5f, 0.92f, 0.12f, 0.045f, kGrey);
            p.bar(0.5f, 0.5f, 0.92f, 0.88f, 0.045f, kGrey);
            p.shape(ring(p.X(0.26f), p.Y(0.3f), p.L(0.14f), p.L(0.07f)), a);
            p.shape(ring(p.X(0.26f), p.Y(0.7f), p.L(0.14f), p.L(0.07f)), a);
            p.circ(0.5f, 0.5f, 0.04f, kDark);
            break;
        case 14:  // pen
            p.bar(0.2f, 0.8f, 0.78f, 0.22f, 0.08f, a);
            p.poly({{0.12f, 0.88f}, {0.16f, 0.72f}, {0.28f, 0.84f}}, kWhite);
            p.bar(0.7f, 0.3f, 0.84f, 0.16f, 0.085f, b);
            break;
        case 15:  // wallet
            p.box(0.1f, 0.24f, 0.8f, 0.56f, 0.08f, a);
            p.box(0.5f, 0.4f, 0.44f, 0.24f, 0.06f, a.scaled(0.75f));
            p.circ(0.62f, 0.52f, 0.04f, kGold);
            break;
        case 16:  // ring
            p.shape(ring(p.X(0.5f), p.Y(0.62f), p.L(0.26f), p.L(0.1f)), kGold);
            p.poly({{0.5f, 0.08f}, {0.66f, 0.24f}, {0.5f, 0.38f}, {0.34f, 0.24f}}, a);
            break;
        case 17:  // bell
            p.poly({{0.5f, 0.1f},
                    {0.7f, 0.22f},
                    {0.76f, 0.66f},
                    {0.9f, 0.78f},
                    {0.1f, 0.78f},
                    {0.24f, 0.66f},
                    {0.3f, 0.22f}},
                   kGold);
            p.circ(0.5f, 0.86f, 0.08f, a);
            break;
        case 18:  // candle
            p.box(0.34f, 0.38f, 0.32f, 0.5f, 0.03f, kWhite);
            p.ell(0.5f, 0.88f, 0.3f, 0.07f, a);
            p.ell(0.5f, 0.22f, 0.08f, 0.15f, hex(0xffb627));
            p.inkLine(0.5f, 0.38f, 0.5f, 0.32f, 0.015f);
            break;
        case 19:  // teapot
            p.shape(ring(p.X(0.8f), p.Y(0.56f), p.L(0.12f), p.L(0.06f)), a);
            p.poly({{0.22f, 0.5f}, {0.04f, 0.32f}, {0.1f, 0.3f}, {0.3f, 0.46f}}, a);
            p.ell(0.5f, 0.6f, 0.3f, 0.26f, a);
            p.ell(0.5f, 0.34f, 0.18f, 0.06f, b);
            p.circ(0.5f, 0.26f, 0.05f, b);
            break;
        case 20:  // hammer
            p.bar(0.32f, 0.9f, 0.6f, 0.3f, 0.06f, kBrown);
            p.poly({{0.3f, 0.14f}, {0.84f, 0.4f}, {0.76f, 0.56f}, {0.22f, 0.3f}}, kGrey);
            break;
        case 21:  // letter
            p.box(0.08f, 0.22f, 0.84f, 0.56f, 0.03f, kWhite);
            p.inkLine(0.1f, 0.26f, 0.5f, 0.56f, 0.02f);
            p.inkLine(0.9f, 0.26f, 0.5f, 0.56f, 0.02f);
            p.circ(0.5f, 0.56f, 0.07f, a);
            break;
        case 22:  // coin
            p.circ(0.5f, 0.5f, 0.38f, kGold);
            p.shape(ring(p.X(0.5f), p.Y(0.5f), p.L(0.28f), p.L(0.03f)), kGold.scaled(0.85f));
            p.box(0.44f, 0.3f, 0.12f, 0.4f, 0.04f, kGold.scaled(0.8f));
            break;
        case 23:  // pipe
            p.box(0.14f, 0.3f, 0.3f, 0.44f, 0.1f, kBrown);
            p.bar(0.4f, 0.62f, 0.9f, 0.4f, 0.05f, kDark);
            p.ell(0.29f, 0.32f, 0.13f, 0.05f, kDark);
            break;
        case 24:  // watch
            p.box(0.36f, 0.04f, 0.28f, 0.92f, 0.06f, a);
            p.circ(0.5f, 0.5f, 0.24f, kGold);
            p.circ(0.5f, 0.5f, 0.18f, kWhite);
            p.inkLine(0.5f, 0.5f, 0.5f, 0.37f, 0.02f);
            p.inkLine(0.5f, 0.5f, 0.6f, 0.52f, 0.02f);
            break;
        case 25:  // flowerpot
            p.poly({{0.26f, 0.56f}, {0.74f, 0.56f}, {0.66f, 0.92f}, {0.34f, 0.92f}}, kBrown);
            p.bar(0.5f, 0.56f, 0.5f, 0.3f, 0.03f, hex(0x3c8d2f));
            p.circ(0.5f, 0.24f, 0.17f, a);
            p.circ(0.5f, 0.24f, 0.07f, kGold);
            break;
        case 26:  // fish
            p.poly({{0.62f, 0.5f}, {0.92f, 0.26f}, {0.92f, 0.74f}}, a.scaled(0.8f));
            p.ell(0.42f, 0.5f, 0.34f, 0.22f, a);
            p.circ(0.24f, 0.44f, 0.04f, ink());
            break;
        case 27:  // anchor
            p.bar(0.5f, 0.22f, 0.5f, 0.86f, 0.05f, kGrey);
            p.bar(0.3f, 0.34f, 0.7f, 0.34f, 0.04f, kGrey);
            p.shape(ring(p.X(0.5f), p.Y(0.14f), p.L(0.08f), p.L(0.05f)), kGrey);
            p.bar(0.14f, 0.64f, 0.5f, 0.88f, 0.05f, kGrey);
            p.bar(0.86f, 0.64f, 0.5f, 0.88f, 0.05f, kGrey);
            break;
        case 28:  // badge
            p.shape(star(p.X(0.5f), p.Y(0.52f), p.L(0.44f), p.L(0.2f), 5), kGold);
            p.circ(0.5f, 0.52f, 0.12f, a);
            break;
        case 29:  // bag
            p.shape(ring(p.X(0.5f), p.Y(0.32f), p.L(0.18f), p.L(0.06f)), kDark);
            p.box(0.12f, 0.34f, 0.76f, 0.56f, 0.1f, a);
            p.box(0.12f, 0.34f, 0.76f, 0.14f, 0.06f, a.scaled(0.75f));
            p.box(0.44f, 0.44f, 0.12f, 0.1f, 0.02f, kGold);
            break;
        case 30:  // trophy
            p.shape(ring(p.X(0.22f), p.Y(0.34f), p.L(0.12f), p.L(0.05f)), kGold);
            p.shape(ring(p.X(0.78f), p.Y(0.34f), p.L(0.12f), p.L(0.05f)), kGold);
            p.poly({{0.22f, 0.12f}, {0.78f, 0.12f}, {0.68f, 0.5f}, {0.32f, 0.5f}}, kGold);
            p.box(0.44f, 0.5f, 0.12f, 0.22f, 0.02f, kGold);
            p.box(0.26f, 0.72f, 0.48f, 0.16f, 0.03f, a);
            break;
        case 31:  // bulb
        default:
            p.circ(0.5f, 0.4f, 0.3f, hex(0xfff3a3));
            p.box(0.38f, 0.64f, 0.24f, 0.2f, 0.03f, kGrey);
            p.inkLine(0.42f, 0.44f, 0.5f, 0.54f, 0.02f);
            p.inkLine(0.58f, 0.44f, 0.5f, 0.54f, 0.02f);
            (void)b;
            break;
    }
}

}  // namespace

int objectTypeCount() {
    return kTypes;
}

const char* objectTypeName(int type) {
    return kNames[((type % kTypes) + kTypes) % kTypes];
}

void drawObject(Canvas& c, int type, float cx, float cy, float size, int variant) {
    const int t = ((type % kTypes) + kTypes) % kTypes;
    const RGBA mainColor = hex(kPalette[(t * 5 + variant) % kPaletteSize]);
    const RGBA second = hex(kPalette[(t * 5 + variant + 4) % kPaletteSize]);
    const Pen pen{c, cx, cy, size, mainColor, second, std::max(2.0f, size / 22)};
    drawType(pen, t);
}

std::vector<int> levelObjectTypes(int caseNo, int levelNo) {
    std::vector<int> types;
    const int start = (caseNo * 7 + levelNo * 13) % kTypes;
    for (int i = 0; i < level_content::kObjects; ++i)
        types.push_back((start + i * 3) % kTypes);
    return types;
}

namespace {

// What part of the unit square an object type covers: [x0, x1] x [y0, y1], picture rows down.
struct Extent {
    float x0, y0, x1, y1;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

const std::vector<Extent>& extents() {
    static const std::vector<Extent> table = [] {
        constexpr int kSide = 200, kPad = 20;
        std::vector<Extent> out;
        for (int t = 0; t < kTypes; ++t) {
            Canvas c(kSide + 2 * kPad, kSide + 2 * kPad);
            drawObject(c, t, kPad + kSide / 2.0f, kPad + kSide / 2.0f, kSide, 0);
            int x0 = c.width(), y0 = c.height(), x1 = -1, y1 = -1;
            for (int y = 0; y < c.height(); ++y)
                for (int x = 0; x < c.width(); ++x)
                    if (c.get(x, y).a > 0.1f) {
                        x0 = std::min(x0, x);
                        x1 = std::max(x1, x);
                        y0 = std::min(y0, y);
                        y1 = std::max(y1, y);
                    }
            if (x1 < 0) {
                out.push_back({0, 0, 1, 1});
                continue;
            }
            const auto unit = [&](int v) { return (v - kPad) / static_cast<float>(kSide); };
            out.push_back({unit(x0), unit(y0), unit(x1 + 1), unit(y1 + 1)});
        }
        return out;
    }();
    return table;
}

// The icon scale of object i of a level: the larger of its two factors (1 when none is given).
float iconScale(int caseNo, int levelNo, int index) {
    for (const auto& s : level_content::kIconScales)
        if (s.caseNo == caseNo && s.levelNo == levelNo && s.icon == index)
            return std::max(s.kx, s.ky);
    return 1.0f;
}

constexpr int kPadding = 3;       // transparent pixels around what is drawn
constexpr int kTapSize = 44;      // the least width and height of a picture
constexpr float kTrayIcon = 54;   // longer side of an icon in the tray
constexpr float kSmallIcon = 44;  // ... for an object shown at less than half size (so that in
                                  // the scene it is not huge)
constexpr float kSceneMin = 40;   // an object is never smaller than this in the scene
constexpr float kGap = 6;         // between two objects' pictures in the scene

struct Room {
    float width, height;  // twice the distance to the screen's sides / the HUD strips
};

Room roomAt(float x, float y) {
    // Inside the screen, clear of the object tray along the bottom (up to y 80) and of the HUD
    // strip along the top (from y 712).
    return {2 * std::min(x - 1, 1023 - x), 2 * std::min(y - 82, 711 - y)};
}

// `shift`: how far the drawn part sits from the picture's centre (x right, y up), so that a
// level 2 lens copy, standing a little off its object, shows the object where a tap finds it.
ObjectPicture pictureFor(int type, float side, const Room& room, P shift = {0, 0}) {
    const Extent& e = extents()[static_cast<size_t>(type)];
    ObjectPicture p;
    p.type = type;
    p.side = side;
    // A thin thing still gets a picture large enough to tap, as far as the room allows.
    const auto span = [](float drawn, float offset, float room) {
        const int least = static_cast<int>(std::ceil(drawn + 2 * std::fabs(offset))) + 2 * kPadding;
        return std::max(least, std::min(kTapSize, static_cast<int>(room) & ~1));
    };
    p.width = span(e.width() * side, shift.x, room.width);
    p.height = span(e.height() * side, shift.y, room.height);
    // The square's centre, so that the drawn part is centred in the picture (then shifted).
    p.drawX = p.width / 2.0f + (0.5f - (e.x0 + e.x1) / 2) * side + shift.x;
    p.drawY = p.height / 2.0f + (0.5f - (e.y0 + e.y1) / 2) * side - shift.y;
    return p;
}

// The largest side at which the type fits the room, capped at `wanted`.
float fittingSide(int type, float wanted, const Room& room) {
    const Extent& e = extents()[static_cast<size_t>(type)];
    const float byWidth = (room.width - 2 * kPadding) / e.width();
    const float byHeight = (room.height - 2 * kPadding) / e.height();
    return std::max(2.0f, std::min({wanted, byWidth, byHeight}));
}

// The drawn part of a picture.
float drawnWidth(const ObjectPicture& p) {
    return extents()[static_cast<size_t>(p.type)].width() * p.side;
}
float drawnHeight(const ObjectPicture& p) {
    return extents()[static_cast<size_t>(p.type)].height() * p.side;
}
float longer(const ObjectPicture& p) {
    return std::max(drawnWidth(p), drawnHeight(p));
}

}  // namespace

std::vector<ObjectPicture> levelObjectPictures(int caseNo, int levelNo) {
    const auto& pos = kObjectPositions[caseNo - 1][levelNo - 1];
    // In level 2 the objects are seen only as their copies in the lens, which stand at their own
    // offsets from the screen's centre: the drawing is moved inside the picture by as much as the
    // copy stands off, so what the lens shows lies on the object a tap finds.
    const auto shiftOf = [&](int i) -> P {
        if (levelNo != 2) return {0, 0};
        const engine::Vec2 copy = level_content::kLensOffsets[caseNo - 1][i];
        return {pos[i][0] - (512 + copy.x), pos[i][1] - (384 + copy.y)};
    };
    // The room for the drawn part: what the screen allows, less what the shift takes.
    const auto roomOf = [&](int i) {
        Room r = roomAt(static_cast<float>(pos[i][0]), static_cast<float>(pos[i][1]));
        const P shift = shiftOf(i);
        return Room{r.width - 2 * std::fabs(shift.x), r.height - 2 * std::fabs(shift.y)};
    };
    std::vector<int> types = levelObjectTypes(caseNo, levelNo);
    std::vector<ObjectPicture> out;
    for (int i = 0; i < level_content::kObjects; ++i) {
        const float k = iconScale(caseNo, levelNo, i);
        const float tray = k < 0.5f ? kSmallIcon : kTrayIcon;
        const Room room = roomOf(i);
        const auto sideFor = [&](int type) {
            const Extent& e = extents()[static_cast<size_t>(type)];
            return fittingSide(type, tray / (k * std::max(e.width(), e.height())), room);
        };
        ObjectPicture p = pictureFor(types[i], sideFor(types[i]), room, shiftOf(i));
        // Near an edge the object may not fit at the size its icon needs: then a thing of a
        // shape that fits (a tall one by a side edge) takes its place, if one is free.
        if (longer(p) * k < tray * 0.85f) {
            for (int t = 0; t < kTypes; ++t) {
                if (std::find(types.begin(), types.end(), t) != types.end()) continue;
                ObjectPicture q = pictureFor(t, sideFor(t), room, shiftOf(i));
                if (longer(q) * k > longer(p) * k + 0.5f) p = q;
            }
            types[i] = p.type;
        }
        out.push_back(p);
    }
    // Neighbours must not overlap: the larger of two overlapping pictures shrinks.
    for (int round = 0; round < 20; ++round) {
        bool changed = false;
        for (size_t i = 0; i < out.size(); ++i)
            for (size_t j = 0; j < out.size(); ++j) {
                if (i == j || longer(out[i]) < longer(out[j])) continue;
                const float dx = std::fabs(static_cast<float>(pos[i][0] - pos[j][0]));
                const float dy = std::fabs(static_cast<float>(pos[i][1] - pos[j][1]));
                const float wi = drawnWidth(out[i]), hi = drawnHeight(out[i]);
                const float wj = drawnWidth(out[j]), hj = drawnHeight(out[j]);
                if (dx >= (wi + wj) / 2 + kGap || dy >= (hi + hj) / 2 + kGap) continue;
                // Shrink i until it clears j along the easier axis.
                const float fx = 2 * (dx - wj / 2 - kGap) / wi;
                const float fy = 2 * (dy - hj / 2 - kGap) / hi;
                const float f = std::clamp(std::max(fx, fy), 0.0f, 0.98f);
                const Extent& e = extents()[static_cast<size_t>(out[i].type)];
                const float minSide = kSceneMin / std::max(e.width(), e.height());
                const float side = std::max(out[i].side * f, minSide);
                if (side < out[i].side - 0.01f) {
                    out[i] = pictureFor(out[i].type, side, roomOf(i), shiftOf(i));
                    changed = true;
                }
            }
        if (!changed) break;
    }
    return out;
}

Canvas drawObjectPicture(const ObjectPicture& p, int variant, int scale) {
    Canvas c(p.width, p.height, {0, 0, 0, 0}, scale);
    drawObject(c, p.type, p.drawX, p.drawY, p.side, variant);
    return c;
}

}  // namespace assetgen
