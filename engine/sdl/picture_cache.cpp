/*
 * Turns asset names into SDL textures on demand and keeps them in one map, which owns them. get()
 * is the way in: on a miss it stores what load() returns, and load() falls back to placeholder(),
 * so a name that failed is not looked up again while its entry lives. evict() and keepOnly()
 * destroy textures together with their entries, so a Picture reference from get() must not be kept
 * across them.
 */
#include "engine/sdl/picture_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>

#include "engine/assets.h"
#include "engine/sdl/fonts.h"

namespace engine::sdl {

namespace {

// A surface with no transparent pixel can be drawn without blending.
bool surfaceIsOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // Answering false when unsure costs only some blending; a wrong true would draw transparent
    // pixels solid.
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
    bool opaque = true;
    const SDL_PixelFormat* f = s->format;
    if (f->BytesPerPixel == 4) {
        for (int y = 0; y < s->h && opaque; ++y) {
            // Rows are found by pitch, not by width * 4, because a surface may pad its rows.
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

}  // namespace

// Must run while the renderer still exists: SDL_DestroyRenderer frees its textures too, and they
// would be destroyed twice.
PictureCache::~PictureCache() {
    for (auto& [name, p] : pictures_)
        if (p.texture) SDL_DestroyTexture(p.texture);
}

Picture& PictureCache::get(const std::string& name, unsigned long long frame) {
    auto it = pictures_.find(name);
    // Adding to an unordered_map leaves references to its other entries valid, so a later miss
    // does not disturb a Picture already handed out.
    if (it == pictures_.end()) it = pictures_.emplace(name, load(name)).first;
    it->second.lastUsed = frame;
    return it->second;
}

void PictureCache::evict(unsigned long long frame, unsigned long long age) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // The subtraction is unsigned, so `frame` must not be behind lastUsed. With frame 3600 and
        // age 1800, a picture last drawn in 1800 stays and one from 1799 goes.
        if (frame - it->second.lastUsed > age) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureCache::keepOnly(const std::unordered_set<std::string>& names) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (!names.count(it->first)) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::string> PictureCache::names() const {
    std::vector<std::string> names;
    for (const auto& [name, p] : pictures_)
        names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

Picture PictureCache::load(const std::string& name) {
    Picture p;
    auto path = assets_.findPicture(name);
    if (!path) {
        assets_.warnOnce("missing picture (shown as a placeholder)", name);
        return placeholder(name);
    }
    SDL_Surface* s = IMG_Load(path->string().c_str());
    if (!s) {
        assets_.warnOnce("unreadable picture (shown as a placeholder)", name);
        return placeholder(name);
    }
    // Checked here because the surface's pixels can be read directly, while a texture's cannot.
    p.opaque = surfaceIsOpaque(s);
    p.texture = SDL_CreateTextureFromSurface(renderer_, s);
    p.width = s->w;
    p.height = s->h;
    SDL_FreeSurface(s);
    if (!p.texture) {
        assets_.warnOnce(std::string("picture not drawable (") + SDL_GetError() + ")", name);
        return placeholder(name);
    }
    return p;
}

// A checker with the picture's name written across it.
Picture PictureCache::placeholder(const std::string& name) {
    constexpr int side = 128, cell = 16;
    Picture p;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    // The Picture returned here has a null texture and size 0, so callers of get() can meet one.
    if (!s) return p;
    for (int y = 0; y < side; y += cell)
        for (int x = 0; x < side; x += cell) {
            SDL_Rect r{x, y, cell, cell};
            // Cell (16, 0) gives 16 / 16 = 1, magenta; cell (16, 16) gives 2, dark grey.
            bool odd = ((x + y) / cell) % 2;
            SDL_FillRect(
                s, &r,
                odd ? SDL_MapRGB(s->format, 255, 0, 255) : SDL_MapRGB(s->format, 40, 40, 40));
        }
    if (TTF_Font* font = openFont(assets_, assets_.defaultFont(), 14)) {
        SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, name.c_str(),
                                                           SDL_Color{255, 255, 255, 255}, side - 8);
        if (text) {
            // A text 20 high gets a band from y = 52, 24 high, with the text at 54. A text taller
            // than the picture gets a band over all of it, and the blit cuts off the rest.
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
    // SDL_MapRGB gives full alpha, so the cells and the band leave no transparent pixel and no
    // scan is needed.
    p.opaque = true;
    SDL_FreeSurface(s);
    return p;
}

}  // namespace engine::sdl
