/*
 * Draws a picture into a node's box by one of three ways. An upright box becomes a rectangle copy,
 * cut down to the visible texels when it hangs over the output's edge; a mirrored one is copied
 * whole with flip flags; a turned or sheared one becomes two triangles.
 */
#include "engine/sdl/textured_quad.h"

namespace engine::sdl {

namespace {

// Copies only the texels that land on the output: a stretched picture hanging over an edge
// would otherwise be stretched whole into a scratch surface by the software renderer.
void copyVisiblePart(const Canvas& canvas, SDL_Texture* tex, int texW, int texH,
                     const SDL_FRect& dst) {
    const float w = static_cast<float>(canvas.width), h = static_cast<float>(canvas.height);
    if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= w && dst.y + dst.h <= h) {
        SDL_RenderCopyF(canvas.renderer, tex, nullptr, &dst);
        return;
    }
    if (dst.w <= 0 || dst.h <= 0 || texW <= 0 || texH <= 0) return;
    // Texels per output pixel, used to carry the output's edges back into the texture.
    const float kx = static_cast<float>(texW) / dst.w, ky = static_cast<float>(texH) / dst.h;
    // Rounded outwards, so no gap opens at the edge. A 100 texel picture drawn 400 wide at x = -50
    // on a 200 wide output has kx = 0.25 and uses texels 12 to 63.
    int x0 = std::max(0, pixelInt(std::floor(-dst.x * kx)));
    int y0 = std::max(0, pixelInt(std::floor(-dst.y * ky)));
    int x1 = std::min(texW, pixelInt(std::ceil((w - dst.x) * kx)));
    int y1 = std::min(texH, pixelInt(std::ceil((h - dst.y) * ky)));
    if (x1 <= x0 || y1 <= y0) return;  // nothing of it shows
    SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
    // Placed from the rounded texels, not from the output's edge, so the scale stays exact: in
    // that example it starts at -2 and is 204 wide.
    SDL_FRect part{dst.x + static_cast<float>(x0) / kx, dst.y + static_cast<float>(y0) / ky,
                   static_cast<float>(x1 - x0) / kx, static_cast<float>(y1 - y0) / ky};
    SDL_RenderCopyF(canvas.renderer, tex, &src, &part);
}

}  // namespace

void drawPicture(const Canvas& canvas, const Picture& picture, const Transform& px, Size size,
                 Color3B tint, int opacity) {
    SDL_Texture* tex = picture.texture;
    if (!tex) return;
    if (size.width <= 0 || size.height <= 0) return;
    SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(tex, static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
    // Blending is skipped only when neither the picture nor the opacity lets anything show
    // through.
    SDL_SetTextureBlendMode(
        tex, picture.opaque && opacity >= 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    if (axisAligned(px)) {
        Vec2 a = px.apply({0, 0}), b = px.apply({size.width, size.height});
        SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                      std::fabs(b.y - a.y)};
        pickScaleMode(tex, dst.w, dst.h, picture.width, picture.height);
        // Node y grows upwards and pixel y downwards, so the far corner of an unmirrored box has
        // the smaller pixel y. A larger one means the box is upside down.
        int flip = (b.x < a.x ? SDL_FLIP_HORIZONTAL : 0) | (b.y > a.y ? SDL_FLIP_VERTICAL : 0);
        if (flip == 0)
            copyVisiblePart(canvas, tex, picture.width, picture.height, dst);
        else
            SDL_RenderCopyExF(canvas.renderer, tex, nullptr, &dst, 0, nullptr,
                              static_cast<SDL_RendererFlip>(flip));
        return;
    }
    setScaleMode(tex, SDL_ScaleModeLinear);
    SDL_Color c{255, 255, 255, 255};
    Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    // The node's bottom edge reads the texture's last row, hence v = 1 for the first two corners.
    const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i) {
        Vec2 q = px.apply(corners[i]);
        v[i] = {{q.x, q.y}, c, {uv[i][0], uv[i][1]}};
    }
    static const int quad[6] = {0, 1, 2, 0, 2, 3};
    SDL_RenderGeometry(canvas.renderer, tex, v, 4, quad, 6);
}

}  // namespace engine::sdl
