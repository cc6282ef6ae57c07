// Full-screen layers, plain and coloured.
#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

Layer::Layer() {
    setAnchorPoint({0, 0});
    setContentSize(Engine::get().visibleSize());
}

ColorLayer::ColorLayer(Color4B color) : color_(color) {}

std::unique_ptr<ColorLayer> ColorLayer::create(Color4B color) {
    return std::make_unique<ColorLayer>(color);
}

std::unique_ptr<ColorLayer> ColorLayer::create(Color4B color, Size size) {
    auto layer = std::make_unique<ColorLayer>(color);
    layer->setContentSize(size);
    return layer;
}

}  // namespace engine
