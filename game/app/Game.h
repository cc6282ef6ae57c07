// One running game: the engine it runs on, its game state and the routes between its screens. The
// application starts one for its engine at launch (a test or a tool may start one on an engine of
// its own); every screen is built for a game, keeps it, and hands it on to the nodes and rules it
// makes that need it. Two games on two engines in one program never see each other's state or
// screens.
#pragma once

#include <memory>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "game/app/GameState.h"
#include "game/app/Route.h"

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

    // Goes along the route (game/app/Route.h): the screen of its place is built now and shown
    // from the start of the next frame. A screen that cannot be built leaves the running one.
    void go(const Route& route);
    // The screen of a place, as its class's builder makes it (the first screen; tests).
    std::unique_ptr<engine::Screen> screenFor(Place place);
    // The case message (briefing or ending, by Start_Msg and End_Msg) as an overlay, to lay over
    // the running screen's layer above everything on it; null when it cannot be built.
    std::unique_ptr<engine::Layer> caseMessageOverlay();

  private:
    engine::Engine& engine_;
    GameState state_;
};
