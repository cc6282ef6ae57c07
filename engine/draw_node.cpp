// Draw nodes: convex shapes in the node's own space.
#include "engine/draw_node.h"

#include <cmath>
#include <numbers>

namespace engine {

DrawNode::DrawNode(Engine& engine) : Node(engine) {}

std::unique_ptr<DrawNode> DrawNode::create(Engine& engine) {
    return std::make_unique<DrawNode>(engine);
}

void DrawNode::drawSolidCircle(Vec2 centre, float radius, float angle, unsigned segments,
                               Color4F color) {
    // Fewer than three corners enclose no area.
    if (segments < 3) segments = 3;
    Polygon p;
    p.points.reserve(segments);
    for (unsigned i = 0; i < segments; ++i) {
        // Corners are spread evenly from the starting angle: 4 segments from 0 fall at 0, 90, 180
        // and 270 degrees.
        float a = angle + 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) /
                              static_cast<float>(segments);
        p.points.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
    }
    p.fill = color;
    p.border = color;
    shapes_.push_back(std::move(p));
    drawnChanged();
}

void DrawNode::drawPolygon(const std::vector<Vec2>& points, Color4F fill, float borderWidth,
                           Color4F border) {
    shapes_.push_back({points, fill, borderWidth, border});
    drawnChanged();
}

void DrawNode::clear() {
    // Clearing an empty node changes nothing, so no redraw is reported.
    if (shapes_.empty()) return;
    shapes_.clear();
    drawnChanged();
}

namespace {
// Inside (edges included) a convex polygon of either winding.
bool insideConvex(const std::vector<Vec2>& pts, Vec2 p) {
    if (pts.size() < 3) return false;
    double area = 0;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        // Sums to twice the signed area. Without the zero check, points on one line would give
        // only zero cross products for a point on that line, which would pass as inside.
        area += double(a.x) * b.y - double(b.x) * a.y;
    }
    if (area == 0) return false;  // all points on one line: no inside
    bool pos = false, neg = false;
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        // The sign tells the side of the edge. In the square (0,0), (2,0), (2,2), (0,2), the point
        // (3,1) gives 2 for the first edge and -2 for the second, so it is outside. A zero sets
        // neither flag, which keeps edges inside.
        float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross > 0) pos = true;
        if (cross < 0) neg = true;
        if (pos && neg) return false;
    }
    return true;
}
}  // namespace

// Tests the outlines alone; border width does not widen the hit area.
bool DrawNode::containsLocalPoint(Vec2 p) const {
    for (const auto& s : shapes_)
        if (insideConvex(s.points, p)) return true;
    return false;
}

}  // namespace engine
