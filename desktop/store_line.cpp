/*
 * Watches the store for a change between trouble and no trouble, and keeps a line of text for a
 * few seconds after each change. update sets or clears the text and its end time; draw only reads
 * the text and paints it on a band along the bottom edge.
 */
#include "desktop/store_line.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>

#include "engine/sdl/fonts.h"
#include "engine/settings.h"
#include "engine/store_lines.h"
#include "game/tables/AssetNames.h"

namespace desktop {

// Trouble seen at 10 s shows its line until 18 s; if it ends at 12 s, the other line replaces it
// until 17 s. Trouble that lasts is not announced again.
bool StoreLine::update(const engine::Settings& store, double now) {
    const bool troubled = !store.problem().empty();
    const std::string before = text_;
    if (troubled != troubled_) {
        troubled_ = troubled;
        text_ = troubled ? engine::kProgressNotKeptLine : engine::kProgressKeptAgainLine;
        until_ = now + (troubled ? kTroubleSeconds : kKeptSeconds);
    } else if (!text_.empty() && now >= until_) {
        text_.clear();
    }
    return text_ != before;
}

void StoreLine::draw(SDL_Renderer* renderer) const {
    if (text_.empty() || !renderer) return;
    int width = 0, height = 0;
    if (SDL_GetRendererOutputSize(renderer, &width, &height) != 0 || width <= 0) return;
    // A size that reads on a small window and does not shout on a large one.
    const float size = std::clamp(height / 34.0f, 11.0f, 40.0f);
    TTF_Font* font = engine::sdl::openFont(assets_, asset_names::kDefaultFont, size);
    if (!font) return;
    SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, text_.c_str(), {255, 255, 255, 255},
                                                       static_cast<Uint32>(width * 0.9));
    if (!text) return;
    SDL_Texture* texture = SDL_CreateTextureFromSurface(renderer, text);
    // An output 680 pixels high gives size 20 and pad 12, so the band is 24 pixels taller than the
    // text.
    const int pad = static_cast<int>(size * 0.6f);
    const SDL_Rect band{0, height - text->h - 2 * pad, width, text->h + 2 * pad};
    const SDL_Rect at{(width - text->w) / 2, band.y + pad, text->w, text->h};
    // The rectangles above needed the surface's size; freeing it here covers the early return too.
    SDL_FreeSurface(text);
    if (!texture) return;
    // The drawing state of the game's renderer is left as it was found.
    SDL_BlendMode blend;
    Uint8 r, g, b, a;
    SDL_GetRenderDrawBlendMode(renderer, &blend);
    SDL_GetRenderDrawColor(renderer, &r, &g, &b, &a);
    SDL_Rect clip;
    const bool clipped = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &clip);
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer, &viewport);
    float scaleX = 1, scaleY = 1;
    SDL_RenderGetScale(renderer, &scaleX, &scaleY);
    // With scale, viewport and clip reset, the band's coordinates are plain output pixels.
    SDL_RenderSetScale(renderer, 1, 1);
    SDL_RenderSetViewport(renderer, nullptr);
    SDL_RenderSetClipRect(renderer, nullptr);

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, 20, 22, 28, 200);
    SDL_RenderFillRect(renderer, &band);
    SDL_RenderCopy(renderer, texture, nullptr, &at);
    SDL_DestroyTexture(texture);

    // The scale goes back first, because SDL reads viewport and clip rectangles in units of the
    // current scale.
    SDL_RenderSetScale(renderer, scaleX, scaleY);
    SDL_RenderSetViewport(renderer, &viewport);
    SDL_RenderSetClipRect(renderer, clipped ? &clip : nullptr);
    SDL_SetRenderDrawColor(renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(renderer, blend);
}

}  // namespace desktop
