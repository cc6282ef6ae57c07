// Labels: each label's text rendered once into a texture (white, tinted when drawn) at the
// output's pixel density, made again when the text, font, size or density changes, and let go
// when the label is no longer shown.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/geometry.h"
#include "engine/sdl/draw_helpers.h"

namespace engine {
class Assets;
class Label;
}  // namespace engine

namespace engine::sdl {

class TextPainter {
  public:
    TextPainter(const Canvas& canvas, Assets& assets) : canvas_(canvas), assets_(assets) {}
    ~TextPainter();
    TextPainter(const TextPainter&) = delete;
    TextPainter& operator=(const TextPainter&) = delete;

    // Draws the label whose node-to-pixels transform is `px`; `design` is the design area
    // stretched to the canvas.
    void draw(const Label& label, const Transform& px, Size design);
    // Lets go of the texts last drawn more than `age` frames before the canvas's frame.
    void evict(unsigned long long age);
    // Lets go of the texts of every label not in `labels`.
    void keepOnly(const std::unordered_set<const Label*>& labels);

  private:
    struct Texture {
        SDL_Texture* texture = nullptr;
        unsigned revision = 0;
        std::string text, font;
        float size = 0;
        float scale = 1;  // texture pixels per design unit
        unsigned long long lastUsed = 0;
    };

    const Canvas& canvas_;
    Assets& assets_;
    std::unordered_map<const Label*, Texture> labels_;
};

}  // namespace engine::sdl
