// The hidden-object level screen: one scene of one case with ten objects to find against a
// two-minute clock, a recharging hint, the pause panel and the game-over and level-complete
// panels. Which scene it shows is taken from the game state's isCaseNo and isLevelNo when it is
// built.
//
// The three levels of a case play by the rules of their row in game/tables/LevelKinds.h: how the
// objects are seen, what a find opens, whether the puzzle comes, where the completed level leads.
//
// The screen is one layer made of pieces, each with its own nodes, state and rules: finding (the
// objects, their icons and the score), lens (the magnifier), clock (and the game over), hint,
// zoom (the scene's view), panels (the HUD buttons, the pause panel and what every panel is made
// of) and completion. The layer builds them in the order the nodes are added and hands them its
// touches.
#pragma once

#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "game/app/Game.h"
#include "game/app/Route.h"
#include "game/play/Clock.h"
#include "game/play/Completion.h"
#include "game/play/Finding.h"
#include "game/play/Hint.h"
#include "game/play/Lens.h"
#include "game/play/Panels.h"
#include "game/play/Zoom.h"
#include "game/tables/LevelKinds.h"

class PlayArea : public engine::Layer {
  public:
    explicit PlayArea(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the level leads. The puzzle, over the level:
    static constexpr Route kToPuzzle = pushOn(Place::Puzzle);
    // The replay buttons: the same level anew.
    static constexpr Route kReplay = fadeTo(Place::Level, 1.0f);
    // The panels' level buttons, and Next when the level's kind leads to the level selection.
    static constexpr Route kToLevelSelection = fadeTo(Place::LevelSelection, 1.0f);
    // The back key.
    static constexpr Route kBackToLevelSelection = fadeTo(Place::LevelSelection, 0.5f);
    // The home button.
    static constexpr Route kToMainMenu = fadeTo(Place::MainMenu, 1.0f);
    // The map button.
    static constexpr Route kToCaseMap = fadeTo(Place::CaseMap, 1.0f);
    // Next when the level's kind leads to the line-up.
    static constexpr Route kToArrest = fadeTo(Place::Arrest, 1.0f);
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "PlayArea"; }
    // Coming back from the puzzle pushed over the level, the sound switch shows the sound as the
    // puzzle left it.
    void onEnter() override;
    // Under the puzzle, or leaving: the touches down are let go of (touchesTakenAway).
    void onExit() override;
    // Stops the level under a panel (the pause panel, the game over, the level complete): its
    // timers, actions and touches; the touches down are let go of. resume() undoes it.
    void pauseUnderPanel();
    // The level stops hearing the touches that are down: whatever they were doing to the scene
    // and the magnifier is over where they leave it, and the next touch begins afresh.
    void touchesTakenAway();

    void onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    // The platform took the touch away instead of lifting it.
    void onTouchCancelled(engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);

    engine::Size visibleSize;
    float scaleFactorX = 0;
    float scaleFactorY = 0;
    // The rules of the level being played; null for a level that does not exist.
    const level_kinds::LevelKind* levelKind = nullptr;

    play::Finding finding{*this};
    play::Lens lens{*this};
    play::Clock clock{*this};
    play::Hint hint{*this};
    play::Zoom zoom{*this};
    play::Panels panels{*this};
    play::Completion completion{*this};

    // A design point on this screen.
    engine::Vec2 at(engine::Vec2 design) const {
        return {design.x * scaleFactorX, design.y * scaleFactorY};
    }
    // A label of the head-up display, at a design point.
    engine::Label* addHudLabel(const char* text, engine::Vec2 design, const char* name);
    // Whether a node is there and p lies in its box.
    static bool hits(const engine::Node* node, engine::Vec2 p) {
        return node && node->boundingBox().containsPoint(p);
    }

  private:
    Game& game_;
};
