// The loading screen: a police scene with blinking lights, shown for ten seconds between
// screens. It takes no input and then hands over to the main menu or to a level.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/node.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"

class New_Loading : public engine::Layer {
  public:
    explicit New_Loading(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the loading screen leads.
    static constexpr Route kToMainMenu =
        fadeTo(Place::MainMenu, 0.5f);  // the ten seconds over, IS_playarea 0
    static constexpr Route kToLevel =
        fadeTo(Place::Level, 0.5f);  // the ten seconds over, IS_playarea set
    static constexpr Route kBackToCaseMap =
        fadeTo(Place::CaseMap, 0.5f);  // the level's pictures cannot be fetched
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "New_Loading"; }

    // Leaves the loading screen: to the level when IS_playarea is set, else to the main menu;
    // once the next screen's pictures can be read (see waitForPictures).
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
    // Where the pack arrives while the game runs (the browser), the ten seconds can end before
    // the next screen's pictures are there: the scene plays on until they are, looking again
    // every 0.1 s. A level whose pictures cannot be fetched goes back to the case map.
    // True when the screen is left (or on its way out).
    bool leaveIfReady();
    void handOver();
    // A scaled sprite added to the layer at z-order 0 under its member's name.
    engine::Sprite* addSprite(const std::string& picture, const std::string& name, bool visible);
    void place(engine::Node* node, float x, float y);

  private:
    Game& game_;
};
