// Fonts and text metrics on SDL_ttf.
#include "engine/sdl/fonts.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include "engine/assets.h"

namespace engine::sdl {

namespace {

// Keeps each opened font until the program ends, so callers borrow the pointers and must not close
// them.
class FontCache {
  public:
    ~FontCache() {
        // Fonts are closed before TTF_Quit(), since they cannot be closed once the library has
        // shut down.
        for (auto& [key, font] : fonts_)
            if (font) TTF_CloseFont(font);
        if (started_) TTF_Quit();
    }

    TTF_Font* get(Assets& assets, const std::string& name, float size) {
        if (!started_) {
            // A failed start is tried again on the next call, but the warning is given once.
            if (TTF_Init() != 0) {
                if (!failedInit_) assets.warnOnce("no text drawing", TTF_GetError());
                failedInit_ = true;
                return nullptr;
            }
            started_ = true;
        }
        auto path = assets.findFont(name);
        if (!path) return nullptr;
        // Rounded to whole points from 1 to 1000: 12.4 gives 12, 0.3 gives 1, and so does a size
        // that is not finite.
        int points =
            std::isfinite(size) ? static_cast<int>(std::clamp(std::lround(size), 1L, 1000L)) : 1;
        // Keyed by file rather than name, so names that lead to the same file share one font.
        auto key = std::make_pair(path->string(), points);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        TTF_Font* font = TTF_OpenFont(key.first.c_str(), points);
        if (!font) assets.warnOnce("unreadable font (text not drawn)", name);
        // A failure is stored as null too, so the file is not opened again for each text.
        fonts_.emplace(key, font);
        return font;
    }

  private:
    std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
    bool started_ = false, failedInit_ = false;
};

FontCache& cache() {
    static FontCache c;
    return c;
}

// Counts UTF-8 characters by skipping continuation bytes: the two bytes C3 A9 count as one.
size_t characters(const std::string& s, size_t from, size_t to) {
    size_t n = 0;
    for (size_t i = from; i < to; ++i)
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) ++n;
    return n;
}

}  // namespace

TTF_Font* openFont(Assets& assets, const std::string& name, float size) {
    return cache().get(assets, name, size);
}

bool isMultiline(const std::string& text) {
    return text.find('\n') != std::string::npos;
}

Size measureText(Assets& assets, const std::string& text, const std::string& fontName, float size) {
    // Labels are measured with their engine's fonts; without the font, by an estimate.
    TTF_Font* font = openFont(assets, fontName, size);
    int widest = 0, lines = 0;
    size_t start = 0;
    std::string line;
    while (true) {
        // An empty text is one line, and a final newline adds an empty one: "a\n" has two.
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        int w = 0;
        if (font) {
            line.assign(text, start, end - start);
            int h = 0;
            if (!line.empty() && TTF_SizeUTF8(font, line.c_str(), &w, &h) != 0) w = 0;
        } else {
            // No font to ask: an average glyph is a little over half the size wide.
            w = static_cast<int>(
                std::clamp(std::ceil(0.55f * size * characters(text, start, end)), 0.0f, 1e8f));
        }
        widest = std::max(widest, w);
        ++lines;
        if (end == text.size()) break;
        start = end + 1;
    }
    // At size 20, two lines are estimated as 1.25 * 20 * 2 = 50 high.
    if (!font) return {static_cast<float>(widest), 1.25f * size * static_cast<float>(lines)};
    // The first line takes the font's height and each further one the line skip: 24 and 28 with
    // three lines give 24 + 56 = 80.
    float height = static_cast<float>(TTF_FontHeight(font)) +
                   static_cast<float>(TTF_FontLineSkip(font)) * static_cast<float>(lines - 1);
    return {static_cast<float>(widest), height};
}

}  // namespace engine::sdl
