// The pinch-zoom and pan container under the case map.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"

class PanZoomLayer : public engine::ColorLayer {
public:
    static std::unique_ptr<PanZoomLayer> create();
    bool init();
    std::string kind() const override { return "PanZoomLayer"; }
};
