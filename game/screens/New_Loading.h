// The loading screen: a police scene with blinking lights, shown for ten seconds between
// screens. It takes no input and then hands over to the main menu or to a level.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/screens.h"
#include "engine/sprite.h"

class New_Loading : public engine::Layer {
  public:
    explicit New_Loading(engine::Engine& e) : engine::Layer(e) {}
    static std::unique_ptr<engine::Screen> createScene();
    bool init();
    std::string kind() const override { return "New_Loading"; }

    // Leaves the loading screen: to the level when IS_playarea is set, else to the main menu.
    void Replace_Screen(float dt);

    float scaleFactorX = 1;
    float scaleFactorY = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* character1 = nullptr;
    engine::Sprite* character2 = nullptr;
    std::array<engine::Sprite*, 3> lightsA{};
    std::array<engine::Sprite*, 3> lightsB{};
    std::array<engine::Sprite*, 2> lightsC{};
    std::array<engine::Sprite*, 2> lightsD{};
    engine::Sprite* loadingText = nullptr;
    std::array<engine::Sprite*, 3> dots{};

  private:
    // A scaled sprite added to the layer at z-order 0 under its member's name.
    engine::Sprite* addSprite(const std::string& picture, const std::string& name, bool visible);
    void place(engine::Node* node, float x, float y);
};
