// Stand-in until the container is built.
#include "game/panzoom/PanZoomLayer.h"

std::unique_ptr<PanZoomLayer> PanZoomLayer::create() {
    auto layer = std::make_unique<PanZoomLayer>();
    if (!layer->init()) return nullptr;
    return layer;
}

bool PanZoomLayer::init() { return true; }
