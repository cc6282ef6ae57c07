// Sprites: a picture with the picture's size.
#include "engine/sprite.h"

#include "engine/engine.h"

namespace engine {

Sprite::Sprite(const std::string& picture) {
    setPicture(picture);
}

std::unique_ptr<Sprite> Sprite::create(const std::string& picture) {
    return std::make_unique<Sprite>(picture);
}

std::unique_ptr<Sprite> Sprite::create() {
    return std::make_unique<Sprite>();
}

void Sprite::setPicture(const std::string& picture) {
    picture_ = picture;
    if (picture.empty())
        setContentSize({});
    else
        setContentSize(Engine::get().assets().pictureSize(picture));
}

}  // namespace engine
