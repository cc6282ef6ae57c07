#include "game/app/ScaleFactors.h"

#include "game/tables/DesignSize.h"

namespace conventions {

ScaleFactors scaleFactors(engine::Engine& eng) {
    ScaleFactors f;
    f.visibleSize = eng.visibleSize();
    // 0.0009765625 is exactly 1 / 1024: the width divided by the design width is the same float.
    f.scaleFactorX = f.visibleSize.width / kDesignSize.width;
    f.scaleFactorY = f.visibleSize.height / kDesignSize.height;
    return f;
}

}  // namespace conventions
