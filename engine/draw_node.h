// Solid shapes drawn in the node's own space.
#pragma once

#include <vector>

#include "engine/node.h"

namespace engine {

class DrawNode : public Node {
  public:
    struct Polygon {
        std::vector<Vec2> points;  // convex, in order
        Color4F fill;
        float borderWidth = 0;
        Color4F border;
    };

    explicit DrawNode(Engine& engine);
    static std::unique_ptr<DrawNode> create(Engine& engine);

    NodeType type() const override { return NodeType::DrawNode; }
    std::string kind() const override { return "DrawNode"; }

    // A filled circle approximated by `segments` points, starting at `angle` (radians).
    void drawSolidCircle(Vec2 centre, float radius, float angle, unsigned segments, Color4F color);
    void drawPolygon(const std::vector<Vec2>& points, Color4F fill, float borderWidth,
                     Color4F border);
    void drawSolidPolygon(const std::vector<Vec2>& points, Color4F fill) {
        drawPolygon(points, fill, 0, fill);
    }
    void clear();
    const std::vector<Polygon>& shapes() const { return shapes_; }
    float lineWidth() const { return lineWidth_; }
    void setLineWidth(float w) { lineWidth_ = w; }
    // True when the point (in this node's space) lies inside one of the shapes.
    bool containsLocalPoint(Vec2 p) const;

  private:
    std::vector<Polygon> shapes_;
    float lineWidth_ = 1;
};

}  // namespace engine
