// Sprites: a picture with the picture's size.
#include "engine/sprite.h"

#include "engine/engine.h"

namespace engine {

// Going through setPicture sets the content size along with the name from the start.
Sprite::Sprite(Engine& engine, const std::string& picture) : Node(engine) {
    setPicture(picture);
}

std::unique_ptr<Sprite> Sprite::create(Engine& engine, const std::string& picture) {
    return std::make_unique<Sprite>(engine, picture);
}

std::unique_ptr<Sprite> Sprite::create(Engine& engine) {
    return std::make_unique<Sprite>(engine);
}

// An empty name gives size 0 x 0 without asking the assets for a picture.
void Sprite::setPicture(const std::string& picture) {
    setDrawn(picture_, picture);
    if (picture.empty())
        setContentSize({});
    else
        setContentSize(engine().assets().pictureSize(picture));
}

}  // namespace engine
