// The loading screen shown between screens.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/screens.h"

class New_Loading : public engine::Layer {
public:
    static std::unique_ptr<engine::Screen> createScene();
    bool init();
    std::string kind() const override { return "New_Loading"; }
};
