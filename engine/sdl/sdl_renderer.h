// The renderer on SDL_Renderer: the running screens drawn through OpenGL, GLES or the software
// renderer, on a window or on an SDL_Surface for headless screenshots.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/geometry.h"
#include "engine/render/renderer.h"

struct SDL_Window;
struct SDL_Renderer;

namespace engine {
class Assets;
}

namespace engine::sdl {

class SdlRenderer : public Renderer {
  public:
    // A renderer for a window (vsync when `vsync`) drawing the design area `design` with the
    // pictures and fonts of `assets`; nothing (and a message) when it cannot be made.
    static std::unique_ptr<SdlRenderer> forWindow(SDL_Window* window, bool vsync, Assets& assets,
                                                  Size design, std::string* error = nullptr);
    // A software renderer drawing into a surface of the given pixel size (no display needed).
    static std::unique_ptr<SdlRenderer> offscreen(int width, int height, Assets& assets,
                                                  Size design, std::string* error = nullptr);

    virtual SDL_Renderer* sdlRenderer() = 0;
    // Whether presenting waits for the display (vsync); when it does not, the caller paces.
    virtual bool presentWaitsForDisplay() const = 0;
    // Whether the part of a frame that stood still is kept as one picture (setStillPart); on
    // by default. Tests turn it off to compare.
    virtual void keepStillPart(bool keep) = 0;
    // The names of the pictures held as textures now, sorted (for tests and diagnostics).
    virtual std::vector<std::string> picturesHeld() const = 0;
    // How many output pixels one texel covered in the last frame drawn, of the largest picture
    // drawn from its sharper copy, when that picture covered at least half the output (a scene;
    // 0 otherwise: a small thing growing for a moment does not count). Above the output's own
    // pixels per design unit, the scene is drawn larger than the design's (zoomed): an output
    // that can have more pixels (the browser's canvas) shows it sharper with them.
    virtual float sharperStretch() const = 0;

    // Labels are measured with the real font metrics while a renderer exists. A program that
    // builds screens before (or without) making a renderer calls this first, so that every label
    // is measured the same way for the whole run.
    static void installTextMetrics();
};

}  // namespace engine::sdl
