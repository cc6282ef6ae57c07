// The picture puzzle inside level 1: pushed over the level screen on the fifth find. The pieces
// stand assembled, fly out after 0.3 s, and the player drags each back to its place; once every
// movable piece is placed the finished picture shows for 1 s and the puzzle pops itself off.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"
#include "game/puzzle/PuzzleCases.h"

class PuzzleView : public engine::Layer {
  public:
    explicit PuzzleView(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the puzzle leads.
    static constexpr Route kToMainMenu = fadeTo(Place::MainMenu, 1.0f);  // the home button
    static constexpr Route kBackToLevelSelection =
        fadeTo(Place::LevelSelection, 0.5f);  // the back key; solved with no level beneath
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "PuzzleView"; }

    // Builds the pieces, targets and positions of the case in isCaseNo and starts the scatter.
    void setPuzzleView();

    void call_Sound_On_Off();
    void call_Home_Click();
    void isTouchEnabled(float dt);
    void replaceScreen(float dt);

    // Piece opacities: the state of a piece.
    static constexpr int kLoose = 255;
    static constexpr int kPlaced = 254;

    float scaleFactorX = 1;
    float scaleFactorY = 1;
    engine::Sprite* background = nullptr;
    engine::Sprite* puzzlePanel = nullptr;
    engine::Sprite* moreButton = nullptr;
    engine::MenuButton* soundButton = nullptr;
    engine::MenuButton* homeButton = nullptr;
    engine::Sprite* board = nullptr;
    engine::Sprite* dragProbe = nullptr;
    // Pieces, their targets and positions are numbered 1..14 (element 0 is unused).
    std::array<engine::Sprite*, puzzle::kMaxPieces + 1> pieces{};
    std::array<engine::Sprite*, puzzle::kMaxPieces + 1> pieceTargets{};
    std::array<engine::Vec2, puzzle::kMaxPieces + 1> scatterPositions{};
    std::array<engine::Vec2, puzzle::kMaxPieces + 1> placePositions{};
    int lastPiece = 0;
    int placedCount = 0;
    int selectedPiece = 0;
    bool isDragging = false;
    bool touchLocked = false;
    engine::Sprite* finishedPicture = nullptr;

  private:
    void onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);
    void placeSelectedPiece();
    // Placements that solve this case's puzzle: every movable piece.
    int completionCount() const { return lastPiece - 1; }

  private:
    Game& game_;
};
