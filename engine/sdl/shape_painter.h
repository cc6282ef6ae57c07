// Everything drawn as triangles: coloured rectangles, the polygons of draw nodes with their
// borders, progress timers (a bar or a radial sweep of their picture) and particle systems (one
// batch of quads per system).
#pragma once

#include <vector>

#include "engine/geometry.h"
#include "engine/sdl/draw_helpers.h"
#include "engine/sdl/picture_cache.h"

namespace engine {
class DrawNode;
class ParticleSystem;
class ProgressTimer;
}  // namespace engine

namespace engine::sdl {

class ShapePainter {
  public:
    ShapePainter(const Canvas& canvas, VertexBatch& batch, PictureCache& pictures)
        : canvas_(canvas), batch_(batch), pictures_(pictures) {}
    ~ShapePainter();
    ShapePainter(const ShapePainter&) = delete;
    ShapePainter& operator=(const ShapePainter&) = delete;

    // Each draws the node whose node-to-pixels transform is `px`.
    void fillRect(const Transform& px, Size size, Color4B c);
    void drawShapes(const DrawNode& node, const Transform& px);
    void drawTimer(const ProgressTimer& timer, const Transform& px);
    void drawParticles(const ParticleSystem& system, const Transform& px);

  private:
    void appendBorder(const std::vector<Vec2>& pts, float width, const Transform& px, Color4B c);
    SDL_Texture* softDot();

    const Canvas& canvas_;
    VertexBatch& batch_;
    PictureCache& pictures_;
    SDL_Texture* dot_ = nullptr;  // the particles' picture when their file names none
    std::vector<int> quadIndices_;
    std::vector<Vec2> points_, band_;
};

}  // namespace engine::sdl
