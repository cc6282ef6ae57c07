// The scale from the design size (1024 x 768) to the visible size, which every screen keeps and
// places its nodes with.
#pragma once

#include "engine/engine.h"
#include "engine/geometry.h"

namespace conventions {

struct ScaleFactors {
    engine::Size visibleSize;
    float scaleFactorX = 1;  // visible width * 0.0009765625 (/ the design width, 1024)
    float scaleFactorY = 1;  // visible height / the design height, 768
};
ScaleFactors scaleFactors(engine::Engine& eng);

}  // namespace conventions
