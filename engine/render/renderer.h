// The drawing interface: the only way anything is drawn. The back ends (engine/sdl/) make
// renderers for a window or for an offscreen surface.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"

namespace engine {

class Node;
class ScreenStack;
class Assets;

class Renderer {
  public:
    virtual ~Renderer() = default;

    // Draws the screen stack's visible state (top screen, or the fade) stretched to the output.
    virtual void drawFrame(const ScreenStack& screens) = 0;
    // Draws one node tree (tests and benchmarks).
    virtual void drawTree(const Node& root) = 0;
    virtual void present() = 0;
    // Whether the output still holds the last frame drawn when the next one starts, so that a
    // frame may draw again only what changed (drawChanged).
    virtual bool keepsFrame() const { return false; }
    // What the renderer visits before `firstMoving` (everything when it is null) has stood still
    // for a few frames, and `signature` changes whenever that part does (RedrawCheck's
    // firstMoving and stillSignature): a renderer may keep it as one picture and draw only the
    // rest over it. `has` false: nothing stood still.
    virtual void setStillPart(bool has, const Node* firstMoving, uint64_t signature) {
        (void)has, (void)firstMoving, (void)signature;
    }
    // The part of a node's content (its own space) that the renderer draws fully opaque, hiding
    // whatever was drawn under it; empty when none is known (the picture is not loaded yet, or
    // has see-through pixels everywhere).
    virtual Rect opaqueCore(const Node& node) const {
        (void)node;
        return {};
    }
    // Draws again only the parts of the output under `damage` (design space, y up, as a
    // RedrawCheck answers it) over the last frame drawn; present() then shows what was drawn.
    // Where the output does not keep its frame, the whole frame is drawn.
    virtual void drawChanged(const ScreenStack& screens, const std::vector<Rect>& damage) {
        (void)damage;
        drawFrame(screens);
    }
    // Writes what was drawn last to a PNG file; false with a message on failure. On a window,
    // call it before present(): what a window shows after presenting is the system's.
    virtual bool savePNG(const std::filesystem::path& file, std::string* error = nullptr) = 0;
    // Reads one pixel of what was drawn last (output pixel coordinates, y down); RGBA, alpha
    // always 255 inside the output, all zero outside it. On a window: before present().
    virtual Color4B readPixel(int x, int y) = 0;

    // Output size in pixels (a window's drawable size, which on a high-density display is larger
    // than its size in window points), and the exact-fit mapping between output and design space.
    // Mouse and finger positions come in window points: map them with the free outputToDesign
    // below and the window's size in points.
    virtual int outputWidth() const = 0;
    virtual int outputHeight() const = 0;
    // An output pixel point (y down) to a design point (y up).
    Vec2 outputToDesign(Vec2 pixel) const;
    Size designSize() const { return design_; }

  protected:
    Size design_;
};

// Makes a renderer that draws into a picture of its own, `width` x `height` pixels, with no window
// (headless shots); nothing, and a message, when it cannot. A back end that can draw so hands one
// to whatever runs screens without a window (the SDL back end's is SdlRenderer::offscreen).
using OffscreenRendererFactory = std::function<std::unique_ptr<Renderer>(
    int width, int height, Assets& assets, Size design, std::string* error)>;

// An output point (y down) of an output of the given size to a design point (y up), exact fit.
Vec2 outputToDesign(Vec2 pixel, int outputWidth, int outputHeight, Size design);

}  // namespace engine
