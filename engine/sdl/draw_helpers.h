// What every part of the SDL renderer shares: colour and pixel conversions, the choice of a
// texture's sampling, and one batch of vertices handed to SDL_RenderGeometry at a time.
#pragma once

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/geometry.h"

namespace engine::sdl {

// What the parts of the renderer draw on: the SDL renderer, the output's size in pixels and the
// number of the frame being drawn (the caches mark what each frame used), and the part of the
// output being drawn now (the whole, or one rectangle of what changed): what lies wholly
// outside it need not be handed to SDL.
struct Canvas {
    SDL_Renderer* renderer = nullptr;
    int width = 0, height = 0;
    unsigned long long frame = 0;
    SDL_Rect drawn{0, 0, 0, 0};

    // Whether a box in output pixels reaches the part being drawn.
    bool reaches(float x0, float y0, float x1, float y1) const {
        return x1 >= static_cast<float>(drawn.x) && y1 >= static_cast<float>(drawn.y) &&
               x0 <= static_cast<float>(drawn.x + drawn.w) &&
               y0 <= static_cast<float>(drawn.y + drawn.h);
    }
};

inline uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

inline uint8_t scaleAlpha(int a, int opacity) {
    return static_cast<uint8_t>((std::clamp(a, 0, 255) * std::clamp(opacity, 0, 255) + 127) / 255);
}

inline Color4B withOpacity(Color4F c, int opacity) {
    return {toByte(c.r), toByte(c.g), toByte(c.b), scaleAlpha(toByte(c.a), opacity)};
}

// A pixel coordinate as an int, whatever the float held (a huge scale, not a number).
inline int pixelInt(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e8f, 1e8f));
}

inline bool axisAligned(const Transform& t) {
    return t.b == 0 && t.c == 0;
}

// Changing a texture's sampling makes some renderers flush their batch: only when it differs.
inline void setScaleMode(SDL_Texture* t, SDL_ScaleMode mode) {
    SDL_ScaleMode now;
    if (SDL_GetTextureScaleMode(t, &now) == 0 && now == mode) return;
    SDL_SetTextureScaleMode(t, mode);
}

// Nearest sampling where a texture lands pixel for pixel, smooth where it is stretched.
inline void pickScaleMode(SDL_Texture* t, float drawnW, float drawnH, int texW, int texH) {
    bool oneToOne = std::fabs(drawnW - static_cast<float>(texW)) < 0.5f &&
                    std::fabs(drawnH - static_cast<float>(texH)) < 0.5f;
    setScaleMode(t, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
}

// Triangles gathered for one SDL_RenderGeometry call; kept from frame to frame so that drawing
// allocates nothing once the vectors have grown.
struct VertexBatch {
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;

    void clear() {
        vertices.clear();
        indices.clear();
    }
    bool empty() const { return vertices.empty(); }

    // Adds a convex polygon as triangles. Shapes of many points are fanned from their centre:
    // the software rasteriser walks each triangle's bounding box, and thin slivers across the
    // whole shape would make it walk the shape many times over.
    template <class VertexOf>
    void appendConvex(const std::vector<Vec2>& pts, VertexOf vertexOf) {
        const int n = static_cast<int>(pts.size());
        if (n < 3) return;
        int base = static_cast<int>(vertices.size());
        if (n <= 4) {
            for (Vec2 p : pts)
                vertices.push_back(vertexOf(p));
            for (int i = 1; i + 1 < n; ++i) {
                indices.push_back(base);
                indices.push_back(base + i);
                indices.push_back(base + i + 1);
            }
            return;
        }
        Vec2 centre;
        for (Vec2 p : pts)
            centre = centre + p;
        centre = centre * (1.0f / static_cast<float>(n));
        vertices.push_back(vertexOf(centre));
        for (Vec2 p : pts)
            vertices.push_back(vertexOf(p));
        for (int i = 0; i < n; ++i) {
            indices.push_back(base);
            indices.push_back(base + 1 + i);
            indices.push_back(base + 1 + (i + 1) % n);
        }
    }

    // A convex polygon (pixel space) in one colour.
    void appendFan(const std::vector<Vec2>& pts, Color4B c) {
        SDL_Color col{c.r, c.g, c.b, c.a};
        appendConvex(pts, [&](Vec2 p) { return SDL_Vertex{{p.x, p.y}, col, {0, 0}}; });
    }

    // Draws the whole batch with the texture (none: plain colours).
    void draw(SDL_Renderer* renderer, SDL_Texture* texture) const {
        SDL_RenderGeometry(renderer, texture, vertices.data(), static_cast<int>(vertices.size()),
                           indices.data(), static_cast<int>(indices.size()));
    }
};

}  // namespace engine::sdl
