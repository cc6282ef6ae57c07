// The renderer on SDL_Renderer: walks a node tree in drawing order and hands each kind of node to
// the part that draws it (pictures, text, shapes and particles, clipping), stretched from the
// design area to the output (exact fit). It also decides when the caches let go of what they hold.
#include "engine/sdl/sdl_renderer.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_syswm.h>
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <cstring>
#include <unordered_set>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/particles.h"
#include "engine/progress_timer.h"
#include "engine/render/damage.h"
#include "engine/screens.h"
#include "engine/sdl/clip_painter.h"
#include "engine/sdl/draw_helpers.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/picture_cache.h"
#include "engine/sdl/png_file.h"
#include "engine/sdl/shape_painter.h"
#include "engine/sdl/text_painter.h"
#include "engine/sdl/textured_quad.h"
#include "engine/sprite.h"

namespace engine::sdl {

namespace {

// Caches drop what has not been drawn for this many frames (texts five times sooner).
constexpr unsigned long long kEvictAfterFrames = 1800;
// Ages are checked only on multiples of this, so an unused picture goes 1801 to 1920 frames after
// its last use. Frames count when drawn: while a still screen needs no redraw, nothing ages.
constexpr unsigned long long kSweepEvery = 120;

// The label measurer is one setting for the whole program: the first renderer installs it and the
// last one removes it. The count is a plain int, so renderers belong on one thread.
int livingRenderers = 0;
bool metricsForGood = false;  // installed for the whole run: renderers leave them in place

// SDL objects must go back through SDL's own calls; the default deleter of unique_ptr would use
// delete on them.
struct DestroyRenderer {
    void operator()(SDL_Renderer* r) const { SDL_DestroyRenderer(r); }
};
struct FreeSurface {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// The names of the pictures and the labels that the tree under `node` shows.
void collectUsed(const Node& node, std::unordered_set<std::string>& pictures,
                 std::unordered_set<const Label*>& labels) {
    // Visibility is not looked at, so a hidden node keeps its picture and can be shown again
    // without a reload.
    switch (node.type()) {
        case NodeType::Sprite:
            pictures.insert(static_cast<const Sprite&>(node).picture());
            break;
        case NodeType::MenuButton: {
            auto& button = static_cast<const MenuButton&>(node);
            pictures.insert(button.normalPicture());
            // Both pictures are kept whatever the button's state, so a press right after a release
            // does not have to load one.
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
            // Labels are collected by address, so two labels with the same text are two entries.
            labels.insert(static_cast<const Label*>(&node));
            break;
        default:
            break;
    }
    for (const Node* child : node.children())
        collectUsed(*child, pictures, labels);
}

// The tiles what changed is gathered on, in output pixels.
constexpr int kDamageTile = 32;
// In the browser, frames of more parts than this are drawn whole.
constexpr size_t kMostPartsInBrowser = 4;

// How the output keeps its last frame, so that a frame may draw again only what changed.
enum class Kept {
    No,             // every frame is drawn whole (a window that swaps its buffers)
    WindowSurface,  // the software renderer on a window's surface, drawn whole and shown by
                    // rectangles
    CopyToWindow,   // OpenGL drawn in software (Mesa): the back buffer copied to the window by
                    // rectangles (GLX_MESA_copy_sub_buffer), never swapped
    Preserved,      // WebGL with a preserved drawing buffer
};

#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
// glXCopySubBufferMESA(Display*, GLXDrawable, x, y, width, height), looked up at run time.
using CopySubBuffer = void (*)(void*, unsigned long, int, int, int, int);
#endif

class SdlRendererImpl final : public SdlRenderer {
  public:
    // The renderer draws into `surface` when it has one (offscreen), and frees it.
    SdlRendererImpl(SDL_Renderer* renderer, SDL_Surface* surface, Assets& assets, Size design)
        : surface_(surface),
          renderer_(renderer),
          pictures_(renderer, assets),
          text_(canvas_, assets),
          shapes_(canvas_, batch_, pictures_),
          clipping_(canvas_, batch_, pictures_,
                    [this](const Node& node, const Transform& px) { drawChildren(node, px); }) {
        canvas_.renderer = renderer;
        design_ = design;
        if (++livingRenderers == 1) Label::setMeasurer(measureText);
        updateOutputSize();
        kept_ = surface ? Kept::No : findKept();
        // On a window that draws every frame whole the frame costs what it did (a graphics
        // card draws a whole frame for next to nothing); offscreen, for tests that compare.
        stillKept_ = surface != nullptr || kept_ != Kept::No;
    }

    ~SdlRendererImpl() override {
        if (still_) SDL_DestroyTexture(still_);
        if (--livingRenderers == 0 && !metricsForGood) Label::setMeasurer(nullptr);
    }

    void drawFrame(const ScreenStack& screens) override {
        if (screens.changes() != sweptAt_ && !screens.inTransition()) {
            sweptAt_ = screens.changes();
            releaseUnused(screens);
        }
        beginFrame();
        if (Screen* shown = screens.fadeShownScreen()) {
            prepareStill(*shown);
            drawScene(*shown);
        }
        if (screens.inTransition()) {
            float black = std::clamp(screens.fadeBlackness(), 0.0f, 1.0f);
            SDL_SetRenderDrawBlendMode(renderer(), SDL_BLENDMODE_BLEND);
            SDL_SetRenderDrawColor(renderer(), 0, 0, 0, toByte(black));
            SDL_RenderFillRect(renderer(), nullptr);
        }
        noteStretch(true);
        endFrame();
    }

    void drawTree(const Node& root) override {
        beginFrame();
        usingStill_ = false;
        drawRoot(root);
        noteStretch(true);
        endFrame();
    }

    bool keepsFrame() const override { return kept_ != Kept::No; }

    void setStillPart(bool has, const Node* firstMoving, uint64_t signature) override {
        stillWanted_ = has && stillKept_;
        firstMoving_ = firstMoving;
        stillSignature_ = signature;
    }

    // Whether the still part is kept as a picture at all (tests compare with and without).
    void keepStillPart(bool keep) override { stillKept_ = keep; }

    Rect opaqueCore(const Node& node) const override {
        if (node.opacity() < 255) return {};
        Size size = node.contentSize();
        if (node.type() == NodeType::ColorLayer) {
            if (static_cast<const ColorLayer&>(node).color().a < 255) return {};
            return {0, 0, size.width, size.height};
        }
        if (node.type() != NodeType::Sprite) return {};
        const std::string& name = static_cast<const Sprite&>(node).picture();
        Rect core = coreOf(pictures_.held(name), size);
        // Drawn with either the picture or its sharper copy, as the scale says: both must hide.
        if (const Picture* sharper = pictures_.heldSharper(name)) {
            Rect other = coreOf(sharper, size);
            float x0 = std::max(core.minX(), other.minX()),
                  x1 = std::min(core.maxX(), other.maxX());
            float y0 = std::max(core.minY(), other.minY()),
                  y1 = std::min(core.maxY(), other.maxY());
            if (x1 <= x0 || y1 <= y0) return {};
            core = {x0, y0, x1 - x0, y1 - y0};
        }
        return core;
    }

    // A picture's opaque core in the space of a node of that content size.
    static Rect coreOf(const Picture* p, Size size) {
        if (!p || !p->texture || p->coreW <= 0 || p->coreH <= 0) return {};
        const float kx = size.width / static_cast<float>(p->width);
        const float ky = size.height / static_cast<float>(p->height);
        // Picture rows run down, the node's y up.
        return {static_cast<float>(p->coreX) * kx,
                size.height - static_cast<float>(p->coreY + p->coreH) * ky,
                static_cast<float>(p->coreW) * kx, static_cast<float>(p->coreH) * ky};
    }

    void drawChanged(const ScreenStack& screens, const std::vector<Rect>& damage) override {
        if (kept_ == Kept::No || screens.inTransition()) {
            drawFrame(screens);
            return;
        }
        int w = width(), h = height();
        updateOutputSize();
        if (w != width() || h != height()) {
            drawFrame(screens);
            return;
        }
        // What changed, in pixels, a little wider for sampling and rounding at the edges.
        boxes_.clear();
        for (const Rect& r : damage) {
            Rect px = toPixels_.applyRect(r);
            boxes_.push_back({px.minX() - 2, px.minY() - 2, px.size.width + 4, px.size.height + 4});
        }
        parts_ = render::tileCover(boxes_, width(), height(), kDamageTile);
        if (kept_ == Kept::Preserved && parts_.size() > kMostPartsInBrowser) {
            // In the browser the page's own time goes on the calls, not the pixels (the GPU
            // process fills them): many parts, each its own pass over the tree, cost more than
            // one whole frame.
            drawFrame(screens);
            return;
        }
        if (kept_ == Kept::WindowSurface) {
            // The software renderer's stretched copies sample differently when cut by a clip
            // rectangle, so its frame is drawn whole; only the changed parts are shown.
            drawFrame(screens);
            partial_ = true;
            return;
        }
        ++canvas_.frame;
        Screen* shown = screens.fadeShownScreen();
        if (shown) prepareStill(*shown);
        SDL_SetRenderTarget(renderer(), nullptr);
        for (const render::PixelRect& part : parts_) {
            SDL_Rect clip{part.x, part.y, part.w, part.h};
            canvas_.drawn = clip;
            SDL_RenderSetClipRect(renderer(), &clip);
            if (!usingStill_) {
                SDL_SetRenderDrawBlendMode(renderer(), SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(renderer(), 0, 0, 0, 255);
                SDL_RenderFillRect(renderer(), &clip);
            }
            clipping_.beginFrame(&clip);
            if (shown) drawScene(*shown);
        }
        SDL_RenderSetClipRect(renderer(), nullptr);
        canvas_.drawn = {0, 0, width(), height()};
        noteStretch(false);
        endFrame();
        partial_ = true;
    }

    void present() override {
        const bool partial = partial_;
        partial_ = false;
        switch (kept_) {
            case Kept::WindowSurface:
                SDL_RenderFlush(renderer());
                if (SDL_Window* window = SDL_RenderGetWindow(renderer())) {
                    if (!partial) {
                        SDL_UpdateWindowSurface(window);
                    } else if (!parts_.empty()) {
                        rects_.clear();
                        for (const auto& p : parts_)
                            rects_.push_back({p.x, p.y, p.w, p.h});
                        SDL_UpdateWindowSurfaceRects(window, rects_.data(),
                                                     static_cast<int>(rects_.size()));
                    }
                }
                return;
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
            case Kept::CopyToWindow: {
                SDL_RenderFlush(renderer());
                if (!partial) {
                    copySubBuffer_(display_, drawable_, 0, 0, width(), height());
                } else {
                    // GL counts rows from the bottom.
                    for (const auto& p : parts_)
                        copySubBuffer_(display_, drawable_, p.x, height() - p.y - p.h, p.w, p.h);
                }
                return;
            }
#endif
            default:
                SDL_RenderPresent(renderer());
        }
    }

    bool presentWaitsForDisplay() const override {
        return kept_ != Kept::CopyToWindow && kept_ != Kept::WindowSurface;
    }

    bool savePNG(const std::filesystem::path& file, std::string* error) override {
        // The offscreen surface is read directly, so draws still queued by batching have to reach
        // it first.
        SDL_RenderFlush(renderer());
        SDL_Surface* shot = surface_.get();
        if (!shot) {
            // A window renderer has no surface of its own, so its pixels are copied into a
            // temporary one.
            shot = SDL_CreateRGBSurfaceWithFormat(0, width(), height(), 32, SDL_PIXELFORMAT_RGB888);
            if (!shot || SDL_RenderReadPixels(renderer(), nullptr, SDL_PIXELFORMAT_RGB888,
                                              shot->pixels, shot->pitch) != 0) {
                if (error) *error = std::string("cannot read the picture drawn: ") + SDL_GetError();
                if (shot) SDL_FreeSurface(shot);
                return false;
            }
        }
        const bool ok = writePNG(shot, file, error);
        // Frees the temporary copy only; surface_ is still being drawn into.
        if (shot != surface_.get()) SDL_FreeSurface(shot);
        return ok;
    }

    Color4B readPixel(int x, int y) override {
        SDL_RenderFlush(renderer());
        // Alpha 0 marks a failed read, here and below; a pixel that was read comes back with alpha
        // 255.
        if (x < 0 || y < 0 || x >= width() || y >= height()) return {0, 0, 0, 0};
        Uint32 pixel = 0;
        const SDL_PixelFormat* format = nullptr;
        SDL_PixelFormat* owned = nullptr;
        if (SDL_Surface* s = surface_.get()) {
            if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
            const uint8_t* row =
                static_cast<const uint8_t*>(s->pixels) + static_cast<size_t>(y) * s->pitch;
            // The offscreen surface has 32 bits a pixel, hence the 4. Pixel (3, 2) with a pitch of
            // 400 starts at byte 2 * 400 + 3 * 4 = 812.
            SDL_memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
            if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
            format = s->format;
        } else {
            SDL_Rect r{x, y, 1, 1};
            if (SDL_RenderReadPixels(renderer(), &r, SDL_PIXELFORMAT_ARGB8888, &pixel, 4) != 0)
                return {0, 0, 0, 0};
            // Allocated here and freed below through `owned`; the format in the other branch
            // belongs to the surface and must not be freed.
            owned = SDL_AllocFormat(SDL_PIXELFORMAT_ARGB8888);
            format = owned;
        }
        Color4B c;
        SDL_GetRGBA(pixel, format, &c.r, &c.g, &c.b, &c.a);
        c.a = 255;  // the output is opaque, whatever its buffer keeps in the alpha bits
        if (owned) SDL_FreeFormat(owned);
        return c;
    }

    int outputWidth() const override {
        return width();
    }
    int outputHeight() const override {
        return height();
    }
    SDL_Renderer* sdlRenderer() override {
        return renderer();
    }
    std::vector<std::string> picturesHeld() const override {
        return pictures_.names();
    }
    float sharperStretch() const override {
        const float output = static_cast<float>(width()) * static_cast<float>(height());
        return shownArea_ >= output / 2 ? shownStretch_ : 0;
    }

  private:
    SDL_Renderer* renderer() const {
        return renderer_.get();
    }
    int width() const {
        return canvas_.width;
    }
    int height() const {
        return canvas_.height;
    }

    // Whether (and how) the window keeps what was drawn from one frame to the next.
    Kept findKept() {
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer(), &info) != 0 || !info.name) return Kept::No;
        SDL_Window* window = SDL_RenderGetWindow(renderer());
        if (!window) return Kept::No;
        const char* choice = SDL_getenv("CASEFILE_KEPT_FRAME");  // "0": every frame whole
        if (choice && std::strcmp(choice, "0") == 0) return Kept::No;
        if (std::strcmp(info.name, "software") == 0) return Kept::WindowSurface;
#ifdef __EMSCRIPTEN__
        EmscriptenWebGLContextAttributes attributes;
        EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_get_current_context();
        if (context &&
            emscripten_webgl_get_context_attributes(context, &attributes) ==
                EMSCRIPTEN_RESULT_SUCCESS &&
            attributes.preserveDrawingBuffer)
            return Kept::Preserved;
#elif defined(SDL_VIDEO_DRIVER_X11)
        // Only where OpenGL is drawn in software: there a whole frame costs its pixels, and the
        // copy to the window is itself a picture's worth. A graphics card draws a whole frame
        // for next to nothing.
        if (std::strcmp(info.name, "opengl") != 0) return Kept::No;
        SDL_SysWMinfo wm;
        SDL_VERSION(&wm.version);
        if (!SDL_GetWindowWMInfo(window, &wm) || wm.subsystem != SDL_SYSWM_X11) return Kept::No;
        using GetString = const unsigned char* (*)(unsigned);
        using QueryExtensions = const char* (*)(void*, int);
        auto glGetString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
        auto queryExtensions =
            reinterpret_cast<QueryExtensions>(SDL_GL_GetProcAddress("glXQueryExtensionsString"));
        auto copy = reinterpret_cast<CopySubBuffer>(SDL_GL_GetProcAddress("glXCopySubBufferMESA"));
        if (!glGetString || !queryExtensions || !copy) return Kept::No;
        const auto* drawing = reinterpret_cast<const char*>(glGetString(0x1F01));  // GL_RENDERER
        const char* extensions =
            queryExtensions(wm.info.x11.display, DefaultScreen(wm.info.x11.display));
        if (!drawing || !extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer"))
            return Kept::No;
        if (!std::strstr(drawing, "llvmpipe") && !std::strstr(drawing, "softpipe") &&
            !std::strstr(drawing, "Software Rasterizer"))
            return Kept::No;
        display_ = wm.info.x11.display;
        drawable_ = wm.info.x11.window;
        copySubBuffer_ = copy;
        return Kept::CopyToWindow;
#endif
        return Kept::No;
    }

    // --- frame ---
    void updateOutputSize() {
        int w = 0, h = 0;
        if (SDL_GetRendererOutputSize(renderer(), &w, &h) != 0 || w <= 0 || h <= 0) {
            w = surface_ ? surface_->w : 1;
            h = surface_ ? surface_->h : 1;
        }
        if (w != width() || h != height()) {
            clipping_.outputResized();
            if (still_) SDL_DestroyTexture(still_);
            still_ = nullptr;
        }
        canvas_.width = w;
        canvas_.height = h;
        float dw = design_.width > 0 ? design_.width : 1,
              dh = design_.height > 0 ? design_.height : 1;
        // Design (y up) to pixels (y down), stretched to the whole output.
        toPixels_ = {static_cast<float>(w) / dw,  0, 0,
                     -static_cast<float>(h) / dh, 0, static_cast<float>(h)};
    }

    void beginFrame() {
        ++canvas_.frame;
        updateOutputSize();
        canvas_.drawn = {0, 0, width(), height()};
        partial_ = false;
        SDL_SetRenderTarget(renderer(), nullptr);
        SDL_RenderSetClipRect(renderer(), nullptr);
        SDL_SetRenderDrawColor(renderer(), 0, 0, 0, 255);
        SDL_RenderClear(renderer());
        clipping_.beginFrame();
    }

    void endFrame() {
        // Queued draws run before the eviction below may destroy textures.
        SDL_RenderFlush(renderer());
        if (canvas_.frame % kSweepEvery == 0) {
            pictures_.evict(canvas_.frame, kEvictAfterFrames);
            text_.evict(kEvictAfterFrames / 5);
        }
    }

    // Once a screen has been left (the next one runs, no fade is left), the pictures and texts
    // that no screen on the stack shows any more are let go; what the next screen shows too stays.
    void releaseUnused(const ScreenStack& screens) {
        std::unordered_set<std::string> pictures;
        std::unordered_set<const Label*> labels;
        for (const Screen* screen : screens.stack())
            collectUsed(*screen, pictures, labels);
        // Both sets are complete before anything is dropped: releasing screen by screen would
        // throw away pictures that another screen on the stack still shows.
        pictures_.keepOnly(pictures);
        text_.keepOnly(labels);
    }

    // --- the still part: what is drawn before the first node that moves, kept as one picture
    // of the output's size, drawn exactly as it would be on the output (from black, the same
    // blending), then copied over unblended ---
    void prepareStill(const Node& root) {
        usingStill_ = false;
        if (!stillWanted_) return;
        if (!still_) {
            still_ = SDL_CreateTexture(renderer(), SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_TARGET, width(), height());
            if (!still_) {
                stillKept_ = false;
                return;
            }
            SDL_SetTextureBlendMode(still_, SDL_BLENDMODE_NONE);
            setScaleMode(still_, SDL_ScaleModeNearest);
            stillValid_ = false;
        }
        if (!stillValid_ || stillBuilt_ != stillSignature_) {
            const SDL_Rect saved = canvas_.drawn;
            canvas_.drawn = {0, 0, width(), height()};
            SDL_SetRenderTarget(renderer(), still_);
            SDL_RenderSetClipRect(renderer(), nullptr);
            SDL_SetRenderDrawBlendMode(renderer(), SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer(), 0, 0, 0, 255);
            SDL_RenderClear(renderer());
            clipping_.beginFrame(nullptr, still_);
            pass_ = Pass::StillOnly;
            reached_ = false;
            drawRoot(root);
            pass_ = Pass::All;
            SDL_SetRenderTarget(renderer(), nullptr);
            clipping_.beginFrame();
            canvas_.drawn = saved;
            stillBuilt_ = stillSignature_;
            stillValid_ = true;
            stillArea_ = pictures_.sharperArea(canvas_.frame);
            stillStretch_ = pictures_.sharperStretch(canvas_.frame);
        }
        usingStill_ = true;
    }

    // What the picture now shown drew from sharper copies (see sharperStretch): this frame's,
    // with the still picture's when it is shown; a frame drawn in parts that drew none keeps the
    // last (the scene under them did not change).
    void noteStretch(bool wholeScene) {
        float area = pictures_.sharperArea(canvas_.frame);
        float stretch = pictures_.sharperStretch(canvas_.frame);
        if (usingStill_ && stillArea_ > area) area = stillArea_, stretch = stillStretch_;
        if (area > 0 || wholeScene || usingStill_) shownArea_ = area, shownStretch_ = stretch;
    }

    // The scene over the part being drawn (the clip rectangle set): the still picture and the
    // rest over it, or the whole scene.
    void drawScene(const Node& root) {
        if (!usingStill_) {
            drawRoot(root);
            return;
        }
        const SDL_Rect part = canvas_.drawn;
        SDL_RenderCopy(renderer(), still_, &part, &part);
        pass_ = Pass::MovingOnly;
        reached_ = false;
        drawRoot(root);
        pass_ = Pass::All;
    }

    // --- the walk ---
    void drawRoot(const Node& root) {
        // The root may sit inside a larger tree; its parent's world transform puts it where it
        // would appear there.
        Transform parent = root.parent() ? root.parent()->nodeToWorldTransform() : Transform{};
        drawNode(root, toPixels_ * parent);
    }

    // Children with a negative z-order behind the node, the rest in front, in drawing order.
    void drawNode(const Node& node, const Transform& parentPixels) {
        if (&node == firstMoving_) reached_ = true;
        if (pass_ == Pass::StillOnly && reached_) return;
        if (!node.isVisible()) return;
        Transform px = parentPixels * node.nodeToParentTransform();
        if (node.type() == NodeType::ClippingNode) {
            // A clipping node is still or moving as a whole.
            if (pass_ == Pass::MovingOnly && !reached_) return;
            clipping_.draw(static_cast<const ClippingNode&>(node), px);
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

    // Draws the children in list order and not the node itself, whatever their z-order.
    void drawChildren(const Node& node, const Transform& px) {
        for (const Node* c : node.children())
            drawNode(*c, px);
    }

    // Whether a node's box (its content, `by` pixels wider) reaches the part being drawn.
    bool reaches(const Node& node, const Transform& px, float by = 0) const {
        Size s = node.contentSize();
        Rect r = px.applyRect({0, 0, s.width, s.height});
        return canvas_.reaches(r.minX() - by, r.minY() - by, r.maxX() + by, r.maxY() + by);
    }

    void drawSelf(const Node& node, const Transform& px) {
        if (pass_ == Pass::MovingOnly && !reached_) return;
        if (pass_ == Pass::StillOnly && reached_) return;
        switch (node.type()) {
            case NodeType::ColorLayer:
            case NodeType::Sprite:
            case NodeType::MenuButton:
                if (!reaches(node, px, 1)) return;
                break;
            case NodeType::Label:
                // Text may reach a little past its box (as the redraw check allows for).
                if (!reaches(node, px,
                             4 + 0.2f *
                                     std::max(node.contentSize().width, node.contentSize().height) *
                                     std::max(std::fabs(px.a) + std::fabs(px.c),
                                              std::fabs(px.b) + std::fabs(px.d))))
                    return;
                break;
            default:
                break;
        }
        switch (node.type()) {
            case NodeType::ColorLayer: {
                auto& layer = static_cast<const ColorLayer&>(node);
                Color4B c = layer.color();
                shapes_.fillRect(px, node.contentSize(),
                                 {c.r, c.g, c.b, scaleAlpha(c.a, node.opacity())});
                break;
            }
            case NodeType::Sprite: {
                auto& sprite = static_cast<const Sprite&>(node);
                if (sprite.picture().empty() || node.opacity() == 0) break;
                drawPicture(
                    canvas_,
                    pictures_.forBox(sprite.picture(), px, node.contentSize(), canvas_.frame), px,
                    node.contentSize(), sprite.color(), node.opacity());
                break;
            }
            case NodeType::MenuButton: {
                auto& button = static_cast<const MenuButton&>(node);
                const std::string& name = button.isSelected() && !button.selectedPicture().empty()
                                              ? button.selectedPicture()
                                              : button.normalPicture();
                if (name.empty() || node.opacity() == 0) break;
                drawPicture(canvas_, pictures_.forBox(name, px, node.contentSize(), canvas_.frame),
                            px, node.contentSize(), colors::white, node.opacity());
                break;
            }
            case NodeType::Label:
                text_.draw(static_cast<const Label&>(node), px, design_);
                break;
            case NodeType::ProgressTimer:
                shapes_.drawTimer(static_cast<const ProgressTimer&>(node), px);
                break;
            case NodeType::ParticleSystem:
                shapes_.drawParticles(static_cast<const ParticleSystem&>(node), px);
                break;
            case NodeType::DrawNode:
                shapes_.drawShapes(static_cast<const DrawNode&>(node), px);
                break;
            default:
                break;
        }
    }

    // Declared in this order so that everything made with the renderer goes before it, and the
    // surface it draws into after it.
    std::unique_ptr<SDL_Surface, FreeSurface> surface_;
    std::unique_ptr<SDL_Renderer, DestroyRenderer> renderer_;
    Canvas canvas_;
    Transform toPixels_;
    unsigned long long sweptAt_ = 0;  // the screen stack's changes() at the last release
    Kept kept_ = Kept::No;
    // The still part (see prepareStill).
    enum class Pass { All, StillOnly, MovingOnly };
    Pass pass_ = Pass::All;
    bool reached_ = false;  // the walk has visited firstMoving_
    bool stillKept_ = true, stillWanted_ = false, stillValid_ = false, usingStill_ = false;
    const Node* firstMoving_ = nullptr;
    uint64_t stillSignature_ = 0, stillBuilt_ = 0;
    float stillArea_ = 0, stillStretch_ = 0, shownArea_ = 0, shownStretch_ = 0;
    SDL_Texture* still_ = nullptr;
    bool partial_ = false;  // the last frame drawn was drawn in parts_
    std::vector<Rect> boxes_;
    std::vector<render::PixelRect> parts_;
    std::vector<SDL_Rect> rects_;
#if defined(SDL_VIDEO_DRIVER_X11) && !defined(__EMSCRIPTEN__)
    void* display_ = nullptr;
    unsigned long drawable_ = 0;
    CopySubBuffer copySubBuffer_ = nullptr;
#endif
    VertexBatch batch_;
    PictureCache pictures_;
    TextPainter text_;
    ShapePainter shapes_;
    ClipPainter clipping_;
};

void startImages() {
    // IMG_Init works for the whole process, so one call serves all renderers made later.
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
    // The software renderer draws into the window's own surface, shown by rectangles, rather
    // than into a texture of a hidden OpenGL renderer copied whole every frame.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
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
    // At 4 bytes a pixel, the largest size allowed, 16384 x 16384, takes 1 GiB.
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
    // The software renderer draws into the surface without owning it, so the surface must outlive
    // it and be freed separately.
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        if (error) *error = std::string("cannot make a software renderer: ") + SDL_GetError();
        // Nothing owns the surface yet; from the return below, SdlRendererImpl owns it and the
        // renderer.
        SDL_FreeSurface(s);
        return nullptr;
    }
    return std::make_unique<SdlRendererImpl>(r, s, assets, design);
}

// Works before any renderer exists. The flag is not cleared again, so the real metrics stay after
// the last renderer has gone.
void SdlRenderer::installTextMetrics() {
    metricsForGood = true;
    Label::setMeasurer(measureText);
}

}  // namespace engine::sdl
