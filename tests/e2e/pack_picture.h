// A picture of the generated pack read back for the tests, with its alpha channel at hand.
#pragma once

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <filesystem>

namespace pack {

// Alpha (0..255) of a picture's pixel, in the picture's own coordinates (origin top-left).
class Alpha {
  public:
    explicit Alpha(const std::filesystem::path& file) {
        SDL_Surface* s = IMG_Load(file.string().c_str());
        if (s) surface_ = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        if (s) SDL_FreeSurface(s);
    }
    ~Alpha() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    Alpha(const Alpha&) = delete;
    Alpha& operator=(const Alpha&) = delete;
    bool loaded() const { return surface_ != nullptr; }
    int width() const { return surface_->w; }
    int height() const { return surface_->h; }
    int at(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        return row[4 * x + 3];
    }
    // Red, green and blue of a pixel, 0..255 each.
    void rgb(int x, int y, int& r, int& g, int& b) const {
        const auto* row = static_cast<const uint8_t*>(surface_->pixels) + y * surface_->pitch;
        r = row[4 * x];
        g = row[4 * x + 1];
        b = row[4 * x + 2];
    }

    // The box of the pixels with alpha above `threshold`: width and height (0 when none).
    struct Box {
        int x0 = 0, y0 = 0, width = 0, height = 0;
    };
    Box drawnBox(int threshold = 25) const {
        int x0 = width(), y0 = height(), x1 = -1, y1 = -1;
        for (int y = 0; y < height(); ++y)
            for (int x = 0; x < width(); ++x)
                if (at(x, y) > threshold) {
                    x0 = x < x0 ? x : x0;
                    y0 = y < y0 ? y : y0;
                    x1 = x > x1 ? x : x1;
                    y1 = y > y1 ? y : y1;
                }
        if (x1 < 0) return {};
        return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
    }

  private:
    SDL_Surface* surface_ = nullptr;
};

}  // namespace pack
