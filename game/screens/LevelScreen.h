// The level selection of a case.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/screens.h"

class LevelScreen : public engine::Layer {
public:
    static std::unique_ptr<engine::Screen> createScene();
    bool init();
    std::string kind() const override { return "LevelScreen"; }
};
