// The picture puzzle inside level 1.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/screens.h"

class PuzzleView : public engine::Layer {
public:
    static std::unique_ptr<engine::Screen> createScene();
    bool init();
    std::string kind() const override { return "PuzzleView"; }
};
