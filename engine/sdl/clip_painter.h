// Clipping nodes: the children drawn only inside the stencil's shapes (or only outside them,
// inverted). Upright pictures are drawn straight through the stencil's triangles; anything else
// is drawn into a target texture of the output's size, which is then drawn through the stencil.
// Clipping nodes may nest; each level keeps its own target.
#pragma once

#include <deque>
#include <functional>
#include <vector>

#include "engine/geometry.h"
#include "engine/sdl/draw_helpers.h"
#include "engine/sdl/picture_cache.h"

namespace engine {
class ClippingNode;
class Node;
}  // namespace engine

namespace engine::sdl {

class ClipPainter {
  public:
    // Draws a node's children (the renderer's own walk of the tree).
    using DrawChildren = std::function<void(const Node& node, const Transform& px)>;

    ClipPainter(const Canvas& canvas, VertexBatch& batch, PictureCache& pictures,
                DrawChildren drawChildren)
        : canvas_(canvas),
          batch_(batch),
          pictures_(pictures),
          drawChildren_(std::move(drawChildren)) {}
    ~ClipPainter();
    ClipPainter(const ClipPainter&) = delete;
    ClipPainter& operator=(const ClipPainter&) = delete;

    // A frame starts on the output itself (or on `base`), drawn only inside `frameClip` when
    // there is one (a frame that draws again only what changed).
    void beginFrame(const SDL_Rect* frameClip = nullptr, SDL_Texture* base = nullptr) {
        depth_ = 0;
        base_ = base;
        clips_.clear();
        if (frameClip) clips_.push_back(*frameClip);
    }
    // The output changed size: the targets are made again at the new size.
    void outputResized();
    // Draws the clipping node whose node-to-pixels transform is `px`, with its children.
    void draw(const ClippingNode& clip, const Transform& px);

  private:
    // Polygons in pixels, kept from frame to frame so that drawing allocates nothing.
    struct Polygons {
        std::vector<std::vector<Vec2>> list;
        size_t used = 0;
        std::vector<Vec2>& add() {
            if (used == list.size()) list.emplace_back();
            auto& p = list[used++];
            p.clear();
            return p;
        }
        bool empty() const { return used == 0; }
    };

    void collectStencil(const Node& node, const Transform& px, Polygons& out);
    SDL_Texture* target(size_t depth);
    SDL_Texture* backdrop(size_t depth);
    void restoreTarget();
    void appendMapped(const std::vector<Vec2>& poly, const Rect& bounds, float x0, float y0,
                      float x1, float y1, SDL_Color colour);
    bool drawPicturesThroughStencil(const ClippingNode& clip, const Transform& px,
                                    const Polygons& shapes, const SDL_Rect& region);
    void drawClipped(const ClippingNode& clip, const Transform& px, Polygons& shapes);

    const Canvas& canvas_;
    VertexBatch& batch_;
    PictureCache& pictures_;
    DrawChildren drawChildren_;
    std::vector<SDL_Texture*> targets_, backdrops_;
    std::vector<uint32_t> backdropPixels_;
    bool premultiplied_ = false;
    std::vector<SDL_Rect> clips_;
    size_t depth_ = 0;
    SDL_Texture* base_ = nullptr;    // what the frame is drawn into (none: the output)
    std::deque<Polygons> stencils_;  // one per nesting level; a deque keeps references valid
    size_t level_ = 0;
    std::vector<Vec2> clipped_;
};

}  // namespace engine::sdl
