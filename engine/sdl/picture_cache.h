// The pictures the renderer holds as textures, by asset name: loaded when first drawn (a named
// checker stands in for a missing or unreadable one), let go when no screen shows them any more
// or when they have not been drawn for a long while. A picture drawn larger than its own pixels
// is drawn with its sharper copy when the pack has one (engine/assets.h); the copy is loaded
// when first needed and let go with its picture.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {
class Assets;
}

namespace engine::sdl {

struct Picture {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    bool opaque = false;  // no transparent pixel: drawn without blending
    // A rectangle of the picture (pixels, y down) with no transparent pixel in it, the same
    // distance in from every edge; empty when there is none worth knowing.
    int coreX = 0, coreY = 0, coreW = 0, coreH = 0;
    unsigned long long lastUsed = 0;
};

class PictureCache {
  public:
    PictureCache(SDL_Renderer* renderer, Assets& assets) : renderer_(renderer), assets_(assets) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // One texel of the ordinary picture may cover this many output pixels (along either axis)
    // before its sharper copy is drawn instead.
    static constexpr float kSharperFrom = 1.2f;

    // The picture of that name, marked as drawn in `frame`.
    Picture& get(const std::string& name, unsigned long long frame);
    // The picture to draw `name` with over the box (0, 0)-(size) of a node whose node-to-pixels
    // transform is `px`: its sharper copy where the picture's texels would cover more than
    // kSharperFrom output pixels and the pack has one, else the picture itself.
    Picture& forBox(const std::string& name, const Transform& px, Size size,
                    unsigned long long frame);
    // Of the pictures drawn with their sharper copy in `frame`, the one drawn over the largest
    // area: how many output pixels one of its texels covered, and that area in output pixels
    // (both 0 when none was).
    float sharperStretch(unsigned long long frame) const {
        return stretchFrame_ == frame ? stretch_ : 0;
    }
    float sharperArea(unsigned long long frame) const {
        return stretchFrame_ == frame ? stretchArea_ : 0;
    }
    // The picture of that name when it is held; nothing is loaded.
    const Picture* held(const std::string& name) const;
    // Its sharper copy when that is held.
    const Picture* heldSharper(const std::string& name) const;
    // Lets go of the pictures last drawn more than `age` frames before `frame`.
    void evict(unsigned long long frame, unsigned long long age);
    // Lets go of every picture whose name is not in `names` (and of its sharper copy).
    void keepOnly(const std::unordered_set<std::string>& names);
    // The names held now, sorted.
    std::vector<std::string> names() const;

  private:
    Picture load(const std::string& name);
    // The texture of a picture file; no texture, and a warning saying what is drawn `instead`,
    // when it cannot be made.
    Picture loadFile(const std::string& path, const std::string& name, const char* instead);
    Picture placeholder(const std::string& name);
    // The loaded sharper copy of `name`, or nothing when the pack has none that can be drawn.
    Picture* sharperOf(const std::string& name, const Picture& ordinary, unsigned long long frame);

    SDL_Renderer* renderer_;
    Assets& assets_;
    std::unordered_map<std::string, Picture> pictures_;
    // Each picture looked for a sharper copy: the copy's name, empty when there is none.
    std::unordered_map<std::string, std::string> sharper_;
    float stretch_ = 0, stretchArea_ = 0;
    unsigned long long stretchFrame_ = 0;
};

}  // namespace engine::sdl
