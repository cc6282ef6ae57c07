// The case message overlay: a briefing before a case, an ending after it.
#pragma once

#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/screens.h"

class Messagescreen : public engine::Layer {
public:
    // The overlay alone (to lay over another screen's layer at z-order 100).
    static std::unique_ptr<Messagescreen> create();
    // A screen holding only the overlay.
    static std::unique_ptr<engine::Screen> createScene();
    bool init();
    std::string kind() const override { return "Messagescreen"; }
};
