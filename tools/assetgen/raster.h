// Small raster helpers for the asset generator: an RGBA canvas, anti-aliased shapes built from
// signed distances, outlines, gradients, text through SDL_ttf and PNG/JPEG output.
//
// Canvas coordinates are pixels with the origin at the top-left corner, y down (picture space).
// A canvas may hold more pixels than its coordinates count (its drawing scale): a picture drawn
// at scale 2 is the same picture with twice the pixels across, every shape and text as sharp as
// that allows, for the pack's sharper copies.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct RGBA {
    float r = 0, g = 0, b = 0, a = 1;  // 0..1, not premultiplied
    RGBA() = default;
    constexpr RGBA(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
    RGBA withAlpha(float alpha) const { return {r, g, b, alpha}; }
    RGBA scaled(float k) const { return {r * k, g * k, b * k, a}; }
};

RGBA hex(uint32_t rgb, float alpha = 1);
RGBA mix(const RGBA& a, const RGBA& b, float t);

struct P {
    float x = 0, y = 0;
};

// Signed distance to a shape's edge: negative inside.
using Sdf = std::function<float(float x, float y)>;

struct Box {
    float x0, y0, x1, y1;
};

struct Shape {
    Sdf sdf;
    Box bounds;
};

Shape circle(float cx, float cy, float r);
Shape ellipse(float cx, float cy, float rx, float ry);
Shape roundRect(float x, float y, float w, float h, float radius);
Shape rect(float x, float y, float w, float h);
Shape capsule(float x0, float y0, float x1, float y1, float r);  // a thick line, round ends
Shape polygon(std::vector<P> points);
Shape ring(float cx, float cy, float r, float thickness);
Shape star(float cx, float cy, float outer, float inner, int points, float rotation = 0);
Shape unite(const Shape& a, const Shape& b);
Shape subtract(const Shape& a, const Shape& b);

class Canvas {
  public:
    Canvas() = default;
    // A picture w x h in drawing coordinates, of w * scale x h * scale pixels.
    Canvas(int w, int h, RGBA fill = {0, 0, 0, 0}, int scale = 1);

    // The size in drawing coordinates; the pixels are `scale()` times as many across.
    int width() const { return w_ / scale_; }
    int height() const { return h_ / scale_; }
    int scale() const { return scale_; }
    int pixelWidth() const { return w_; }
    int pixelHeight() const { return h_; }
    // The colour at a point of the drawing coordinates (the first of its pixels).
    RGBA get(int x, int y) const;
    // Sets, or blends into, every pixel of a point of the drawing coordinates.
    void set(int x, int y, const RGBA& c);
    // Source-over of `c` with extra coverage `k` (0..1).
    void blend(int x, int y, const RGBA& c, float k);

    void clear(const RGBA& c);
    // Fill with an outline of `outlineWidth` centred on the edge (no outline when width is 0).
    void fill(const Shape& s, const RGBA& color);
    void draw(const Shape& s, const RGBA& fillColor, const RGBA& outline, float outlineWidth);
    void stroke(const Shape& s, const RGBA& outline, float width);
    // Fill with a colour per pixel.
    void fillWith(const Shape& s, const std::function<RGBA(float x, float y)>& paint);
    void verticalGradient(const RGBA& top, const RGBA& bottom);
    void radialGradient(float cx, float cy, float r, const RGBA& inner, const RGBA& outer);
    // A soft light: `color` at the centre fading to nothing at radius r.
    void glow(float cx, float cy, float r, const RGBA& color);
    // Deterministic fine grain: every pixel's brightness moved by up to +-amount.
    void grain(float amount, uint32_t seed);
    // Draws another canvas with its top-left at (x, y), scaled by `scale` (box filter when
    // shrinking), with extra opacity.
    void paste(const Canvas& src, float x, float y, float scale = 1, float opacity = 1);

    // Text centred on (cx, cy). `font` is a TrueType file; size in pixels; an outline of the given
    // width is drawn behind the text when outlineWidth > 0.
    void text(const std::string& str, float cx, float cy, const std::string& font, int size,
              const RGBA& color, int outlineWidth = 0, const RGBA& outline = {0, 0, 0, 1});
    // Text from the left edge x, vertically centred on cy.
    void textLeft(const std::string& str, float x, float cy, const std::string& font, int size,
                  const RGBA& color);
    // The width of a text in pixels.
    static int textWidth(const std::string& str, const std::string& font, int size);

    // Writes the file; the format follows the extension (.png or .jpg). False with a message.
    bool save(const std::string& path, std::string* error) const;

  private:
    RGBA pixel(int x, int y) const;
    void setPixel(int x, int y, const RGBA& c);
    void blendPixel(int x, int y, const RGBA& c, float k);

    int w_ = 0, h_ = 0;  // in pixels
    int scale_ = 1;
    std::vector<uint8_t> px_;  // RGBA, 8 bits each
};

// Fonts used to letter the pictures (set once before any text is drawn).
struct Fonts {
    std::string sans, sansBold, serifBold, mono;
};
Fonts& fonts();
// Closes the fonts opened for lettering (before SDL_ttf is shut down).
void closeFonts();

// Deterministic random numbers (a small xorshift generator).
class Random {
  public:
    explicit Random(uint32_t seed) : s_(seed * 2654435761u + 0x9e3779b9u) {
        if (!s_) s_ = 1;
        for (int i = 0; i < 4; ++i)
            next();
    }
    uint32_t next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return s_;
    }
    float uniform() { return (next() >> 8) * (1.0f / 16777216.0f); }
    float range(float a, float b) { return a + (b - a) * uniform(); }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }

  private:
    uint32_t s_;
};

}  // namespace assetgen
