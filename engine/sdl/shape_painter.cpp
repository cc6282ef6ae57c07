#include "engine/sdl/shape_painter.h"

#include "engine/draw_node.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/render/geometry2d.h"
#include "engine/sprite.h"

namespace engine::sdl {

namespace {

// One system's particles cover at most this many pictures' worth of pixels a frame.
constexpr double kParticleCoverage = 8;

}  // namespace

// SDL ties a texture to the renderer that made it, so the painter has to be destroyed before that
// renderer.
ShapePainter::~ShapePainter() {
    if (dot_) SDL_DestroyTexture(dot_);
}

void ShapePainter::fillRect(const Transform& px, Size size, Color4B c) {
    if (c.a == 0 || size.width <= 0 || size.height <= 0) return;
    SDL_Renderer* renderer = canvas_.renderer;
    // An opaque colour replaces what is below it, so blending is switched off. The mode also holds
    // for the untextured triangles further down.
    SDL_SetRenderDrawBlendMode(renderer, c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    Vec2 a = px.apply({0, 0}), b = px.apply({size.width, size.height});
    if (axisAligned(px)) {
        // SDL wants the top-left corner and a positive size, but the transform may flip an axis.
        // With a = (10, 90) and b = (60, 40) the rectangle is x 10, y 40, 50 by 50.
        SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                    std::fabs(b.y - a.y)};
        SDL_RenderFillRectF(renderer, &r);
        return;
    }
    // A turned rectangle goes out as a fan, so its corners must be listed in order around the
    // edge.
    points_ = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
    for (auto& q : points_)
        q = px.apply(q);
    batch_.clear();
    batch_.appendFan(points_, c);
    batch_.draw(renderer, nullptr);
}

void ShapePainter::drawShapes(const DrawNode& node, const Transform& px) {
    if (node.shapes().empty() || node.opacity() == 0) return;
    // All shapes of the node share one batch. Triangles are drawn in the order they are added, so
    // a border lies over its own fill and a later shape over an earlier one.
    batch_.clear();
    for (const auto& shape : node.shapes()) {
        points_.clear();
        for (Vec2 p : shape.points)
            points_.push_back(px.apply(p));
        batch_.appendFan(points_, withOpacity(shape.fill, node.opacity()));
        if (shape.borderWidth > 0 && shape.points.size() >= 2)
            appendBorder(shape.points, shape.borderWidth, px,
                         withOpacity(shape.border, node.opacity()));
    }
    if (batch_.empty()) return;
    SDL_SetRenderDrawBlendMode(canvas_.renderer, SDL_BLENDMODE_BLEND);
    batch_.draw(canvas_.renderer, nullptr);
}

// A band of the given width (node units) centred on each edge.
void ShapePainter::appendBorder(const std::vector<Vec2>& pts, float width, const Transform& px,
                                Color4B c) {
    if (c.a == 0) return;
    band_.resize(4);
    for (size_t i = 0; i < pts.size(); ++i) {
        // The modulo closes the outline: with 4 points, edge 3 runs from point 3 back to point 0.
        Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
        Vec2 d = b - a;
        float len = d.length();
        // Repeated points give an edge without direction, and the division below would be by zero.
        if (len <= 0) continue;
        // The edge's normal, half the width long. For an edge from (0, 0) to (10, 0) and width 4
        // it is (0, 2), so the band runs from y = -2 to y = 2.
        Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
        // The offset is added before the transform, so the border scales and turns with the node.
        band_[0] = px.apply(a + n);
        band_[1] = px.apply(b + n);
        band_[2] = px.apply(b - n);
        band_[3] = px.apply(a - n);
        batch_.appendFan(band_, c);
    }
}

void ShapePainter::drawTimer(const ProgressTimer& timer, const Transform& px) {
    const Sprite& sprite = timer.sprite();
    if (sprite.picture().empty() || timer.opacity() == 0 || timer.percentage() <= 0) return;
    Picture& p = pictures_.get(sprite.picture(), canvas_.frame);
    if (!p.texture) return;
    Size size = timer.contentSize();
    // From here on the shape is in fractions of the timer's box, 0 to 1 on both axes, whichever
    // kind it is.
    float fraction = timer.percentage() / 100.0f;
    points_.clear();
    if (timer.timerKind() == ProgressTimer::Kind::Radial) {
        render::radialFan(timer.midpoint(), fraction, points_);
    } else {
        Rect r = render::barRect(timer.midpoint(), timer.barChangeRate(), fraction);
        if (r.size.width <= 0 || r.size.height <= 0) return;
        // Top-left first, so that the software renderer copies it as a rectangle.
        points_ = {
            {r.minX(), r.maxY()}, {r.maxX(), r.maxY()}, {r.maxX(), r.minY()}, {r.minX(), r.minY()}};
    }
    // A fan needs three points to make one triangle.
    if (points_.size() < 3) return;
    Color3B tint = sprite.color();
    SDL_Color c{tint.r, tint.g, tint.b, static_cast<uint8_t>(timer.opacity())};
    batch_.clear();
    // One point gives both the position and the texture coordinate, so the picture is cut off
    // rather than squeezed. Node y grows upwards and texture rows run down, hence 1 - y: in a box
    // of 200 by 80, (0.5, 0.25) lies at (100, 20) and reads the texture at (0.5, 0.75).
    for (Vec2 n : points_) {
        Vec2 q = px.apply({n.x * size.width, n.y * size.height});
        batch_.vertices.push_back({{q.x, q.y}, c, {n.x, 1 - n.y}});
    }
    // Triangles around point 0: five points give (0, 1, 2), (0, 2, 3) and (0, 3, 4).
    for (int i = 1; i + 1 < static_cast<int>(points_.size()); ++i) {
        batch_.indices.push_back(0);
        batch_.indices.push_back(i);
        batch_.indices.push_back(i + 1);
    }
    // These settings stay on a texture after a draw, so they are set afresh here. The tint and
    // opacity travel in the vertices.
    SDL_SetTextureColorMod(p.texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(p.texture, 255);
    SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
    setScaleMode(p.texture, SDL_ScaleModeLinear);
    batch_.draw(canvas_.renderer, p.texture);
}

// A soft round dot, white, for particles without a picture of their own.
SDL_Texture* ShapePainter::softDot() {
    // Made once and then kept. After a failure the pointer is still null, so the next call tries
    // again.
    if (dot_) return dot_;
    constexpr int side = 32;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) return nullptr;
    for (int y = 0; y < side; ++y) {
        // The pitch counts bytes and may include padding, so the row is found in bytes before the
        // cast to pixels.
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                static_cast<size_t>(y) * s->pitch);
        for (int x = 0; x < side; ++x) {
            // The pixel's centre on a scale from -1 to 1: column 0 gives -0.96875 and column 31
            // gives 0.96875, which keeps the dot symmetric.
            float dx = (x + 0.5f) / side * 2 - 1, dy = (y + 0.5f) / side * 2 - 1;
            float d = std::sqrt(dx * dx + dy * dy);
            // The corners lie farther than 1 from the centre, where 1 - d is negative.
            float a = std::clamp(1 - d, 0.0f, 1.0f);
            // The curve is flat at both ends, so neither the middle nor the rim shows an edge: 0.5
            // stays 0.5, while 0.25 falls to about 0.16.
            row[x] = SDL_MapRGBA(s->format, 255, 255, 255, toByte(a * a * (3 - 2 * a)));
        }
    }
    dot_ = SDL_CreateTextureFromSurface(canvas_.renderer, s);
    SDL_FreeSurface(s);
    return dot_;
}

void ShapePainter::drawParticles(const ParticleSystem& system, const Transform& px) {
    const auto& particles = system.particles();
    if (particles.empty() || system.opacity() == 0) return;
    const ParticleDefinition& def = system.definition();
    SDL_Texture* tex = nullptr;
    if (!def.texture.empty()) tex = pictures_.get(def.texture, canvas_.frame).texture;
    if (!tex) tex = softDot();
    if (!tex) return;

    const int width = canvas_.width, height = canvas_.height;
    std::vector<SDL_Vertex>& vertices = batch_.vertices;
    vertices.resize(particles.size() * 4);
    const int opacity = system.opacity();
    // However the system is scaled, a particle's quad is at most twice the picture across, and
    // one system fills a bounded number of pixels (the software renderer clears a scratch
    // picture of each quad's size and blends it): further particles are left out, as are
    // particles wholly off the picture.
    const float largest = static_cast<float>(std::max(width, height));
    double budget = kParticleCoverage * width * height;
    SDL_Vertex* v = vertices.data();
    for (const Particle& p : particles) {
        float h = p.size * 0.5f;
        // Corners relative to the centre, turned clockwise by the particle's rotation.
        Vec2 ex{h, 0}, ey{0, h};
        if (p.rotation != 0) {
            float r = -p.rotation * 3.14159265f / 180.0f;
            float cs = std::cos(r), sn = std::sin(r);
            ex = {h * cs, h * sn};
            ey = {-h * sn, h * cs};
        }
        Vec2 c = px.apply(p.position);
        // The linear part of the transform turns the offsets into pixels.
        Vec2 dx{px.a * ex.x + px.c * ex.y, px.b * ex.x + px.d * ex.y};
        Vec2 dy{px.a * ey.x + px.c * ey.y, px.b * ey.x + px.d * ey.y};
        float reach = std::abs(dx.x) + std::abs(dy.x) + std::abs(dx.y) + std::abs(dy.y);
        if (!std::isfinite(reach) || !std::isfinite(c.x) || !std::isfinite(c.y)) continue;
        if (reach > largest) {
            const float k = largest / reach;
            dx = dx * k;
            dy = dy * k;
            reach = largest;
        }
        if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > width || c.y - reach > height)
            continue;
        budget -= static_cast<double>(reach) * reach;
        if (budget < 0) break;
        // Counted in the budget either way, so that a frame drawn in parts leaves out the same.
        if (!canvas_.reaches(c.x - reach, c.y - reach, c.x + reach, c.y + reach)) continue;
        SDL_Color col{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                      scaleAlpha(toByte(p.color.a), opacity)};
        // From the picture's top-left corner round to its bottom-left, as the texture runs: the
        // software renderer then recognises each upright quad and copies it as a rectangle
        // instead of filling two triangles.
        v[0] = {{c.x - dx.x + dy.x, c.y - dx.y + dy.y}, col, {0, 0}};
        v[1] = {{c.x + dx.x + dy.x, c.y + dx.y + dy.y}, col, {1, 0}};
        v[2] = {{c.x + dx.x - dy.x, c.y + dx.y - dy.y}, col, {1, 1}};
        v[3] = {{c.x - dx.x - dy.x, c.y - dx.y - dy.y}, col, {0, 1}};
        v += 4;
    }
    const size_t quads = static_cast<size_t>(v - vertices.data()) / 4;
    if (quads == 0) return;
    if (quadIndices_.size() < quads * 6) {
        size_t from = quadIndices_.size() / 6;
        quadIndices_.resize(quads * 6);
        for (size_t q = from; q < quads; ++q) {
            int b = static_cast<int>(q * 4);
            int* i = &quadIndices_[q * 6];
            i[0] = b;
            i[1] = b + 1;
            i[2] = b + 2;
            i[3] = b;
            i[4] = b + 2;
            i[5] = b + 3;
        }
    }
    SDL_SetTextureColorMod(tex, 255, 255, 255);
    SDL_SetTextureAlphaMod(tex, 255);
    SDL_SetTextureBlendMode(tex, def.additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
    setScaleMode(tex, SDL_ScaleModeLinear);
    SDL_RenderGeometry(canvas_.renderer, tex, vertices.data(), static_cast<int>(quads * 4),
                       quadIndices_.data(), static_cast<int>(quads * 6));
}

}  // namespace engine::sdl
