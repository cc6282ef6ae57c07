// The level selection of the case in isCaseNo: three level pictures sliding in, each with its
// padlock and its star rating, a home button to the case map and a More button.
//
// A level is open exactly when its lock's opacity is 254 (a closed lock stays at 255); the touch
// handler tests that value.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/input.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"

class LevelScreen : public engine::Layer {
  public:
    explicit LevelScreen(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the level selection leads.
    static constexpr Route kToLoading = fadeTo(Place::Loading, 1.0f);      // an open level
    static constexpr Route kToCaseMap = fadeTo(Place::CaseMap, 1.0f);      // the home button
    static constexpr Route kBackToCaseMap = fadeTo(Place::CaseMap, 0.5f);  // the back key
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "LevelScreen"; }

    static constexpr int kLockClosed = 255;
    static constexpr int kLockOpen = 254;

    float scaleFactorX = 1;
    float scaleFactorY = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* homeButton = nullptr;
    engine::Sprite* moreButton = nullptr;
    std::array<engine::Sprite*, GameState::kLevels> levelPictures{};
    std::array<engine::Sprite*, GameState::kLevels> levelLocks{};  // children of the level pictures
    std::array<engine::Sprite*, GameState::kLevels> levelStars{};  // children of the level pictures

  private:
    void openLevel(int level);
    void onTouchBegan(engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);

  private:
    Game& game_;
};
