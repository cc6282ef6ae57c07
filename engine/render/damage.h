// The parts of an output a frame draws again: boxes of what changed, in output pixels, turned
// into a few whole rectangles on a grid of square tiles, so that a frame costs about the pixels
// that changed and not one drawing pass per moving thing.
#pragma once

#include <vector>

#include "engine/geometry.h"

namespace engine::render {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// Rectangles covering every tile of `tile` x `tile` pixels that one of `boxes` (output pixels, y
// down) touches, within the `width` x `height` output: each tile row's runs of touched tiles,
// a run joined to the one above it when both span the same tiles. Boxes past the edges are cut
// to the output; those outside it, empty or not numbers are left out. When the rectangles would
// cover more than `wholeShare` of the output, or more than `most` of them would be needed, the
// answer is one rectangle of the whole output.
std::vector<PixelRect> tileCover(const std::vector<Rect>& boxes, int width, int height, int tile,
                                 float wholeShare = 0.6f, size_t most = 64);

}  // namespace engine::render
