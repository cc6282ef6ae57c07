// Shapes for progress timers and clipping.
#include "engine/render/geometry2d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace engine::render {

namespace {

// Computes the visible part of a progress picture in the unit square, y up, and cuts convex
// polygons to a rectangle. radialFan() turns a fraction into an angle, places the square's corners
// with sweepAngle() and finds both ends of the sweep with exitPoint(). barRect() treats each axis
// alone, and clipConvexToRect() makes four cuts in a row, each working on the result of the one
// before.
constexpr float kTurn = 2.0f * std::numbers::pi_v<float>;

// Angle of `p` seen from `m`, clockwise from straight up, in [0, 2 pi).
float sweepAngle(Vec2 m, Vec2 p) {
    // The arguments are swapped from the usual y, x so that zero points up and angles grow
    // clockwise: a point to the right gives pi/2, one to the left gives -pi/2, raised to 3 pi/2.
    float a = std::atan2(p.x - m.x, p.y - m.y);
    return a < 0 ? a + kTurn : a;
}

// Where the ray from `m` (inside the unit square) at a sweep angle leaves the square.
Vec2 exitPoint(Vec2 m, float angle) {
    Vec2 d{std::sin(angle), std::cos(angle)};
    // The nearest edge wins, so t starts at infinity and only shrinks. Directions almost parallel
    // to an edge skip it, which avoids dividing by nearly zero. From the centre at angle 0, t is
    // 0.5 and the exit is (0.5, 1).
    float t = std::numeric_limits<float>::infinity();
    if (d.x > 1e-7f) t = std::min(t, (1 - m.x) / d.x);
    if (d.x < -1e-7f) t = std::min(t, -m.x / d.x);
    if (d.y > 1e-7f) t = std::min(t, (1 - m.y) / d.y);
    if (d.y < -1e-7f) t = std::min(t, -m.y / d.y);
    if (!std::isfinite(t)) t = 0;
    Vec2 p{m.x + d.x * t, m.y + d.y * t};
    return {std::clamp(p.x, 0.0f, 1.0f), std::clamp(p.y, 0.0f, 1.0f)};
}

}  // namespace

void radialFan(Vec2 midpoint, float fraction, std::vector<Vec2>& out) {
    out.clear();
    // Written as a negation so that NaN also leaves the fan empty.
    if (!(fraction > 0)) return;
    fraction = std::min(fraction, 1.0f);
    Vec2 m{std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
    float sweep = fraction * kTurn;

    struct Corner {
        float angle;
        Vec2 p;
    };
    std::array<Corner, 4> corners{{{0, {0, 0}}, {0, {1, 0}}, {0, {0, 1}}, {0, {1, 1}}}};
    for (auto& c : corners)
        c.angle = sweepAngle(m, c.p);
    std::sort(corners.begin(), corners.end(),
              [](const Corner& a, const Corner& b) { return a.angle < b.angle; });

    out.push_back(m);
    out.push_back(exitPoint(m, 0));
    // A corner straight above the midpoint has angle 0 and is already the first exit point. A
    // quarter turn from the centre gives the centre, (0.5, 1), (1, 1) and (1, 0.5).
    for (const auto& c : corners)
        if (c.angle > 0 && c.angle < sweep && c.p.distance(m) > 1e-6f) out.push_back(c.p);
    out.push_back(exitPoint(m, sweep));
}

Rect barRect(Vec2 midpoint, Vec2 rate, float fraction) {
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    float lo[2], hi[2];
    const float mid[2] = {std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f)};
    const float r[2] = {std::clamp(rate.x, 0.0f, 1.0f), std::clamp(rate.y, 0.0f, 1.0f)};
    for (int i = 0; i < 2; ++i) {
        // Half the shown extent: the whole square where the rate is 0, the fraction where it is 1.
        float half = 0.5f * ((1 - r[i]) + fraction * r[i]);
        lo[i] = mid[i] - half;
        hi[i] = mid[i] + half;
        // An extent past one side is shifted, not cut, so its length is kept. Midpoint 0, rate 1
        // and fraction 0.4 give -0.2 to 0.2, which becomes 0 to 0.4: a bar growing from the edge.
        if (lo[i] < 0) {
            hi[i] -= lo[i];
            lo[i] = 0;
        }
        if (hi[i] > 1) {
            lo[i] -= hi[i] - 1;
            hi[i] = 1;
        }
        lo[i] = std::max(lo[i], 0.0f);
    }
    return {lo[0], lo[1], hi[0] - lo[0], hi[1] - lo[1]};
}

void clipConvexToRect(const std::vector<Vec2>& polygon, const Rect& rect, std::vector<Vec2>& out) {
    // One pass per edge of the rectangle (Sutherland-Hodgman); a convex polygon stays convex.
    thread_local std::vector<Vec2> scratch;
    out = polygon;
    auto pass = [&](auto inside, auto cross) {
        if (out.size() < 3) return;
        scratch.clear();
        for (size_t i = 0; i < out.size(); ++i) {
            Vec2 a = out[i], b = out[(i + 1) % out.size()];
            bool ina = inside(a), inb = inside(b);
            // An edge adds its start if that is inside, and the crossing point if its ends lie on
            // different sides.
            if (ina) scratch.push_back(a);
            if (ina != inb) scratch.push_back(cross(a, b));
        }
        out.swap(scratch);
    };
    auto atX = [](Vec2 a, Vec2 b, float x) {
        // Called only when one end is inside and the other is not, so the two x values differ and
        // the division is defined.
        float t = (x - a.x) / (b.x - a.x);
        return Vec2{x, a.y + (b.y - a.y) * t};
    };
    auto atY = [](Vec2 a, Vec2 b, float y) {
        float t = (y - a.y) / (b.y - a.y);
        return Vec2{a.x + (b.x - a.x) * t, y};
    };
    const float x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
    pass([&](Vec2 p) { return p.x >= x0; }, [&](Vec2 a, Vec2 b) { return atX(a, b, x0); });
    pass([&](Vec2 p) { return p.x <= x1; }, [&](Vec2 a, Vec2 b) { return atX(a, b, x1); });
    pass([&](Vec2 p) { return p.y >= y0; }, [&](Vec2 a, Vec2 b) { return atY(a, b, y0); });
    pass([&](Vec2 p) { return p.y <= y1; }, [&](Vec2 a, Vec2 b) { return atY(a, b, y1); });
    // A polygon that merely touches the rectangle can leave one or two points; callers get either
    // nothing or at least three.
    if (out.size() < 3) out.clear();
}

}  // namespace engine::render
