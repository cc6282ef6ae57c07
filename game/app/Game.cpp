/*
 * Creates a game and hands its ownership to the engine.
 */
#include "game/app/Game.h"

#include <memory>

Game& Game::start(engine::Engine& eng) {
    auto game = std::make_shared<Game>(eng);
    // Taken before the move below leaves the pointer empty.
    Game& made = *game;
    eng.keepUntilGone(std::move(game));
    return made;
}
