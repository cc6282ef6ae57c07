// The pictures the renderer holds as textures, by asset name: loaded when first drawn (a named
// checker stands in for a missing or unreadable one), let go when no screen shows them any more
// or when they have not been drawn for a long while.
#pragma once

#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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
    unsigned long long lastUsed = 0;
};

class PictureCache {
  public:
    PictureCache(SDL_Renderer* renderer, Assets& assets) : renderer_(renderer), assets_(assets) {}
    ~PictureCache();
    PictureCache(const PictureCache&) = delete;
    PictureCache& operator=(const PictureCache&) = delete;

    // The picture of that name, marked as drawn in `frame`.
    Picture& get(const std::string& name, unsigned long long frame);
    // Lets go of the pictures last drawn more than `age` frames before `frame`.
    void evict(unsigned long long frame, unsigned long long age);
    // Lets go of every picture whose name is not in `names`.
    void keepOnly(const std::unordered_set<std::string>& names);
    // The names held now, sorted.
    std::vector<std::string> names() const;

  private:
    Picture load(const std::string& name);
    Picture placeholder(const std::string& name);

    SDL_Renderer* renderer_;
    Assets& assets_;
    std::unordered_map<std::string, Picture> pictures_;
};

}  // namespace engine::sdl
