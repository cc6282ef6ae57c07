// A picture drawn into a node's box: a plain (possibly mirrored) copy when the box is upright,
// two textured triangles when it is turned or sheared.
#pragma once

#include "engine/geometry.h"
#include "engine/sdl/draw_helpers.h"
#include "engine/sdl/picture_cache.h"

namespace engine::sdl {

// Draws the picture over the box (0, 0)-(size) of the node whose node-to-pixels transform is
// `px`, tinted and at the given opacity (0..255).
void drawPicture(const Canvas& canvas, const Picture& picture, const Transform& px, Size size,
                 Color3B tint, int opacity);

}  // namespace engine::sdl
