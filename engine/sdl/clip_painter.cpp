#include "engine/sdl/clip_painter.h"

#include <string>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/log.h"
#include "engine/render/geometry2d.h"
#include "engine/sprite.h"

namespace engine::sdl {

// The textures are owned here and belong to the renderer, so this must run before the renderer is
// destroyed.
ClipPainter::~ClipPainter() {
    for (SDL_Texture* t : targets_)
        if (t) SDL_DestroyTexture(t);
    for (SDL_Texture* t : backdrops_)
        if (t) SDL_DestroyTexture(t);
}

// Keeps the length of both vectors and only empties their slots; target() and backdrop() fill an
// empty slot when its level is next drawn. It must not run in the middle of a clipping node,
// because restoreTarget() would find null where the outer level's texture was.
void ClipPainter::outputResized() {
    for (auto* list : {&targets_, &backdrops_})
        for (SDL_Texture*& t : *list) {
            if (t) SDL_DestroyTexture(t);
            t = nullptr;
        }
}

// The stencil's shapes, in pixels: its draw nodes' polygons and the boxes of its pictures.
void ClipPainter::collectStencil(const Node& node, const Transform& px, Polygons& out) {
    // A hidden node takes its whole subtree out of the stencil.
    if (!node.isVisible()) return;
    if (node.type() == NodeType::DrawNode) {
        for (const auto& shape : static_cast<const DrawNode&>(node).shapes()) {
            // Fewer than three points enclose nothing. They are skipped before add(), so that
            // `used` counts real polygons: the empty test and the one-shape test in drawClipped()
            // rely on it.
            if (shape.points.size() < 3) continue;
            auto& poly = out.add();
            for (Vec2 p : shape.points)
                poly.push_back(px.apply(p));
        }
    } else if (node.type() == NodeType::Sprite || node.type() == NodeType::ColorLayer ||
               node.type() == NodeType::MenuButton || node.type() == NodeType::ProgressTimer) {
        Size s = node.contentSize();
        if (s.width > 0 && s.height > 0) {
            auto& poly = out.add();
            // The corners go round the box in order, which keeps the quad convex however it is
            // rotated, as the convex clipping and the triangles need. The whole box counts,
            // transparent parts of the picture included.
            poly.push_back(px.apply({0, 0}));
            poly.push_back(px.apply({s.width, 0}));
            poly.push_back(px.apply({s.width, s.height}));
            poly.push_back(px.apply({0, s.height}));
        }
    }
    // Children are visited whatever this node's type, so a node that only groups others still
    // works as a stencil.
    for (const Node* c : node.children())
        collectStencil(*c, px * c->nodeToParentTransform(), out);
}

// Returns the texture for a depth, made at the canvas size so that a pixel position means the same
// on each level, or null when it cannot be made. Making one also settles premultiplied_, so that
// flag is read only after this call.
SDL_Texture* ClipPainter::target(size_t depth) {
    if (targets_.size() <= depth) targets_.resize(depth + 1, nullptr);
    if (!targets_[depth]) {
        targets_[depth] =
            SDL_CreateTexture(canvas_.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                              canvas_.width, canvas_.height);
        if (!targets_[depth]) {
            static bool told = false;
            if (!told)
                logWarning(std::string("clipping not drawn (no target texture): ") +
                           SDL_GetError());
            told = true;
            return nullptr;
        }
        // What the children drew is premultiplied by their alpha. Where the renderer blends that
        // (OpenGL, GLES) the target starts clear; where it cannot (the software renderer) the
        // target starts as a copy of what lies under it and replaces it.
        SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
            SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
        // SDL refuses a blend mode the renderer does not support; that answer decides whether
        // drawClipped() needs a backdrop.
        premultiplied_ = SDL_SetTextureBlendMode(targets_[depth], premultiplied) == 0;
        if (!premultiplied_) SDL_SetTextureBlendMode(targets_[depth], SDL_BLENDMODE_NONE);
        setScaleMode(targets_[depth], SDL_ScaleModeNearest);
    }
    return targets_[depth];
}

// A copy of what is drawn under a clipping node, for renderers without premultiplied blending.
SDL_Texture* ClipPainter::backdrop(size_t depth) {
    if (backdrops_.size() <= depth) backdrops_.resize(depth + 1, nullptr);
    if (!backdrops_[depth]) {
        // Streaming access, because the pixels are uploaded with SDL_UpdateTexture and nothing is
        // rendered into this texture.
        backdrops_[depth] =
            SDL_CreateTexture(canvas_.renderer, SDL_PIXELFORMAT_ARGB8888,
                              SDL_TEXTUREACCESS_STREAMING, canvas_.width, canvas_.height);
        if (!backdrops_[depth]) return nullptr;
        SDL_SetTextureBlendMode(backdrops_[depth], SDL_BLENDMODE_NONE);
        setScaleMode(backdrops_[depth], SDL_ScaleModeNearest);
    }
    return backdrops_[depth];
}

// Back to the target one level up, with its clip rectangle (on the output, the frame's own).
void ClipPainter::restoreTarget() {
    SDL_SetRenderTarget(canvas_.renderer, depth_ == 0 ? base_ : targets_[depth_ - 1]);
    if (clips_.empty())
        SDL_RenderSetClipRect(canvas_.renderer, nullptr);
    else
        SDL_RenderSetClipRect(canvas_.renderer, &clips_.back());
}

// Adds the polygon cut to `bounds` as a fan whose texture coordinates map the pixel rectangle
// (x0, y0)-(x1, y1) onto the whole texture.
void ClipPainter::appendMapped(const std::vector<Vec2>& poly, const Rect& bounds, float x0,
                               float y0, float x1, float y1, SDL_Color colour) {
    // clipped_ is scratch space overwritten by each call; it may come back empty, and then nothing
    // is added to the batch.
    render::clipConvexToRect(poly, bounds, clipped_);
    batch_.appendConvex(clipped_, [&](Vec2 p) {
        // With x0 = 0 and x1 = 800, a point at x = 200 gets 0.25. The ends may be given in reverse
        // for a mirrored picture: from 100 to 50, x = 90 gives -10 / -50 = 0.2. They must differ,
        // or this divides by zero.
        return SDL_Vertex{{p.x, p.y},
                          colour,
                          {std::clamp((p.x - x0) / (x1 - x0), 0.0f, 1.0f),
                           std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)}};
    });
}

// When the clipped children are plain upright pictures, each is drawn straight through the
// stencil's triangles, with no target texture in between. False when that cannot be done.
bool ClipPainter::drawPicturesThroughStencil(const ClippingNode& clip, const Transform& px,
                                             const Polygons& shapes, const SDL_Rect& region) {
    for (const Node* c : clip.children()) {
        if (!c->isVisible()) continue;
        if (c->type() != NodeType::Sprite || !c->children().empty()) return false;
        if (!axisAligned(px * c->nodeToParentTransform())) return false;
    }
    for (const Node* c : clip.children()) {
        if (!c->isVisible()) continue;
        auto& sprite = static_cast<const Sprite&>(*c);
        Size size = sprite.contentSize();
        if (sprite.picture().empty() || sprite.opacity() == 0 || size.width <= 0 ||
            size.height <= 0)
            continue;
        Transform t = px * c->nodeToParentTransform();
        Picture& p = pictures_.forBox(sprite.picture(), t, size, canvas_.frame);
        if (!p.texture) continue;
        Vec2 a = t.apply({0, 0}), b = t.apply({size.width, size.height});
        Rect box(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                 std::fabs(b.y - a.y));
        float bx0 = std::max(box.minX(), static_cast<float>(region.x));
        float by0 = std::max(box.minY(), static_cast<float>(region.y));
        float bx1 = std::min(box.maxX(), static_cast<float>(region.x + region.w));
        float by1 = std::min(box.maxY(), static_cast<float>(region.y + region.h));
        if (bx1 <= bx0 || by1 <= by0) continue;
        Rect bounds(bx0, by0, bx1 - bx0, by1 - by0);
        Color3B tint = sprite.color();
        SDL_Color colour{tint.r, tint.g, tint.b, static_cast<uint8_t>(sprite.opacity())};
        batch_.clear();
        // Texture x runs from content x 0 to w; texture y from the top (content y = h) down.
        for (size_t i = 0; i < shapes.used; ++i)
            appendMapped(shapes.list[i], bounds, a.x, b.y, b.x, a.y, colour);
        if (batch_.empty()) continue;
        SDL_SetTextureColorMod(p.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(p.texture, 255);
        SDL_SetTextureBlendMode(p.texture, p.opaque && sprite.opacity() >= 255
                                               ? SDL_BLENDMODE_NONE
                                               : SDL_BLENDMODE_BLEND);
        pickScaleMode(p.texture, box.size.width, box.size.height, p.width, p.height);
        batch_.draw(canvas_.renderer, p.texture);
    }
    return true;
}

// level_ counts nested calls, while depth_ counts only targets in use. Raising level_ before the
// children are drawn gives a nested clipping node its own list, so the outer shapes are still
// there when the outer node needs them.
void ClipPainter::draw(const ClippingNode& clip, const Transform& px) {
    if (stencils_.size() <= level_) stencils_.resize(level_ + 1);
    Polygons& shapes = stencils_[level_];
    shapes.used = 0;
    ++level_;
    drawClipped(clip, px, shapes);
    --level_;
}

void ClipPainter::drawClipped(const ClippingNode& clip, const Transform& px, Polygons& shapes) {
    SDL_Renderer* renderer = canvas_.renderer;
    const Node* stencil = clip.stencil();
    if (stencil) collectStencil(*stencil, px * stencil->nodeToParentTransform(), shapes);
    if (shapes.empty()) {
        // Nothing is stencilled: all shows when inverted, nothing otherwise.
        if (clip.isInverted()) drawChildren_(clip, px);
        return;
    }

    // The region the children can show in: the stencil's box, or everything when inverted.
    SDL_Rect region{0, 0, canvas_.width, canvas_.height};
    if (!clip.isInverted()) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (size_t i = 0; i < shapes.used; ++i)
            for (Vec2 p : shapes.list[i]) {
                x0 = std::min(x0, p.x);
                y0 = std::min(y0, p.y);
                x1 = std::max(x1, p.x);
                y1 = std::max(y1, p.y);
            }
        // Rounded outwards so that partly covered pixels stay in: a stencil from x = 10.3 to 20.2
        // gives 10 to 21, a width of 11.
        int ix0 = std::max(0, pixelInt(std::floor(x0)));
        int iy0 = std::max(0, pixelInt(std::floor(y0)));
        int ix1 = std::min(canvas_.width, pixelInt(std::ceil(x1)));
        int iy1 = std::min(canvas_.height, pixelInt(std::ceil(y1)));
        if (ix1 <= ix0 || iy1 <= iy0) return;
        region = {ix0, iy0, ix1 - ix0, iy1 - iy0};
    }
    // A nested node can show only within the enclosing region; without overlap there is nothing to
    // draw.
    if (!clips_.empty()) {
        SDL_Rect both;
        if (!SDL_IntersectRect(&region, &clips_.back(), &both)) return;
        region = both;
    }
    // Overlapping stencil shapes would draw a picture twice through the fast path.
    if (!clip.isInverted() && shapes.used == 1 &&
        drawPicturesThroughStencil(clip, px, shapes, region))
        return;

    SDL_Texture* t = target(depth_);
    if (!t) return;
    SDL_Texture* under = nullptr;
    if (!premultiplied_) {
        under = backdrop(depth_);
        const int pitch = region.w * 4;
        // Holds just the region, four bytes a pixel: 100 pixels wide makes a pitch of 400. The
        // read has to come before the target is switched, while the current target is still the
        // one lying underneath.
        backdropPixels_.resize(static_cast<size_t>(region.w) * static_cast<size_t>(region.h));
        if (!under ||
            SDL_RenderReadPixels(renderer, &region, SDL_PIXELFORMAT_ARGB8888,
                                 backdropPixels_.data(), pitch) != 0 ||
            SDL_UpdateTexture(under, &region, backdropPixels_.data(), pitch) != 0) {
            static bool told = false;
            if (!told)
                logWarning(std::string("clipping not drawn (cannot copy the backdrop): ") +
                           SDL_GetError());
            told = true;
            return;
        }
    }
    SDL_SetRenderTarget(renderer, t);
    ++depth_;
    clips_.push_back(region);
    SDL_RenderSetClipRect(renderer, &region);
    if (under) {
        SDL_RenderCopy(renderer, under, &region, &region);
    } else {
        // Without blending, the zero colour replaces the pixels left from earlier use; blended, an
        // alpha of 0 would change nothing.
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 0);
        SDL_RenderFillRect(renderer, &region);
    }
    // A nested clipping node can re-enter draw() here and reuse batch_, clipped_ and
    // backdropPixels_, so nothing needed afterwards may be kept in them.
    drawChildren_(clip, px);

    Rect bounds(static_cast<float>(region.x), static_cast<float>(region.y),
                static_cast<float>(region.w), static_cast<float>(region.h));
    const float w = static_cast<float>(canvas_.width), h = static_cast<float>(canvas_.height);
    if (clip.isInverted()) {
        // The stencil shows what was under it: the backdrop put back, or a clear hole.
        batch_.clear();
        if (under) {
            for (size_t i = 0; i < shapes.used; ++i)
                appendMapped(shapes.list[i], bounds, 0, 0, w, h, {255, 255, 255, 255});
            batch_.draw(renderer, under);
        } else {
            // Unblended zero vertices wipe the stencil's area to transparent, so what lies below
            // shows there once the texture is copied. The polygons are not cut first; the clip
            // rectangle still set on the target bounds them.
            for (size_t i = 0; i < shapes.used; ++i)
                batch_.appendFan(shapes.list[i], {0, 0, 0, 0});
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            batch_.draw(renderer, nullptr);
        }
    }
    // Both are stepped back before restoreTarget(), which reads them to find the outer target and
    // its clip.
    clips_.pop_back();
    --depth_;
    restoreTarget();

    if (clip.isInverted()) {
        // The stencil is already taken out of the texture, so the region is copied as a plain
        // rectangle.
        SDL_Rect src = region;
        SDL_RenderCopy(renderer, t, &src, &src);
        return;
    }
    // Draw what the children drew through the stencil's triangles.
    batch_.clear();
    // Mapping the whole canvas onto the whole texture puts each pixel back at the position where
    // the children drew it.
    for (size_t i = 0; i < shapes.used; ++i)
        appendMapped(shapes.list[i], bounds, 0, 0, w, h, {255, 255, 255, 255});
    if (batch_.empty()) return;
    batch_.draw(renderer, t);
}

}  // namespace engine::sdl
