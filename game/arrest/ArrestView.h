// The line-up that closes a case: two suspects, the clues gathered in the case, a marker and an
// arrest button for each suspect. Arresting the culprit drops the jail on them and, 4 s later,
// closes the case and shows the ending; arresting the other suspect returns to the level
// selection 1 s later.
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

class ArrestView : public engine::Layer {
  public:
    explicit ArrestView(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the arrest screen leads.
    static constexpr Route kToLevelSelection =
        fadeTo(Place::LevelSelection, 1.0f);  // a wrong choice
    static constexpr Route kBackToLevelSelection =
        fadeTo(Place::LevelSelection, 0.5f);  // the back key
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "ArrestView"; }

    // Builds the case-dependent part of the screen from isCaseNo.
    void setArrestView();
    // The case-closing step, 4.0 s after the culprit is arrested: the closed case recorded (one
    // flush) and the ending over the line-up. Leaving the screen before leaves the case open.
    void replaceScreen(float dt);
    // Back to the case's level selection, 1.0 s after a wrong choice.
    void levelCompelete(float dt);

    float scaleFactorX = 1;
    float scaleFactorY = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* arrestPanel = nullptr;
    engine::Sprite* heightLine = nullptr;
    engine::Sprite* jail = nullptr;
    engine::Sprite* suspectLeft = nullptr;
    engine::Sprite* suspectRight = nullptr;
    std::array<engine::Sprite*, 3> clues{};
    std::array<engine::Sprite*, 2> markers{};        // 0 = left suspect, 1 = right
    std::array<engine::Sprite*, 2> arrestButtons{};  // 0 arrests the left suspect, 1 the right
    engine::Sprite* moreButton = nullptr;

  private:
    void onTouchBegan(engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);
    void rightChoice();
    void wrongChoice();
    void park(engine::Node* node);
    engine::Vec2 at(float x, float y) const { return {x * scaleFactorX, y * scaleFactorY}; }

  private:
    Game& game_;
};
