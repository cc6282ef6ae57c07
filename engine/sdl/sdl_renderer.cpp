// The renderer on SDL_Renderer: walks a node tree in drawing order and draws each kind of node,
// stretched from the design area to the output (exact fit).
#include "engine/sdl/sdl_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/assets.h"
#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/render/geometry2d.h"
#include "engine/screens.h"
#include "engine/sdl/fonts.h"
#include "engine/sprite.h"

namespace engine::sdl {

namespace {

// A PNG made in memory first, so that writing it can be checked to the last byte.
bool encodePNG(SDL_Surface* surface, std::vector<unsigned char>& out) {
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) return false;
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops*) -> Sint64 { return -1; };
    rw->seek = [](SDL_RWops* ops, Sint64, int whence) -> Sint64 {
        auto* bytes = static_cast<std::vector<unsigned char>*>(ops->hidden.unknown.data1);
        return whence == RW_SEEK_CUR || whence == RW_SEEK_END ? static_cast<Sint64>(bytes->size())
                                                              : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ops, const void* data, size_t size, size_t count) -> size_t {
        auto* bytes = static_cast<std::vector<unsigned char>*>(ops->hidden.unknown.data1);
        const auto* from = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), from, from + size * count);
        return count;
    };
    rw->close = [](SDL_RWops* ops) -> int {
        SDL_FreeRW(ops);
        return 0;
    };
    return IMG_SavePNG_RW(surface, rw, 1) == 0 && !out.empty();
}

// Writes the bytes and makes sure every one of them reached the file (a full disk is noticed
// at the write, the flush or the close); a file left half written is removed.
bool writeWhole(const std::filesystem::path& file, const std::vector<unsigned char>& bytes,
                std::string* error) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) {
        if (error) *error = "cannot write " + file.string() + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    const int why = errno;
    ok = std::fclose(f) == 0 && ok;
    if (ok) return true;
    if (error)
        *error = "cannot write " + file.string() + ": " + std::strerror(why ? why : errno) +
                 " (the picture was not written whole)";
    std::error_code ec;
    if (std::filesystem::is_regular_file(file, ec)) std::filesystem::remove(file, ec);
    return false;
}

}  // namespace

namespace {

// Caches drop what has not been drawn for this many frames.
constexpr unsigned long long kEvictAfterFrames = 1800;
constexpr unsigned long long kSweepEvery = 120;

int livingRenderers = 0;
bool metricsForGood = false;  // installed for the whole run: renderers leave them in place

uint8_t toByte(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

uint8_t scaleAlpha(int a, int opacity) {
    return static_cast<uint8_t>((std::clamp(a, 0, 255) * std::clamp(opacity, 0, 255) + 127) / 255);
}

// A pixel coordinate as an int, whatever the float held (a huge scale, not a number).
int pixelInt(float v) {
    if (!(v == v)) return 0;
    return static_cast<int>(std::clamp(v, -1e8f, 1e8f));
}

// Changing a texture's sampling makes some renderers flush their batch: only when it differs.
void setScaleMode(SDL_Texture* t, SDL_ScaleMode mode) {
    SDL_ScaleMode now;
    if (SDL_GetTextureScaleMode(t, &now) == 0 && now == mode) return;
    SDL_SetTextureScaleMode(t, mode);
}

// A surface with no transparent pixel can be drawn without blending.
bool surfaceIsOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    const SDL_PixelFormat* f = s->format;
    if (f->BytesPerPixel == 4) {
        for (int y = 0; y < s->h && opaque; ++y) {
            auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                          static_cast<size_t>(y) * s->pitch);
            for (int x = 0; x < s->w; ++x)
                if ((row[x] & f->Amask) != f->Amask) {
                    opaque = false;
                    break;
                }
        }
    } else {
        opaque = false;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;
    unsigned long long lastUsed = 0;
};

struct LabelTexture {
    SDL_Texture* texture = nullptr;
    unsigned revision = 0;
    std::string text, font;
    float size = 0;
    float scale = 1;  // texture pixels per design unit
    unsigned long long lastUsed = 0;
};

class SdlRendererImpl final : public SdlRenderer {
  public:
    SdlRendererImpl(SDL_Renderer* renderer, SDL_Surface* surface, Assets& assets, Size design)
        : renderer_(renderer), surface_(surface), assets_(assets) {
        design_ = design;
        if (++livingRenderers == 1) Label::setMeasurer(measureText);
        updateOutputSize();
    }

    ~SdlRendererImpl() override {
        for (auto& [name, p] : pictures_)
            if (p.texture) SDL_DestroyTexture(p.texture);
        for (auto& [label, t] : labels_)
            if (t.texture) SDL_DestroyTexture(t.texture);
        for (SDL_Texture* t : targets_)
            if (t) SDL_DestroyTexture(t);
        for (SDL_Texture* t : backdrops_)
            if (t) SDL_DestroyTexture(t);
        if (dot_) SDL_DestroyTexture(dot_);
        SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
        if (--livingRenderers == 0 && !metricsForGood) Label::setMeasurer(nullptr);
    }

    void drawFrame(const ScreenStack& screens) override {
        if (screens.changes() != sweptAt_ && !screens.inTransition()) {
            sweptAt_ = screens.changes();
            releaseUnused(screens);
        }
        beginFrame();
        if (Screen* shown = screens.fadeShownScreen()) drawRoot(*shown);
        if (screens.inTransition()) {
            float black = std::clamp(screens.fadeBlackness(), 0.0f, 1.0f);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, toByte(black));
            SDL_RenderFillRect(renderer_, nullptr);
        }
        endFrame();
    }

    void drawTree(const Node& root) override {
        beginFrame();
        drawRoot(root);
        endFrame();
    }

    void present() override { SDL_RenderPresent(renderer_); }

    bool savePNG(const std::filesystem::path& file, std::string* error) override {
        SDL_RenderFlush(renderer_);
        SDL_Surface* shot = surface_;
        if (!shot) {
            shot = SDL_CreateRGBSurfaceWithFormat(0, width_, height_, 32, SDL_PIXELFORMAT_RGB888);
            if (!shot || SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB888,
                                              shot->pixels, shot->pitch) != 0) {
                if (error) *error = std::string("cannot read the picture drawn: ") + SDL_GetError();
                if (shot) SDL_FreeSurface(shot);
                return false;
            }
        }
        std::vector<unsigned char> png;
        bool ok = encodePNG(shot, png);
        if (!ok && error)
            *error = "cannot make the picture " + file.string() + ": " + IMG_GetError();
        if (shot != surface_) SDL_FreeSurface(shot);
        if (ok) ok = writeWhole(file, png, error);
        return ok;
    }

    Color4B readPixel(int x, int y) override {
        SDL_RenderFlush(renderer_);
        if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
        Uint32 pixel = 0;
        const SDL_PixelFormat* format = nullptr;
        SDL_PixelFormat* owned = nullptr;
        if (surface_) {
            if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
            const uint8_t* row = static_cast<const uint8_t*>(surface_->pixels) +
                                 static_cast<size_t>(y) * surface_->pitch;
            SDL_memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
            if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
            format = surface_->format;
        } else {
            SDL_Rect r{x, y, 1, 1};
            if (SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0)
                return {0, 0, 0, 0};
            owned = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
            format = owned;
        }
        Color4B c;
        SDL_GetRGBA(pixel, format, &c.r, &c.g, &c.b, &c.a);
        c.a = 255;  // the output is opaque, whatever its buffer keeps in the alpha bits
        if (owned) SDL_FreeFormat(owned);
        return c;
    }

    int outputWidth() const override { return width_; }
    int outputHeight() const override { return height_; }
    SDL_Renderer* sdlRenderer() override { return renderer_; }
    std::vector<std::string> picturesHeld() const override {
        std::vector<std::string> names;
        for (const auto& [name, p] : pictures_)
            names.push_back(name);
        std::sort(names.begin(), names.end());
        return names;
    }

  private:
    // --- frame ---
    void updateOutputSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0 || w <= 0 || h <= 0) {
            w = surface_ ? surface_->w : 1;
            h = surface_ ? surface_->h : 1;
        }
        if (w != width_ || h != height_) {
            for (auto* list : {&targets_, &backdrops_})
                for (SDL_Texture*& t : *list) {
                    if (t) SDL_DestroyTexture(t);
                    t = nullptr;
                }
        }
        width_ = w;
        height_ = h;
        float dw = design_.width > 0 ? design_.width : 1,
              dh = design_.height > 0 ? design_.height : 1;
        // Design (y up) to pixels (y down), stretched to the whole output.
        toPixels_ = {static_cast<float>(w) / dw,  0, 0,
                     -static_cast<float>(h) / dh, 0, static_cast<float>(h)};
    }

    void beginFrame() {
        ++frame_;
        updateOutputSize();
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_RenderSetClipRect(renderer_, nullptr);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        depth_ = 0;
    }

    void endFrame() {
        SDL_RenderFlush(renderer_);
        if (frame_ % kSweepEvery == 0) evict();
    }

    void evict() {
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (frame_ - it->second.lastUsed > kEvictAfterFrames) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = pictures_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = labels_.begin(); it != labels_.end();) {
            if (frame_ - it->second.lastUsed > kEvictAfterFrames / 5) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = labels_.erase(it);
            } else {
                ++it;
            }
        }
    }

    // Once a screen has been left (the next one runs, no fade is left), the pictures and texts
    // that no screen on the stack shows any more are let go; what the next screen shows too stays.
    void releaseUnused(const ScreenStack& screens) {
        std::unordered_set<std::string> pictures;
        std::unordered_set<const Label*> labels;
        for (const Screen* screen : screens.stack())
            collectUsed(*screen, pictures, labels);
        for (auto it = pictures_.begin(); it != pictures_.end();) {
            if (!pictures.count(it->first)) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = pictures_.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = labels_.begin(); it != labels_.end();) {
            if (!labels.count(it->first)) {
                if (it->second.texture) SDL_DestroyTexture(it->second.texture);
                it = labels_.erase(it);
            } else {
                ++it;
            }
        }
    }

    static void collectUsed(const Node& node, std::unordered_set<std::string>& pictures,
                            std::unordered_set<const Label*>& labels) {
        switch (node.type()) {
            case NodeType::Sprite:
                pictures.insert(static_cast<const Sprite&>(node).picture());
                break;
            case NodeType::MenuButton: {
                auto& button = static_cast<const MenuButton&>(node);
                pictures.insert(button.normalPicture());
                pictures.insert(button.selectedPicture());
                break;
            }
            case NodeType::ProgressTimer:
                pictures.insert(static_cast<const ProgressTimer&>(node).sprite().picture());
                break;
            case NodeType::ParticleSystem:
                pictures.insert(static_cast<const ParticleSystem&>(node).definition().texture);
                break;
            case NodeType::Label:
                labels.insert(static_cast<const Label*>(&node));
                break;
            default:
                break;
        }
        for (const Node* child : node.children())
            collectUsed(*child, pictures, labels);
    }

    void drawRoot(const Node& root) {
        Transform parent = root.parent() ? root.parent()->nodeToWorldTransform() : Transform{};
        drawNode(root, toPixels_ * parent);
    }

    // Children with a negative z-order behind the node, the rest in front, in drawing order.
    void drawNode(const Node& node, const Transform& parentPixels) {
        if (!node.isVisible()) return;
        Transform px = parentPixels * node.nodeToParentTransform();
        if (node.type() == NodeType::ClippingNode) {
            drawClipping(static_cast<const ClippingNode&>(node), px);
            return;
        }
        const auto& kids = node.children();
        size_t i = 0;
        for (; i < kids.size() && kids[i]->localZOrder() < 0; ++i)
            drawNode(*kids[i], px);
        drawSelf(node, px);
        for (; i < kids.size(); ++i)
            drawNode(*kids[i], px);
    }

    void drawChildren(const Node& node, const Transform& px) {
        for (const Node* c : node.children())
            drawNode(*c, px);
    }

    void drawSelf(const Node& node, const Transform& px) {
        switch (node.type()) {
            case NodeType::ColorLayer: {
                auto& layer = static_cast<const ColorLayer&>(node);
                Color4B c = layer.color();
                fillRect(px, node.contentSize(), {c.r, c.g, c.b, scaleAlpha(c.a, node.opacity())});
                break;
            }
            case NodeType::Sprite: {
                auto& sprite = static_cast<const Sprite&>(node);
                if (sprite.picture().empty() || node.opacity() == 0) break;
                drawPicture(picture(sprite.picture()), px, node.contentSize(), sprite.color(),
                            node.opacity());
                break;
            }
            case NodeType::MenuButton: {
                auto& button = static_cast<const MenuButton&>(node);
                const std::string& name = button.isSelected() && !button.selectedPicture().empty()
                                              ? button.selectedPicture()
                                              : button.normalPicture();
                if (name.empty() || node.opacity() == 0) break;
                drawPicture(picture(name), px, node.contentSize(), colors::white, node.opacity());
                break;
            }
            case NodeType::Label:
                drawLabel(static_cast<const Label&>(node), px);
                break;
            case NodeType::ProgressTimer:
                drawTimer(static_cast<const ProgressTimer&>(node), px);
                break;
            case NodeType::ParticleSystem:
                drawParticles(static_cast<const ParticleSystem&>(node), px);
                break;
            case NodeType::DrawNode:
                drawShapes(static_cast<const DrawNode&>(node), px);
                break;
            default:
                break;
        }
    }

    // --- pictures ---
    Picture& picture(const std::string& name) {
        auto it = pictures_.find(name);
        if (it == pictures_.end()) it = pictures_.emplace(name, load(name)).first;
        it->second.lastUsed = frame_;
        return it->second;
    }

    Picture load(const std::string& name) {
        Picture p;
        auto& assets = assets_;
        auto path = assets.findPicture(name);
        if (!path) {
            assets.warnOnce("missing picture (shown as a placeholder)", name);
            return placeholder(name);
        }
        SDL_Surface* s = IMG_Load(path->string().c_str());
        if (!s) {
            assets.warnOnce("unreadable picture (shown as a placeholder)", name);
            return placeholder(name);
        }
        p.opaque = surfaceIsOpaque(s);
        p.texture = SDL_CreateTextureFromSurface(renderer_, s);
        p.width = s->w;
        p.height = s->h;
        SDL_FreeSurface(s);
        if (!p.texture) {
            assets.warnOnce(std::string("picture not drawable (") + SDL_GetError() + ")", name);
            return placeholder(name);
        }
        return p;
    }

    // A checker with the picture's name written across it.
    Picture placeholder(const std::string& name) {
        constexpr int side = 128, cell = 16;
        Picture p;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return p;
        for (int y = 0; y < side; y += cell)
            for (int x = 0; x < side; x += cell) {
                SDL_Rect r{x, y, cell, cell};
                bool odd = ((x + y) / cell) % 2;
                SDL_FillRect(
                    s, &r,
                    odd ? SDL_MapRGB(s->format, 255, 0, 255) : SDL_MapRGB(s->format, 40, 40, 40));
            }
        if (TTF_Font* font = openFont(assets_, assets_.defaultFont(), 14)) {
            SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(
                font, name.c_str(), SDL_Color{255, 255, 255, 255}, side - 8);
            if (text) {
                SDL_Rect band{0, std::max(0, (side - text->h) / 2 - 2), side,
                              std::min(side, text->h + 4)};
                SDL_FillRect(s, &band, SDL_MapRGB(s->format, 0, 0, 0));
                SDL_Rect at{std::max(4, (side - text->w) / 2), band.y + 2, text->w, text->h};
                SDL_BlitSurface(text, nullptr, s, &at);
                SDL_FreeSurface(text);
            }
        }
        p.texture = SDL_CreateTextureFromSurface(renderer_, s);
        p.width = p.height = side;
        p.opaque = true;
        SDL_FreeSurface(s);
        return p;
    }

    static bool axisAligned(const Transform& t) { return t.b == 0 && t.c == 0; }

    // Nearest sampling where a texture lands pixel for pixel, smooth where it is stretched.
    void pickScaleMode(SDL_Texture* t, float drawnW, float drawnH, int texW, int texH) {
        bool oneToOne = std::fabs(drawnW - static_cast<float>(texW)) < 0.5f &&
                        std::fabs(drawnH - static_cast<float>(texH)) < 0.5f;
        setScaleMode(t, oneToOne ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    }

    void drawPicture(Picture& p, const Transform& px, Size size, Color3B tint, int opacity) {
        if (!p.texture) return;
        drawTexture(p.texture, p.width, p.height, p.opaque, px, size, tint, opacity);
    }

    void drawTexture(SDL_Texture* tex, int texW, int texH, bool opaque, const Transform& px,
                     Size size, Color3B tint, int opacity) {
        if (size.width <= 0 || size.height <= 0) return;
        SDL_SetTextureColorMod(tex, tint.r, tint.g, tint.b);
        SDL_SetTextureAlphaMod(tex, static_cast<uint8_t>(std::clamp(opacity, 0, 255)));
        SDL_SetTextureBlendMode(
            tex, opaque && opacity >= 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        if (axisAligned(px)) {
            Vec2 a = px.apply({0, 0}), b = px.apply({size.width, size.height});
            SDL_FRect dst{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                          std::fabs(b.y - a.y)};
            pickScaleMode(tex, dst.w, dst.h, texW, texH);
            int flip = (b.x < a.x ? SDL_FLIP_HORIZONTAL : 0) | (b.y > a.y ? SDL_FLIP_VERTICAL : 0);
            if (flip == 0)
                copyVisiblePart(tex, texW, texH, dst);
            else
                SDL_RenderCopyExF(renderer_, tex, nullptr, &dst, 0, nullptr,
                                  static_cast<SDL_RendererFlip>(flip));
            return;
        }
        setScaleMode(tex, SDL_ScaleModeLinear);
        SDL_Color c{255, 255, 255, 255};
        Vec2 corners[4] = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
        const float uv[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
        SDL_Vertex v[4];
        for (int i = 0; i < 4; ++i) {
            Vec2 q = px.apply(corners[i]);
            v[i] = {{q.x, q.y}, c, {uv[i][0], uv[i][1]}};
        }
        static const int quad[6] = {0, 1, 2, 0, 2, 3};
        SDL_RenderGeometry(renderer_, tex, v, 4, quad, 6);
    }

    // Copies only the texels that land on the output: a stretched picture hanging over an edge
    // would otherwise be stretched whole into a scratch surface by the software renderer.
    void copyVisiblePart(SDL_Texture* tex, int texW, int texH, const SDL_FRect& dst) {
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        if (dst.x >= 0 && dst.y >= 0 && dst.x + dst.w <= w && dst.y + dst.h <= h) {
            SDL_RenderCopyF(renderer_, tex, nullptr, &dst);
            return;
        }
        if (dst.w <= 0 || dst.h <= 0 || texW <= 0 || texH <= 0) return;
        const float kx = static_cast<float>(texW) / dst.w, ky = static_cast<float>(texH) / dst.h;
        int x0 = std::max(0, pixelInt(std::floor(-dst.x * kx)));
        int y0 = std::max(0, pixelInt(std::floor(-dst.y * ky)));
        int x1 = std::min(texW, pixelInt(std::ceil((w - dst.x) * kx)));
        int y1 = std::min(texH, pixelInt(std::ceil((h - dst.y) * ky)));
        if (x1 <= x0 || y1 <= y0) return;  // nothing of it shows
        SDL_Rect src{x0, y0, x1 - x0, y1 - y0};
        SDL_FRect part{dst.x + static_cast<float>(x0) / kx, dst.y + static_cast<float>(y0) / ky,
                       static_cast<float>(x1 - x0) / kx, static_cast<float>(y1 - y0) / ky};
        SDL_RenderCopyF(renderer_, tex, &src, &part);
    }

    void fillRect(const Transform& px, Size size, Color4B c) {
        if (c.a == 0 || size.width <= 0 || size.height <= 0) return;
        SDL_SetRenderDrawBlendMode(renderer_,
                                   c.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
        SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
        Vec2 a = px.apply({0, 0}), b = px.apply({size.width, size.height});
        if (axisAligned(px)) {
            SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x),
                        std::fabs(b.y - a.y)};
            SDL_RenderFillRectF(renderer_, &r);
            return;
        }
        scratchPoints_ = {{0, 0}, {size.width, 0}, {size.width, size.height}, {0, size.height}};
        for (auto& q : scratchPoints_)
            q = px.apply(q);
        vertices_.clear();
        indices_.clear();
        appendFan(scratchPoints_, c);
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }

    // Adds a convex polygon (pixel space) as a fan of one colour to the vertex batch.
    void appendFan(const std::vector<Vec2>& pts, Color4B c) {
        SDL_Color col{c.r, c.g, c.b, c.a};
        appendConvex(pts, [&](Vec2 p) { return SDL_Vertex{{p.x, p.y}, col, {0, 0}}; });
    }

    // Adds a convex polygon as triangles. Shapes of many points are fanned from their centre:
    // the software rasteriser walks each triangle's bounding box, and thin slivers across the
    // whole shape would make it walk the shape many times over.
    template <class VertexOf>
    void appendConvex(const std::vector<Vec2>& pts, VertexOf vertexOf) {
        const int n = static_cast<int>(pts.size());
        if (n < 3) return;
        int base = static_cast<int>(vertices_.size());
        if (n <= 4) {
            for (Vec2 p : pts)
                vertices_.push_back(vertexOf(p));
            for (int i = 1; i + 1 < n; ++i) {
                indices_.push_back(base);
                indices_.push_back(base + i);
                indices_.push_back(base + i + 1);
            }
            return;
        }
        Vec2 centre;
        for (Vec2 p : pts)
            centre = centre + p;
        centre = centre * (1.0f / static_cast<float>(n));
        vertices_.push_back(vertexOf(centre));
        for (Vec2 p : pts)
            vertices_.push_back(vertexOf(p));
        for (int i = 0; i < n; ++i) {
            indices_.push_back(base);
            indices_.push_back(base + 1 + i);
            indices_.push_back(base + 1 + (i + 1) % n);
        }
    }

    // --- labels ---
    // Text is rendered at the output's pixel density (in eighths), so that it stays sharp in a
    // big window; it is drawn at its own proportions inside the label's box, placed by the anchor.
    void drawLabel(const Label& label, const Transform& px) {
        if (label.opacity() == 0 || label.text().empty()) return;
        float density = design_.height > 0 ? static_cast<float>(height_) / design_.height : 1;
        density = std::clamp(std::round(density * 8) / 8, 0.25f, 4.0f);
        LabelTexture& t = labels_[&label];
        t.lastUsed = frame_;
        if (t.revision != label.revision() || t.text != label.text() || t.font != label.font() ||
            t.size != label.fontSize() || t.scale != density) {
            if (t.texture) SDL_DestroyTexture(t.texture);
            t.texture = nullptr;
            t.revision = label.revision();
            t.text = label.text();
            t.font = label.font();
            t.size = label.fontSize();
            t.scale = density;
            if (TTF_Font* font = openFont(assets_, label.font(), label.fontSize() * density)) {
                // Drawn white once; the colour is applied when drawing.
                SDL_Color white{255, 255, 255, 255};
                SDL_Surface* s =
                    isMultiline(t.text)
                        ? TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), white, 0)
                        : TTF_RenderUTF8_Blended(font, t.text.c_str(), white);
                if (s) {
                    t.texture = SDL_CreateTextureFromSurface(renderer_, s);
                    SDL_FreeSurface(s);
                }
            }
        }
        if (!t.texture) return;
        int w = 0, h = 0;
        SDL_QueryTexture(t.texture, nullptr, nullptr, &w, &h);
        Size natural{static_cast<float>(w) / t.scale, static_cast<float>(h) / t.scale};
        Size box = label.contentSize();
        Vec2 anchor = label.anchorPoint();
        Transform at{1,
                     0,
                     0,
                     1,
                     (box.width - natural.width) * anchor.x,
                     (box.height - natural.height) * anchor.y};
        drawTexture(t.texture, w, h, false, px * at, natural, label.color(), label.opacity());
    }

    // --- progress timers ---
    void drawTimer(const ProgressTimer& timer, const Transform& px) {
        const Sprite& sprite = timer.sprite();
        if (sprite.picture().empty() || timer.opacity() == 0 || timer.percentage() <= 0) return;
        Picture& p = picture(sprite.picture());
        if (!p.texture) return;
        Size size = timer.contentSize();
        float fraction = timer.percentage() / 100.0f;
        scratchPoints_.clear();
        if (timer.timerKind() == ProgressTimer::Kind::Radial) {
            render::radialFan(timer.midpoint(), fraction, scratchPoints_);
        } else {
            Rect r = render::barRect(timer.midpoint(), timer.barChangeRate(), fraction);
            if (r.size.width <= 0 || r.size.height <= 0) return;
            // Top-left first, so that the software renderer copies it as a rectangle.
            scratchPoints_ = {{r.minX(), r.maxY()},
                              {r.maxX(), r.maxY()},
                              {r.maxX(), r.minY()},
                              {r.minX(), r.minY()}};
        }
        if (scratchPoints_.size() < 3) return;
        Color3B tint = sprite.color();
        SDL_Color c{tint.r, tint.g, tint.b, static_cast<uint8_t>(timer.opacity())};
        vertices_.clear();
        indices_.clear();
        for (Vec2 n : scratchPoints_) {
            Vec2 q = px.apply({n.x * size.width, n.y * size.height});
            vertices_.push_back({{q.x, q.y}, c, {n.x, 1 - n.y}});
        }
        for (int i = 1; i + 1 < static_cast<int>(scratchPoints_.size()); ++i) {
            indices_.push_back(0);
            indices_.push_back(i);
            indices_.push_back(i + 1);
        }
        SDL_SetTextureColorMod(p.texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(p.texture, 255);
        SDL_SetTextureBlendMode(p.texture, SDL_BLENDMODE_BLEND);
        setScaleMode(p.texture, SDL_ScaleModeLinear);
        SDL_RenderGeometry(renderer_, p.texture, vertices_.data(),
                           static_cast<int>(vertices_.size()), indices_.data(),
                           static_cast<int>(indices_.size()));
    }

    // --- particles: one batch per system ---
    SDL_Texture* softDot() {
        if (dot_) return dot_;
        constexpr int side = 32;
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!s) return nullptr;
        for (int y = 0; y < side; ++y) {
            auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(s->pixels) +
                                                    static_cast<size_t>(y) * s->pitch);
            for (int x = 0; x < side; ++x) {
                float dx = (x + 0.5f) / side * 2 - 1, dy = (y + 0.5f) / side * 2 - 1;
                float d = std::sqrt(dx * dx + dy * dy);
                float a = std::clamp(1 - d, 0.0f, 1.0f);
                row[x] = SDL_MapRGBA(s->format, 255, 255, 255, toByte(a * a * (3 - 2 * a)));
            }
        }
        dot_ = SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        return dot_;
    }

    // One system's particles cover at most this many pictures' worth of pixels a frame.
    static constexpr double kParticleCoverage = 8;

    void drawParticles(const ParticleSystem& system, const Transform& px) {
        const auto& particles = system.particles();
        if (particles.empty() || system.opacity() == 0) return;
        const ParticleDefinition& def = system.definition();
        SDL_Texture* tex = nullptr;
        if (!def.texture.empty()) tex = picture(def.texture).texture;
        if (!tex) tex = softDot();
        if (!tex) return;

        vertices_.resize(particles.size() * 4);
        const int opacity = system.opacity();
        // However the system is scaled, a particle's quad is at most twice the picture across,
        // and one system fills a bounded number of pixels (the software renderer clears a
        // scratch picture of each quad's size and blends it): further particles are left out,
        // as are particles wholly off the picture.
        const float largest = static_cast<float>(std::max(width_, height_));
        double budget = kParticleCoverage * width_ * height_;
        SDL_Vertex* v = vertices_.data();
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
            if (c.x + reach < 0 || c.y + reach < 0 || c.x - reach > width_ || c.y - reach > height_)
                continue;
            budget -= static_cast<double>(reach) * reach;
            if (budget < 0) break;
            SDL_Color col{toByte(p.color.r), toByte(p.color.g), toByte(p.color.b),
                          scaleAlpha(toByte(p.color.a), opacity)};
            // From the picture's top-left corner round to its bottom-left, as the texture runs:
            // the software renderer then recognises each upright quad and copies it as a
            // rectangle instead of filling two triangles.
            v[0] = {{c.x - dx.x + dy.x, c.y - dx.y + dy.y}, col, {0, 0}};
            v[1] = {{c.x + dx.x + dy.x, c.y + dx.y + dy.y}, col, {1, 0}};
            v[2] = {{c.x + dx.x - dy.x, c.y + dx.y - dy.y}, col, {1, 1}};
            v[3] = {{c.x - dx.x - dy.x, c.y - dx.y - dy.y}, col, {0, 1}};
            v += 4;
        }
        const size_t quads = static_cast<size_t>(v - vertices_.data()) / 4;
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
        SDL_RenderGeometry(renderer_, tex, vertices_.data(), static_cast<int>(quads * 4),
                           quadIndices_.data(), static_cast<int>(quads * 6));
    }

    // --- draw nodes ---
    static Color4B withOpacity(Color4F c, int opacity) {
        return {toByte(c.r), toByte(c.g), toByte(c.b), scaleAlpha(toByte(c.a), opacity)};
    }

    void drawShapes(const DrawNode& node, const Transform& px) {
        if (node.shapes().empty() || node.opacity() == 0) return;
        vertices_.clear();
        indices_.clear();
        for (const auto& shape : node.shapes()) {
            scratchPoints_.clear();
            for (Vec2 p : shape.points)
                scratchPoints_.push_back(px.apply(p));
            appendFan(scratchPoints_, withOpacity(shape.fill, node.opacity()));
            if (shape.borderWidth > 0 && shape.points.size() >= 2)
                appendBorder(shape.points, shape.borderWidth, px,
                             withOpacity(shape.border, node.opacity()));
        }
        if (vertices_.empty()) return;
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }

    // A band of the given width (node units) centred on each edge.
    void appendBorder(const std::vector<Vec2>& pts, float width, const Transform& px, Color4B c) {
        if (c.a == 0) return;
        std::vector<Vec2>& band = bandPoints_;
        band.resize(4);
        for (size_t i = 0; i < pts.size(); ++i) {
            Vec2 a = pts[i], b = pts[(i + 1) % pts.size()];
            Vec2 d = b - a;
            float len = d.length();
            if (len <= 0) continue;
            Vec2 n{-d.y / len * width * 0.5f, d.x / len * width * 0.5f};
            band[0] = px.apply(a + n);
            band[1] = px.apply(b + n);
            band[2] = px.apply(b - n);
            band[3] = px.apply(a - n);
            appendFan(band, c);
        }
    }

    // --- clipping ---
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

    // The stencil's shapes, in pixels: its draw nodes' polygons and the boxes of its pictures.
    void collectStencil(const Node& node, const Transform& px, Polygons& out) {
        if (!node.isVisible()) return;
        if (node.type() == NodeType::DrawNode) {
            for (const auto& shape : static_cast<const DrawNode&>(node).shapes()) {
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
                poly.push_back(px.apply({0, 0}));
                poly.push_back(px.apply({s.width, 0}));
                poly.push_back(px.apply({s.width, s.height}));
                poly.push_back(px.apply({0, s.height}));
            }
        }
        for (const Node* c : node.children())
            collectStencil(*c, px * c->nodeToParentTransform(), out);
    }

    SDL_Texture* target(size_t depth) {
        if (targets_.size() <= depth) targets_.resize(depth + 1, nullptr);
        if (!targets_[depth]) {
            targets_[depth] = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                SDL_TEXTUREACCESS_TARGET, width_, height_);
            if (!targets_[depth]) {
                static bool told = false;
                if (!told)
                    logWarning(std::string("clipping not drawn (no target texture): ") +
                               SDL_GetError());
                told = true;
                return nullptr;
            }
            // What the children drew is premultiplied by their alpha. Where the renderer blends
            // that (OpenGL, GLES) the target starts clear; where it cannot (the software
            // renderer) the target starts as a copy of what lies under it and replaces it.
            SDL_BlendMode premultiplied = SDL_ComposeCustomBlendMode(
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD);
            premultiplied_ = SDL_SetTextureBlendMode(targets_[depth], premultiplied) == 0;
            if (!premultiplied_) SDL_SetTextureBlendMode(targets_[depth], SDL_BLENDMODE_NONE);
            setScaleMode(targets_[depth], SDL_ScaleModeNearest);
        }
        return targets_[depth];
    }

    // A copy of what is drawn under a clipping node, for renderers without premultiplied blending.
    SDL_Texture* backdrop(size_t depth) {
        if (backdrops_.size() <= depth) backdrops_.resize(depth + 1, nullptr);
        if (!backdrops_[depth]) {
            backdrops_[depth] = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                  SDL_TEXTUREACCESS_STREAMING, width_, height_);
            if (!backdrops_[depth]) return nullptr;
            SDL_SetTextureBlendMode(backdrops_[depth], SDL_BLENDMODE_NONE);
            setScaleMode(backdrops_[depth], SDL_ScaleModeNearest);
        }
        return backdrops_[depth];
    }

    // Back to the target one level up, with its clip rectangle.
    void restoreTarget() {
        SDL_SetRenderTarget(renderer_, depth_ == 0 ? nullptr : targets_[depth_ - 1]);
        if (clips_.empty())
            SDL_RenderSetClipRect(renderer_, nullptr);
        else
            SDL_RenderSetClipRect(renderer_, &clips_.back());
    }

    // Adds the polygon cut to `bounds` as a fan whose texture coordinates map the pixel
    // rectangle (x0, y0)-(x1, y1) onto the whole texture.
    void appendMapped(const std::vector<Vec2>& poly, const Rect& bounds, float x0, float y0,
                      float x1, float y1, SDL_Color colour) {
        render::clipConvexToRect(poly, bounds, clipped_);
        appendConvex(clipped_, [&](Vec2 p) {
            return SDL_Vertex{{p.x, p.y},
                              colour,
                              {std::clamp((p.x - x0) / (x1 - x0), 0.0f, 1.0f),
                               std::clamp((p.y - y0) / (y1 - y0), 0.0f, 1.0f)}};
        });
    }

    // When the clipped children are plain upright pictures, each is drawn straight through the
    // stencil's triangles, with no target texture in between. False when that cannot be done.
    bool drawPicturesThroughStencil(const ClippingNode& clip, const Transform& px,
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
            Picture& p = picture(sprite.picture());
            if (!p.texture) continue;
            Transform t = px * c->nodeToParentTransform();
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
            vertices_.clear();
            indices_.clear();
            // Texture x runs from content x 0 to w; texture y from the top (content y = h) down.
            for (size_t i = 0; i < shapes.used; ++i)
                appendMapped(shapes.list[i], bounds, a.x, b.y, b.x, a.y, colour);
            if (vertices_.empty()) continue;
            SDL_SetTextureColorMod(p.texture, 255, 255, 255);
            SDL_SetTextureAlphaMod(p.texture, 255);
            SDL_SetTextureBlendMode(p.texture, p.opaque && sprite.opacity() >= 255
                                                   ? SDL_BLENDMODE_NONE
                                                   : SDL_BLENDMODE_BLEND);
            pickScaleMode(p.texture, box.size.width, box.size.height, p.width, p.height);
            SDL_RenderGeometry(renderer_, p.texture, vertices_.data(),
                               static_cast<int>(vertices_.size()), indices_.data(),
                               static_cast<int>(indices_.size()));
        }
        return true;
    }

    void drawClipping(const ClippingNode& clip, const Transform& px) {
        if (stencils_.size() <= level_) stencils_.resize(level_ + 1);
        Polygons& shapes = stencils_[level_];
        shapes.used = 0;
        ++level_;
        drawClipped(clip, px, shapes);
        --level_;
    }

    void drawClipped(const ClippingNode& clip, const Transform& px, Polygons& shapes) {
        const Node* stencil = clip.stencil();
        if (stencil) collectStencil(*stencil, px * stencil->nodeToParentTransform(), shapes);
        if (shapes.empty()) {
            // Nothing is stencilled: all shows when inverted, nothing otherwise.
            if (clip.isInverted()) drawChildren(clip, px);
            return;
        }

        // The region the children can show in: the stencil's box, or everything when inverted.
        SDL_Rect region{0, 0, width_, height_};
        if (!clip.isInverted()) {
            float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
            for (size_t i = 0; i < shapes.used; ++i)
                for (Vec2 p : shapes.list[i]) {
                    x0 = std::min(x0, p.x);
                    y0 = std::min(y0, p.y);
                    x1 = std::max(x1, p.x);
                    y1 = std::max(y1, p.y);
                }
            int ix0 = std::max(0, pixelInt(std::floor(x0)));
            int iy0 = std::max(0, pixelInt(std::floor(y0)));
            int ix1 = std::min(width_, pixelInt(std::ceil(x1)));
            int iy1 = std::min(height_, pixelInt(std::ceil(y1)));
            if (ix1 <= ix0 || iy1 <= iy0) return;
            region = {ix0, iy0, ix1 - ix0, iy1 - iy0};
        }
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
            backdropPixels_.resize(static_cast<size_t>(region.w) * static_cast<size_t>(region.h));
            if (!under ||
                SDL_RenderReadPixels(renderer_, &region, SDL_PIXELFORMAT_ARGB8888,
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
        SDL_SetRenderTarget(renderer_, t);
        ++depth_;
        clips_.push_back(region);
        SDL_RenderSetClipRect(renderer_, &region);
        if (under) {
            SDL_RenderCopy(renderer_, under, &region, &region);
        } else {
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
            SDL_RenderFillRect(renderer_, &region);
        }
        drawChildren(clip, px);

        Rect bounds(static_cast<float>(region.x), static_cast<float>(region.y),
                    static_cast<float>(region.w), static_cast<float>(region.h));
        const float w = static_cast<float>(width_), h = static_cast<float>(height_);
        if (clip.isInverted()) {
            // The stencil shows what was under it: the backdrop put back, or a clear hole.
            vertices_.clear();
            indices_.clear();
            if (under) {
                for (size_t i = 0; i < shapes.used; ++i)
                    appendMapped(shapes.list[i], bounds, 0, 0, w, h, {255, 255, 255, 255});
                SDL_RenderGeometry(renderer_, under, vertices_.data(),
                                   static_cast<int>(vertices_.size()), indices_.data(),
                                   static_cast<int>(indices_.size()));
            } else {
                for (size_t i = 0; i < shapes.used; ++i)
                    appendFan(shapes.list[i], {0, 0, 0, 0});
                SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
                SDL_RenderGeometry(renderer_, nullptr, vertices_.data(),
                                   static_cast<int>(vertices_.size()), indices_.data(),
                                   static_cast<int>(indices_.size()));
            }
        }
        clips_.pop_back();
        --depth_;
        restoreTarget();

        if (clip.isInverted()) {
            SDL_Rect src = region;
            SDL_RenderCopy(renderer_, t, &src, &src);
            return;
        }
        // Draw what the children drew through the stencil's triangles.
        vertices_.clear();
        indices_.clear();
        for (size_t i = 0; i < shapes.used; ++i)
            appendMapped(shapes.list[i], bounds, 0, 0, w, h, {255, 255, 255, 255});
        if (vertices_.empty()) return;
        SDL_RenderGeometry(renderer_, t, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
    }

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;
    Assets& assets_;
    int width_ = 0, height_ = 0;
    Transform toPixels_;
    unsigned long long frame_ = 0;
    unsigned long long sweptAt_ = 0;  // the screen stack's changes() at the last release

    std::unordered_map<std::string, Picture> pictures_;
    std::unordered_map<const Label*, LabelTexture> labels_;
    SDL_Texture* dot_ = nullptr;
    std::vector<SDL_Texture*> targets_, backdrops_;
    std::vector<uint32_t> backdropPixels_;
    bool premultiplied_ = false;
    std::vector<SDL_Rect> clips_;
    size_t depth_ = 0;
    std::deque<Polygons> stencils_;  // one per nesting level; a deque keeps references valid
    size_t level_ = 0;

    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<int> quadIndices_;
    std::vector<Vec2> scratchPoints_, clipped_, bandPoints_;
};

void startImages() {
    static bool started = false;
    if (started) return;
    started = true;
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::forWindow(SDL_Window* window, bool vsync, Assets& assets,
                                                    Size design, std::string* error) {
    if (!window) {
        if (error) *error = "no window to draw in";
        return nullptr;
    }
    startImages();
    // Our drawing goes only through SDL_Renderer, so batching is safe whatever driver is chosen.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        if (error) *error = std::string("cannot make a renderer: ") + SDL_GetError();
        return nullptr;
    }
    return std::make_unique<SdlRendererImpl>(r, nullptr, assets, design);
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(int width, int height, Assets& assets,
                                                    Size design, std::string* error) {
    if (width <= 0 || height <= 0 || width > 16384 || height > 16384) {
        if (error)
            *error = "bad output size " + std::to_string(width) + " x " + std::to_string(height);
        return nullptr;
    }
    startImages();
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888);
    if (!s) {
        if (error) *error = std::string("cannot make the drawing surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::make_unique<SdlRendererImpl>(r, s, assets, design);
}

void SdlRenderer::installTextMetrics() {
    metricsForGood = true;
    Label::setMeasurer(measureText);
}

}  // namespace engine::sdl
