// One running game: the engine it runs on and its game state. The application starts one for its
// engine at launch (a test or a tool may start one on an engine of its own); every screen is
// built for a game, keeps it, and hands it on to the nodes and rules it makes that need it. Two
// games on two engines in one program never see each other's state or screens.
#pragma once

#include "engine/engine.h"
#include "game/app/GameState.h"

class Game {
  public:
    // A game with the state of a fresh launch on `eng`. The engine keeps it for as long as the
    // engine lives (it goes after the screens, whose nodes may still reach it while they go).
    static Game& start(engine::Engine& eng);

    explicit Game(engine::Engine& eng) : engine_(eng) {}
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    engine::Engine& engine() const { return engine_; }
    GameState& state() { return state_; }
    const GameState& state() const { return state_; }

  private:
    engine::Engine& engine_;
    GameState state_;
};
