/*
 * Loads picture files into textures and keeps them by name, with what their pixels say about
 * opacity worked out before the surface is freed. Ordinary pictures, placeholders and sharper
 * copies all live in pictures_, while sharper_ only links a picture's name to its copy's name.
 * get() and forBox() load on demand and stamp lastUsed, which evict() reads; keepOnly() goes by
 * name instead. A returned reference survives later loads, because an unordered_map does not move
 * its elements, but not the removal of its own entry.
 */
#include "engine/sdl/picture_cache.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/assets.h"
#include "engine/sdl/fonts.h"

namespace engine::sdl {

namespace {

// A surface with no transparent pixel can be drawn without blending.
bool surfaceIsOpaque(SDL_Surface* s) {
    if (!s->format->Amask) return true;
    // When the pixels cannot be read the answer is "not opaque": blending costs time but still
    // draws the picture right.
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
        // Other pixel sizes with an alpha mask are not scanned and count as transparent.
        opaque = false;
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return opaque;
}

// Pictures smaller than this on either side are not worth a core.
constexpr int kSmallestCore = 64;

// The largest rectangle the same distance in from every edge with no transparent pixel, found
// on a table of the transparent pixels above and left of each point.
void findCore(SDL_Surface* s, Picture& p) {
    if (s->w < kSmallestCore || s->h < kSmallestCore || s->format->BytesPerPixel != 4) return;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return;
    const int w = s->w, h = s->h;
    const uint32_t amask = s->format->Amask;
    // One extra row and column of zeros lets at() be asked for x = 0 or y = 0 without a special
    // case.
    std::vector<uint32_t> sum(static_cast<size_t>(w + 1) * (h + 1), 0);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                      static_cast<size_t>(y) * s->pitch);
        uint32_t across = 0;
        for (int x = 0; x < w; ++x) {
            // across counts the pixels of this row up to x that are not fully opaque; adding the
            // entry above gives the count for the whole rectangle from the top left corner.
            across += (row[x] & amask) != amask;
            sum[static_cast<size_t>(y + 1) * (w + 1) + x + 1] =
                sum[static_cast<size_t>(y) * (w + 1) + x + 1] + across;
        }
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    auto at = [&](int x, int y) { return sum[static_cast<size_t>(y) * (w + 1) + x]; };
    // The rectangles lie inside one another, so the first clear one is the largest. For 100 x 80
    // pixels the inset runs from 0 to 8, the last try being 84 x 64. If none is clear, the core
    // stays empty.
    for (int in = 0; 2 * in + kSmallestCore <= std::min(w, h); ++in) {
        const int x0 = in, y0 = in, x1 = w - in, y1 = h - in;
        // The count inside comes from four corners of the table. A step between may wrap below
        // zero, but unsigned arithmetic brings the sum back to the true count.
        if (at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) == 0) {
            p.coreX = x0, p.coreY = y0, p.coreW = x1 - x0, p.coreH = y1 - y0;
            return;
        }
    }
}

}  // namespace

// lastUsed is left alone, so asking here does not save a picture from evict().
const Picture* PictureCache::held(const std::string& name) const {
    auto it = pictures_.find(name);
    return it == pictures_.end() ? nullptr : &it->second;
}

const Picture* PictureCache::heldSharper(const std::string& name) const {
    auto known = sharper_.find(name);
    if (known == sharper_.end() || known->second.empty()) return nullptr;
    return held(known->second);
}

// Has to run while the renderer is alive, since SDL_DestroyRenderer frees the textures made with
// it.
PictureCache::~PictureCache() {
    for (auto& [name, p] : pictures_)
        if (p.texture) SDL_DestroyTexture(p.texture);
}

Picture& PictureCache::get(const std::string& name, unsigned long long frame) {
    auto it = pictures_.find(name);
    // A placeholder is stored like a real picture, so a missing file is not looked for again on
    // every frame, only after its entry has been let go.
    if (it == pictures_.end()) it = pictures_.emplace(name, load(name)).first;
    it->second.lastUsed = frame;
    return it->second;
}

Picture& PictureCache::forBox(const std::string& name, const Transform& px, Size size,
                              unsigned long long frame) {
    // The ordinary picture is fetched even when the copy gets drawn: its size sets the scale, and
    // its stamp keeps it from ageing out before the copy.
    Picture& ordinary = get(name, frame);
    if (!ordinary.texture || ordinary.width <= 0 || ordinary.height <= 0) return ordinary;
    // Output pixels per texel along the picture's own axes (turned or not).
    const float across = std::hypot(px.a, px.b) * size.width / static_cast<float>(ordinary.width);
    const float down = std::hypot(px.c, px.d) * size.height / static_cast<float>(ordinary.height);
    // A picture 100 pixels wide on a box 50 units wide gives 1.5 at a scale of 3, so the copy is
    // tried; at a scale of 2 it gives 1.0 and the picture itself is drawn. Written as a negation
    // so that a NaN also falls back to the ordinary picture.
    if (!(std::max(across, down) > kSharperFrom)) return ordinary;
    Picture* sharper = sharperOf(name, ordinary, frame);
    if (!sharper) return ordinary;
    // The first sharper drawing of a new frame clears the record of the frame before.
    if (stretchFrame_ != frame) stretch_ = stretchArea_ = 0, stretchFrame_ = frame;
    // The determinant gives the box's true area in output pixels, even when it is turned or
    // mirrored.
    const float area = std::fabs(px.a * px.d - px.b * px.c) * size.width * size.height;
    if (area > stretchArea_) stretch_ = std::max(across, down), stretchArea_ = area;
    return *sharper;
}

Picture* PictureCache::sharperOf(const std::string& name, const Picture& ordinary,
                                 unsigned long long frame) {
    // A name absent from sharper_ has not been looked up yet; an empty value means there is no
    // usable copy.
    auto known = sharper_.find(name);
    if (known == sharper_.end()) {
        std::string copy;
        if (assets_.findSharperPicture(name)) copy = sharperPictureName(name);
        known = sharper_.emplace(name, copy).first;
    }
    if (known->second.empty()) return nullptr;
    // The copy's name can be known while its texture is gone, because evict() leaves sharper_
    // alone; it is then loaded again.
    auto it = pictures_.find(known->second);
    if (it == pictures_.end()) {
        Picture p;
        if (auto path = assets_.findSharperPicture(name))
            p = loadFile(path->string(), known->second, "its picture is drawn instead");
        // The copy must be larger both ways: for a 64 x 64 picture, one of 128 x 64 is refused.
        if (p.texture && (p.width <= ordinary.width || p.height <= ordinary.height)) {
            assets_.warnOnce("sharper copy no larger than its picture (not used)", known->second);
            SDL_DestroyTexture(p.texture);
            p.texture = nullptr;
        }
        if (!p.texture) {
            known->second.clear();  // drawn with the ordinary picture from now on
            return nullptr;
        }
        it = pictures_.emplace(known->second, p).first;
    }
    it->second.lastUsed = frame;
    return &it->second;
}

void PictureCache::evict(unsigned long long frame, unsigned long long age) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        // With an age of 1800, a picture last drawn in frame 200 stays in frame 2000 and goes in
        // 2001. The subtraction is unsigned, so `frame` must not be behind lastUsed.
        if (frame - it->second.lastUsed > age) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = pictures_.erase(it);
        } else {
            ++it;
        }
    }
}

void PictureCache::keepOnly(const std::unordered_set<std::string>& names) {
    // A sharper copy stays while its picture does; a picture let go is looked for a copy again
    // when it comes back (a pack may have grown meanwhile).
    std::unordered_set<std::string> copies;
    for (auto it = sharper_.begin(); it != sharper_.end();) {
        if (names.count(it->first)) {
            // Copies are gathered before pictures_ is swept, because `names` lists ordinary
            // pictures and a copy would otherwise look unused.
            if (!it->second.empty()) copies.insert(it->second);
            ++it;
        } else {
            it = sharper_.erase(it);
        }
    }
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        if (!names.count(it->first) && !copies.count(it->first)) {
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
    p = loadFile(path->string(), name, "shown as a placeholder");
    return p.texture ? p : placeholder(name);
}

Picture PictureCache::loadFile(const std::string& path, const std::string& name,
                               const char* instead) {
    Picture p;
    SDL_Surface* s = IMG_Load(path.c_str());
    if (!s) {
        assets_.warnOnce(std::string("unreadable picture (") + instead + ")", name);
        return p;
    }
    // Opacity and core are read now, while the pixels are still at hand in the surface.
    p.opaque = surfaceIsOpaque(s);
    if (p.opaque)
        p.coreX = 0, p.coreY = 0, p.coreW = s->w, p.coreH = s->h;
    else
        findCore(s, p);
    p.texture = SDL_CreateTextureFromSurface(renderer_, s);
    p.width = s->w;
    p.height = s->h;
    SDL_FreeSurface(s);
    // Width and height are set even on this failure, so callers must test the texture and not the
    // size.
    if (!p.texture)
        assets_.warnOnce(
            std::string("picture not drawable (") + SDL_GetError() + "; " + instead + ")", name);
    return p;
}

// A checker with the picture's name written across it.
Picture PictureCache::placeholder(const std::string& name) {
    constexpr int side = 128, cell = 16;
    Picture p;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_ARGB8888);
    // Without a surface the result has no texture, so even get() can return a picture that cannot
    // be drawn.
    if (!s) return p;
    for (int y = 0; y < side; y += cell)
        for (int x = 0; x < side; x += cell) {
            SDL_Rect r{x, y, cell, cell};
            // The cell at (16, 0) gives 1 and is magenta; the one at (16, 16) gives 2 and is dark.
            bool odd = ((x + y) / cell) % 2;
            SDL_FillRect(
                s, &r,
                odd ? SDL_MapRGB(s->format, 255, 0, 255) : SDL_MapRGB(s->format, 40, 40, 40));
        }
    // When no font opens, the checker is left without a name.
    if (TTF_Font* font = openFont(assets_, assets_.defaultFont(), 14)) {
        SDL_Surface* text = TTF_RenderUTF8_Blended_Wrapped(font, name.c_str(),
                                                           SDL_Color{255, 255, 255, 255}, side - 8);
        if (text) {
            // Text 20 pixels high gets a band from y = 52, 24 high, and is drawn at y = 54. Text
            // taller than the picture starts at the top and is cut off below.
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

}  // namespace engine::sdl
