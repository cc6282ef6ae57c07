// The main menu: the title, two figures sliding in, and three touch targets drawn as plain
// sprites (Play, the sound switch and More). The back key asks the host to close the game.
#pragma once

#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"

class HelloWorld : public engine::Layer {
  public:
    explicit HelloWorld(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the main menu leads.
    static constexpr Route kToCaseMap = fadeTo(Place::CaseMap, 0.5f);  // Play
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "HelloWorld"; }

    // Asks the host to close the application.
    void call_java_func();

    engine::Size visibleSize;
    float scaleFactorX = 1;
    float scaleFactorY = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* playButton = nullptr;
    engine::Sprite* moreButton = nullptr;
    engine::Sprite* soundButton = nullptr;
    engine::Sprite* character1 = nullptr;
    engine::Sprite* character2 = nullptr;
    engine::Sprite* title1 = nullptr;
    engine::Sprite* title2 = nullptr;
    engine::Sprite* title3 = nullptr;

  private:
    // A scaled sprite added at z-order 0 at the design point (x, y).
    engine::Sprite* addSprite(const std::string& picture, const std::string& name, float x,
                              float y);
    // Slides a sprite to the design point (x, y), drawing back first.
    void slideIn(engine::Sprite* sprite, float x, float y, float duration);
    void onTouchBegan(engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);
    void pressed(engine::Sprite* button);

  private:
    Game& game_;
};
