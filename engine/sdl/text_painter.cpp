/*
 * Keeps one texture per label, looked up by the label's address, and hands it to drawPicture for
 * placing and tinting. Drawing stamps the entry with the canvas's frame and renders the text again
 * only when something it depends on has changed. Entries leave through eviction by age or through
 * the list of labels to keep, and both destroy the texture along with the entry.
 */
#include "engine/sdl/text_painter.h"

#include <SDL2/SDL_ttf.h>

#include "engine/label.h"
#include "engine/sdl/fonts.h"
#include "engine/sdl/textured_quad.h"

namespace engine::sdl {

TextPainter::~TextPainter() {
    for (auto& [label, t] : labels_)
        if (t.texture) SDL_DestroyTexture(t.texture);
}

// Text is rendered at the output's pixel density (in eighths), so that it stays sharp in a big
// window; it is drawn at its own proportions inside the label's box, placed by the anchor.
void TextPainter::draw(const Label& label, const Transform& px, Size design) {
    if (label.opacity() == 0 || label.text().empty()) return;
    float density = design.height > 0 ? static_cast<float>(canvas_.height) / design.height : 1;
    // Rounding keeps a slow window resize from rendering the text anew at each pixel: 1000 / 720
    // is 1.389 and becomes 11/8 = 1.375.
    density = std::clamp(std::round(density * 8) / 8, 0.25f, 4.0f);
    Texture& t = labels_[&label];
    t.lastUsed = canvas_.frame;
    // The text and font are compared besides the revision, since a new label may sit at the
    // address of an old one.
    if (t.revision != label.revision() || t.text != label.text() || t.font != label.font() ||
        t.size != label.fontSize() || t.scale != density) {
        if (t.texture) SDL_DestroyTexture(t.texture);
        t.texture = nullptr;
        // The key is stored before rendering is tried, so a text that fails is not tried again
        // each frame, only after a change.
        t.revision = label.revision();
        t.text = label.text();
        t.font = label.font();
        t.size = label.fontSize();
        t.scale = density;
        if (TTF_Font* font = openFont(assets_, label.font(), label.fontSize() * density)) {
            // Drawn white once; the colour is applied when drawing.
            SDL_Color white{255, 255, 255, 255};
            SDL_Surface* s = isMultiline(t.text)
                                 ? TTF_RenderUTF8_Blended_Wrapped(font, t.text.c_str(), white, 0)
                                 : TTF_RenderUTF8_Blended(font, t.text.c_str(), white);
            if (s) {
                t.texture = SDL_CreateTextureFromSurface(canvas_.renderer, s);
                SDL_FreeSurface(s);
            }
        }
    }
    if (!t.texture) return;
    int w = 0, h = 0;
    SDL_QueryTexture(t.texture, nullptr, nullptr, &w, &h);
    // Back to design units: 300 texture pixels at a density of 1.5 are 200 units wide.
    Size natural{static_cast<float>(w) / t.scale, static_cast<float>(h) / t.scale};
    Size box = label.contentSize();
    Vec2 anchor = label.anchorPoint();
    // Shares out the spare room by the anchor: a 200 wide text in a 300 wide box moves by 50 at
    // anchor 0.5 and by 100 at anchor 1.
    Transform at{1,
                 0,
                 0,
                 1,
                 (box.width - natural.width) * anchor.x,
                 (box.height - natural.height) * anchor.y};
    drawPicture(canvas_, Picture{t.texture, w, h, false, 0}, px * at, natural, label.color(),
                label.opacity());
}

void TextPainter::evict(unsigned long long age) {
    for (auto it = labels_.begin(); it != labels_.end();) {
        // With age 60 at frame 100, a text last drawn at frame 39 goes and one from frame 40
        // stays.
        if (canvas_.frame - it->second.lastUsed > age) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

void TextPainter::keepOnly(const std::unordered_set<const Label*>& labels) {
    for (auto it = labels_.begin(); it != labels_.end();) {
        // The pointers are only compared, not followed, so the label behind an entry may already
        // be gone.
        if (!labels.count(it->first)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine::sdl
