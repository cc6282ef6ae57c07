// The exact-fit mapping between an output and the design area.
#include "engine/render/renderer.h"

namespace engine {

Vec2 outputToDesign(Vec2 pixel, int outputWidth, int outputHeight, Size design) {
    if (outputWidth <= 0 || outputHeight <= 0) return {0, 0};
    return {pixel.x * design.width / static_cast<float>(outputWidth),
            design.height - pixel.y * design.height / static_cast<float>(outputHeight)};
}

Vec2 Renderer::outputToDesign(Vec2 pixel) const {
    return engine::outputToDesign(pixel, outputWidth(), outputHeight(), design_);
}

}  // namespace engine
