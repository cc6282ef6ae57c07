// Full-screen layers, plain and coloured.
#include "engine/engine.h"
#include "engine/node.h"

namespace engine {

Layer::Layer(Engine& engine) : Node(engine) {
    // With the anchor at the origin, the layer's position places its corner rather than its
    // middle.
    setAnchorPoint({0, 0});
    // Read once, at construction.
    setContentSize(engine.visibleSize());
}

ColorLayer::ColorLayer(Engine& engine, Color4B color) : Layer(engine), color_(color) {}

std::unique_ptr<ColorLayer> ColorLayer::create(Engine& engine, Color4B color) {
    return std::make_unique<ColorLayer>(engine, color);
}

std::unique_ptr<ColorLayer> ColorLayer::create(Engine& engine, Color4B color, Size size) {
    auto layer = std::make_unique<ColorLayer>(engine, color);
    // Replaces the full visible size that the Layer constructor has just set.
    layer->setContentSize(size);
    return layer;
}

}  // namespace engine
