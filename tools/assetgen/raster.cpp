/*
 * Draws anti-aliased pictures in memory and writes them as PNG or JPEG. A shape is a signed
 * distance function, negative inside, paired with a bounding box; filling samples it at pixel
 * centres, turns distance into coverage and blends the paint into one RGBA byte buffer. Callers
 * work in drawing units, while the buffer holds that size multiplied by the canvas's scale, so
 * public methods convert before touching pixels. Text takes another route: SDL_ttf renders a
 * coverage mask, which then goes through the same blending. The font cache is the state shared
 * between canvases, and a mutex guards it.
 */
#include "tools/assetgen/raster.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>

namespace assetgen {

namespace {

float clamp01(float v) {
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}
// Rounds to nearest, so 0.5 becomes 128, and a byte read as b / 255 comes back as the same byte.
uint8_t toByte(float v) {
    return static_cast<uint8_t>(clamp01(v) * 255.0f + 0.5f);
}

// Projects the point onto the line and clamps t to the segment, so beyond an end the distance is
// to that end point. A zero-length segment keeps t at 0 and acts as a single point.
float segmentDistance(float px, float py, float ax, float ay, float bx, float by) {
    const float dx = bx - ax, dy = by - ay;
    const float len2 = dx * dx + dy * dy;
    float t = len2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / len2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float qx = ax + t * dx - px, qy = ay + t * dy - py;
    return std::sqrt(qx * qx + qy * qy);
}

// SDL_ttf keeps state shared between fonts: one text at a time.
std::mutex& ttfMutex() {
    static std::mutex m;
    return m;
}

// The cache owns the fonts, one entry per file and size. Touch it only while holding ttfMutex().
std::map<std::pair<std::string, int>, TTF_Font*>& fontCache() {
    static std::map<std::pair<std::string, int>, TTF_Font*> cache;
    return cache;
}

// The caller must already hold ttfMutex(); it isn't recursive, so locking here would deadlock. A
// failed open is cached as null too, so that file and size isn't tried again until closeFonts()
// empties the cache.
TTF_Font* openFont(const std::string& file, int size) {
    auto& cache = fontCache();
    auto key = std::make_pair(file, size);
    auto it = cache.find(key);
    if (it != cache.end()) return it->second;
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* f = TTF_OpenFont(file.c_str(), size);
    cache.emplace(key, f);
    return f;
}

}  // namespace

// Skips the null entries left by failed opens. Clearing the map matters as much as closing: a
// later lookup would otherwise return a dangling pointer instead of reopening the font.
void closeFonts() {
    std::lock_guard<std::mutex> lock(ttfMutex());
    for (auto& [key, font] : fontCache())
        if (font) TTF_CloseFont(font);
    fontCache().clear();
}

Fonts& fonts() {
    static Fonts f;
    return f;
}

// Takes red from bits 16 to 23, green from 8 to 15 and blue from 0 to 7; the top byte is ignored.
// 0xFF8000 gives 1, 0.502, 0.
RGBA hex(uint32_t rgb, float alpha) {
    return {((rgb >> 16) & 255) / 255.0f, ((rgb >> 8) & 255) / 255.0f, (rgb & 255) / 255.0f, alpha};
}

// Interpolates all four channels, alpha included. t isn't clamped, so callers keep it within 0 to
// 1.
RGBA mix(const RGBA& a, const RGBA& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

// The box must enclose the whole shape, since fillWith() looks at no pixels far outside it; this
// holds for every shape built here.
Shape circle(float cx, float cy, float r) {
    return {[=](float x, float y) { return std::hypot(x - cx, y - cy) - r; },
            {cx - r, cy - r, cx + r, cy + r}};
}

Shape ellipse(float cx, float cy, float rx, float ry) {
    // Scaled distance: exact enough for the anti-aliased edge of moderately round ellipses.
    const float k = std::min(rx, ry);
    // With rx 20 and ry 10, k is 10: a point 1 unit beyond the short axis gives exactly 1, but one
    // 2 units beyond the long axis also gives 1. Both radii must be non-zero.
    return {[=](float x, float y) {
                const float u = (x - cx) / rx, v = (y - cy) / ry;
                return (std::sqrt(u * u + v * v) - 1) * k;
            },
            {cx - rx, cy - ry, cx + rx, cy + ry}};
}

Shape roundRect(float x, float y, float w, float h, float radius) {
    const float cx = x + w / 2, cy = y + h / 2, hx = w / 2, hy = h / 2;
    // The radius can't exceed half of either side: a 10 by 4 box asked for radius 8 gets 2.
    const float r = std::min({radius, hx, hy});
    return {[=](float px, float py) {
                // Folds the point into one quadrant and measures from the corner arc's centre. In
                // a 20 by 20 box with radius 5, a point 9 right and 9 down of the centre has q =
                // (4, 4), so its distance is 5.66 - 5 = 0.66, just outside. The min term supplies
                // the negative depth when both parts of q are negative.
                const float qx = std::fabs(px - cx) - hx + r, qy = std::fabs(py - cy) - hy + r;
                const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x, y, x + w, y + h}};
}

Shape rect(float x, float y, float w, float h) {
    return roundRect(x, y, w, h, 0);
}

Shape capsule(float x0, float y0, float x1, float y1, float r) {
    return {
        [=](float x, float y) { return segmentDistance(x, y, x0, y0, x1, y1) - r; },
        {std::min(x0, x1) - r, std::min(y0, y1) - r, std::max(x0, x1) + r, std::max(y0, y1) + r}};
}

// The outline closes itself from the last point back to the first. The box starts inverted so that
// the first point sets all four sides.
Shape polygon(std::vector<P> pts) {
    Box b{1e9f, 1e9f, -1e9f, -1e9f};
    for (const auto& p : pts) {
        b.x0 = std::min(b.x0, p.x);
        b.y0 = std::min(b.y0, p.y);
        b.x1 = std::max(b.x1, p.x);
        b.y1 = std::max(b.y1, p.y);
    }
    return {[pts](float x, float y) {
                float d = 1e9f;
                bool inside = false;
                const size_t n = pts.size();
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const P& a = pts[i];
                    const P& c = pts[j];
                    d = std::min(d, segmentDistance(x, y, a.x, a.y, c.x, c.y));
                    // Even-odd test: each edge crossed by a ray towards larger x flips the state,
                    // so doubly covered areas become holes. Comparing both ends with the same
                    // strict > counts a shared vertex once and skips horizontal edges, which also
                    // keeps the division from hitting zero.
                    if ((a.y > y) != (c.y > y) && x < (c.x - a.x) * (y - a.y) / (c.y - a.y) + a.x)
                        inside = !inside;
                }
                return inside ? -d : d;
            },
            b};
}

// r is the middle of the band: r 10 with thickness 4 covers radii 8 to 12.
Shape ring(float cx, float cy, float r, float thickness) {
    const float h = thickness / 2;
    return {[=](float x, float y) { return std::fabs(std::hypot(x - cx, y - cy) - r) - h; },
            {cx - r - h, cy - r - h, cx + r + h, cy + r + h}};
}

// Alternates outer and inner vertices, π / points apart. With rotation 0 the first tip is at -90
// degrees, which is upwards because y grows downwards; five points give ten vertices 36 degrees
// apart.
Shape star(float cx, float cy, float outer, float inner, int points, float rotation) {
    std::vector<P> pts;
    for (int i = 0; i < points * 2; ++i) {
        const float a =
            rotation + static_cast<float>(M_PI) * i / points - static_cast<float>(M_PI) / 2;
        const float r = (i % 2) ? inner : outer;
        pts.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return polygon(pts);
}

// The smaller distance wins, so a point inside either shape is inside the result. The functions
// are copied, so the result may outlive a and b.
Shape unite(const Shape& a, const Shape& b) {
    auto sa = a.sdf, sb = b.sdf;
    return {[=](float x, float y) { return std::min(sa(x, y), sb(x, y)); },
            {std::min(a.bounds.x0, b.bounds.x0), std::min(a.bounds.y0, b.bounds.y0),
             std::max(a.bounds.x1, b.bounds.x1), std::max(a.bounds.y1, b.bounds.y1)}};
}

// Negating b's distance turns it inside out, and the maximum keeps what is in a but not in b.
// Cutting can't enlarge a, so its box still serves.
Shape subtract(const Shape& a, const Shape& b) {
    auto sa = a.sdf, sb = b.sdf;
    return {[=](float x, float y) { return std::max(sa(x, y), -sb(x, y)); }, a.bounds};
}

// w_ and h_ are in pixels, not drawing units: 100 by 50 at scale 2 makes 200 by 100 pixels and
// 80000 bytes. A scale below 1 counts as 1, so later divisions by scale_ are never by zero.
Canvas::Canvas(int w, int h, RGBA fill, int scale)
    : w_(w * std::max(1, scale)),
      h_(h * std::max(1, scale)),
      scale_(std::max(1, scale)),
      px_(static_cast<size_t>(w_) * h_ * 4) {
    clear(fill);
}

// Takes pixel coordinates. Outside the canvas it reads as transparent, which paste() relies on
// when its filter reaches past the source's edge.
RGBA Canvas::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return {0, 0, 0, 0};
    const uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Canvas::setPixel(int x, int y, const RGBA& c) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    uint8_t* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] = toByte(c.r);
    p[1] = toByte(c.g);
    p[2] = toByte(c.b);
    p[3] = toByte(c.a);
}

// Source-over blending, with k scaling the colour's alpha as coverage or opacity. Colours are
// stored without premultiplied alpha, so the sums are divided by the resulting alpha. Opaque white
// at k 0.5 over black of alpha 0.5 gives alpha 0.5 + 0.5 * 0.5 = 0.75 and a grey of 0.5 / 0.75 =
// 0.67.
void Canvas::blendPixel(int x, int y, const RGBA& c, float k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    const float sa = clamp01(c.a * k);
    if (sa <= 0) return;
    if (sa >= 1) {
        setPixel(x, y, c);
        return;
    }
    RGBA d = pixel(x, y);
    const float oa = sa + d.a * (1 - sa);
    if (oa <= 0) return;
    d.r = (c.r * sa + d.r * d.a * (1 - sa)) / oa;
    d.g = (c.g * sa + d.g * d.a * (1 - sa)) / oa;
    d.b = (c.b * sa + d.b * d.a * (1 - sa)) / oa;
    d.a = oa;
    setPixel(x, y, d);
}

// Reads only the top-left pixel of the scale_ by scale_ block that set() fills, so at scales above
// 1 it is one sample, not an average.
RGBA Canvas::get(int x, int y) const {
    return pixel(x * scale_, y * scale_);
}

void Canvas::set(int x, int y, const RGBA& c) {
    for (int j = 0; j < scale_; ++j)
        for (int i = 0; i < scale_; ++i)
            setPixel(x * scale_ + i, y * scale_ + j, c);
}

void Canvas::blend(int x, int y, const RGBA& c, float k) {
    for (int j = 0; j < scale_; ++j)
        for (int i = 0; i < scale_; ++i)
            blendPixel(x * scale_ + i, y * scale_ + j, c, k);
}

// Overwrites everything, alpha included, without blending.
void Canvas::clear(const RGBA& c) {
    const uint8_t b[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
    for (size_t i = 0; i + 3 < px_.size(); i += 4)
        for (int k = 0; k < 4; ++k)
            px_[i + k] = b[k];
}

void Canvas::fillWith(const Shape& s, const std::function<RGBA(float, float)>& paint) {
    // Pixel by pixel; the shape and the paint are asked at the pixel's centre in drawing
    // coordinates, and the edge is one pixel wide whatever the scale.
    const float k = static_cast<float>(scale_), inv = 1.0f / k;
    // The margin of 2 drawing units leaves room for the soft edge outside the box. Clipping to the
    // canvas makes the range empty for a shape wholly off it, so the loops don't run.
    const int x0 = std::max(0, static_cast<int>(std::floor((s.bounds.x0 - 2) * k)));
    const int y0 = std::max(0, static_cast<int>(std::floor((s.bounds.y0 - 2) * k)));
    const int x1 = std::min(w_ - 1, static_cast<int>(std::ceil((s.bounds.x1 + 2) * k)));
    const int y1 = std::min(h_ - 1, static_cast<int>(std::ceil((s.bounds.y1 + 2) * k)));
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const float fx = (x + 0.5f) * inv, fy = (y + 0.5f) * inv;
            // Multiplying by k turns the distance into pixels. A centre right on the edge gets
            // 0.5, and half a pixel inside gets full cover; at scale 2 a distance of 0.125 gives
            // 0.5 - 0.25 = 0.25.
            const float cover = clamp01(0.5f - s.sdf(fx, fy) * k);
            if (cover > 0) blendPixel(x, y, paint(fx, fy), cover);
        }
}

void Canvas::fill(const Shape& s, const RGBA& color) {
    fillWith(s, [&](float, float) { return color; });
}

// The line is centred on the shape's edge, half its width inside and half outside, hence the box
// grown by h.
void Canvas::stroke(const Shape& s, const RGBA& outline, float width) {
    const float h = width / 2;
    Shape edge{[sdf = s.sdf, h](float x, float y) { return std::fabs(sdf(x, y)) - h; },
               {s.bounds.x0 - h, s.bounds.y0 - h, s.bounds.x1 + h, s.bounds.y1 + h}};
    fill(edge, outline);
}

// The outline goes on last so that it covers the fill's soft edge.
void Canvas::draw(const Shape& s, const RGBA& fillColor, const RGBA& outline, float outlineWidth) {
    fill(s, fillColor);
    if (outlineWidth > 0) stroke(s, outline, outlineWidth);
}

// Replaces the pixels rather than blending. Dividing by h_ - 1 gives the first row exactly top and
// the last exactly bottom; a single row takes top.
void Canvas::verticalGradient(const RGBA& top, const RGBA& bottom) {
    for (int y = 0; y < h_; ++y) {
        const RGBA c = mix(top, bottom, h_ > 1 ? static_cast<float>(y) / (h_ - 1) : 0);
        const uint8_t b[4] = {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)};
        uint8_t* p = &px_[static_cast<size_t>(y) * w_ * 4];
        for (int x = 0; x < w_; ++x)
            for (int i = 0; i < 4; ++i)
                p[x * 4 + i] = b[i];
    }
}

// Covers the whole canvas, with outer used from radius r onwards. Unlike verticalGradient() it
// blends, so translucent colours let the earlier picture show through. r must not be zero.
void Canvas::radialGradient(float cx, float cy, float r, const RGBA& inner, const RGBA& outer) {
    const float inv = 1.0f / static_cast<float>(scale_);
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float t = clamp01(std::hypot((x + 0.5f) * inv - cx, (y + 0.5f) * inv - cy) / r);
            blendPixel(x, y, mix(inner, outer, t), 1);
        }
}

// Alpha falls with the square of the closeness to the centre: halfway out it is a quarter of the
// colour's. It reaches zero at the rim, so the circle's edge doesn't show.
void Canvas::glow(float cx, float cy, float r, const RGBA& color) {
    fillWith(circle(cx, cy, r), [&](float x, float y) {
        const float t = 1 - clamp01(std::hypot(x - cx, y - cy) / r);
        return color.withAlpha(color.a * t * t);
    });
}

void Canvas::grain(float amount, uint32_t seed) {
    Random rng(seed);
    const int k = static_cast<int>(amount * 255);
    for (size_t i = 0; i < px_.size(); i += 4) {
        // Gives a whole offset from -k to k: amount 0.1 makes k 25, and the remainder modulo 51
        // less 25 spans -25 to 25. All three colour channels share it, so the grain shifts
        // brightness, and alpha stays as it was.
        const int d = static_cast<int>(rng.next() % static_cast<uint32_t>(2 * k + 1)) - k;
        for (int c = 0; c < 3; ++c)
            px_[i + c] = static_cast<uint8_t>(std::clamp(px_[i + c] + d, 0, 255));
    }
}

// x and y place the source's top-left corner in this canvas's drawing units. A scale 2 source
// pasted at scale 1 onto a scale 1 canvas gets a factor of 0.5, so it keeps its drawn size.
void Canvas::paste(const Canvas& src, float x, float y, float scale, float opacity) {
    // In pixels: the source's pixels to this canvas's, at the drawing scales of both.
    scale *= static_cast<float>(scale_) / static_cast<float>(src.scale_);
    const int dw = static_cast<int>(std::lround(src.w_ * scale));
    const int dh = static_cast<int>(std::lround(src.h_ * scale));
    const int ox = static_cast<int>(std::lround(x * scale_)),
              oy = static_cast<int>(std::lround(y * scale_));
    const float inv = 1.0f / scale;
    for (int j = 0; j < dh; ++j)
        for (int i = 0; i < dw; ++i) {
            const int tx = ox + i, ty = oy + j;
            if (tx < 0 || ty < 0 || tx >= w_ || ty >= h_) continue;
            RGBA c;
            if (scale >= 1) {
                // Enlarging repeats the nearest source pixel: at factor 3, target columns 0 to 2
                // all read column 0.
                c = src.pixel(static_cast<int>(i * inv), static_cast<int>(j * inv));
            } else {
                // Box filter over the source pixels this one covers (alpha-weighted colour).
                const int sx0 = static_cast<int>(i * inv), sy0 = static_cast<int>(j * inv);
                // At factor 0.5, target column 3 averages source columns 6 and 7. The max keeps at
                // least one column should float rounding close the range, which would leave the
                // pixel blank.
                const int sx1 = std::max(sx0 + 1, static_cast<int>((i + 1) * inv));
                const int sy1 = std::max(sy0 + 1, static_cast<int>((j + 1) * inv));
                float r = 0, g = 0, b = 0, a = 0;
                int n = 0;
                for (int sy = sy0; sy < sy1; ++sy)
                    for (int sx = sx0; sx < sx1; ++sx) {
                        const RGBA s = src.pixel(sx, sy);
                        r += s.r * s.a;
                        g += s.g * s.a;
                        b += s.b * s.a;
                        a += s.a;
                        ++n;
                    }
                // Colour is divided by the summed alpha but alpha by the pixel count: one opaque
                // red and one transparent pixel give pure red at alpha 0.5, not a darkened red.
                c = a > 0 ? RGBA{r / a, g / a, b / a, a / n} : RGBA{0, 0, 0, 0};
            }
            blendPixel(tx, ty, c, opacity);
        }
}

namespace {

// Holds coverage only; the colour is applied when it is drawn. A size of 0 by 0 stands for nothing
// to draw, so failures need no separate check.
struct TextImage {
    int w = 0, h = 0;
    std::vector<float> alpha;
};

// Holds the lock throughout, because the outline setting belongs to the cached font that other
// callers share. An empty string, a missing font or a failed render yields an empty image.
TextImage renderText(const std::string& str, const std::string& font, int size, int outline) {
    std::lock_guard<std::mutex> lock(ttfMutex());
    TextImage img;
    TTF_Font* f = openFont(font, size);
    if (!f || str.empty()) return img;
    TTF_SetFontOutline(f, outline);
    SDL_Color white{255, 255, 255, 255};
    SDL_Surface* s = TTF_RenderUTF8_Blended(f, str.c_str(), white);
    // Put back before any return, or the next user of this cached font, such as textWidth(), would
    // get outlined letters.
    TTF_SetFontOutline(f, 0);
    if (!s) return img;
    // This format fixes the byte order as R, G, B, A on any platform, so alpha is at offset 3.
    // Rows are stepped by pitch because they may be padded.
    SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    if (!c) return img;
    img.w = c->w;
    img.h = c->h;
    img.alpha.resize(static_cast<size_t>(img.w) * img.h);
    for (int y = 0; y < img.h; ++y) {
        const auto* row = static_cast<const uint8_t*>(c->pixels) + y * c->pitch;
        for (int x = 0; x < img.w; ++x)
            img.alpha[static_cast<size_t>(y) * img.w + x] = row[x * 4 + 3] / 255.0f;
    }
    SDL_FreeSurface(c);
    return img;
}

}  // namespace

// Measured at the unscaled size, so the result is in drawing units. It is 0 when the font can't be
// opened. It takes ttfMutex() itself, so don't call it with the lock held.
int Canvas::textWidth(const std::string& str, const std::string& font, int size) {
    std::lock_guard<std::mutex> lock(ttfMutex());
    TTF_Font* f = openFont(font, size);
    int w = 0, h = 0;
    if (f) TTF_SizeUTF8(f, str.c_str(), &w, &h);
    return w;
}

void Canvas::text(const std::string& str, float cx, float cy, const std::string& font, int size,
                  const RGBA& color, int outlineWidth, const RGBA& outline) {
    // Both the text and its (larger) outline are centred on the same point; the letters are
    // set at the canvas's own pixel size.
    auto put = [&](const TextImage& img, const RGBA& c) {
        const int ox = static_cast<int>(std::lround(cx * scale_ - img.w / 2.0f));
        const int oy = static_cast<int>(std::lround(cy * scale_ - img.h / 2.0f));
        for (int y = 0; y < img.h; ++y)
            for (int x = 0; x < img.w; ++x) {
                const float a = img.alpha[static_cast<size_t>(y) * img.w + x];
                if (a > 0) blendPixel(ox + x, oy + y, c, a);
            }
    };
    // The outlined image includes the letters' bodies, so it must go first; the front text then
    // covers its middle and leaves only the rim.
    if (outlineWidth > 0) {
        const TextImage back = renderText(str, font, size * scale_, outlineWidth * scale_);
        put(back, outline);
    }
    const TextImage front = renderText(str, font, size * scale_, 0);
    put(front, color);
}

void Canvas::textLeft(const std::string& str, float x, float cy, const std::string& font, int size,
                      const RGBA& color) {
    // text() centres on the x it is given, so half the measured width is added to put the left
    // edge at x. cy remains the vertical centre.
    const int w = textWidth(str, font, size);
    text(str, x + w / 2.0f, cy, font, size, color);
}

bool Canvas::save(const std::string& path, std::string* error) const {
    // Only a lower-case ".jpg" ending selects JPEG; any other name is written as PNG.
    const bool jpeg = path.size() > 4 && path.substr(path.size() - 4) == ".jpg";
    // Works on a copy, so the canvas keeps its pixels. The surface made below borrows this memory
    // without owning it, so bytes must live until that surface is freed.
    std::vector<uint8_t> bytes(px_);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        if (jpeg) {
            // JPEG has no alpha, so a translucent pixel is saved with its full colour, not blended
            // onto a background.
            bytes[i + 3] = 255;
        } else if (bytes[i + 3] == 0) {
            // Fully transparent pixels carry no colour, so equal pictures give equal files.
            bytes[i] = bytes[i + 1] = bytes[i + 2] = 0;
        }
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(bytes.data(), w_, h_, 32, w_ * 4,
                                                        SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        if (error) *error = SDL_GetError();
        return false;
    }
    int rc;
    if (jpeg) {
        SDL_Surface* rgb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGB24, 0);
        // A sharper copy's artefacts are smaller on the screen by its scale: a lower quality
        // keeps a scene's copy at twice the ordinary file's bytes rather than three times.
        const int quality = scale_ > 1 ? 85 : 90;
        // A failed conversion becomes -1 so that it reaches the same error report as a failed
        // write.
        rc = rgb ? IMG_SaveJPG(rgb, path.c_str(), quality) : -1;
        if (rgb) SDL_FreeSurface(rgb);
    } else {
        rc = IMG_SavePNG(s, path.c_str());
    }
    SDL_FreeSurface(s);
    if (rc != 0) {
        if (error) *error = std::string("cannot write ") + path + ": " + SDL_GetError();
        return false;
    }
    return true;
}

}  // namespace assetgen
