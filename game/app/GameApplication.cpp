/*
 * Connects the application's life cycle to the game: launching creates it and shows the loading
 * screen, and going to the background pauses loop and music until the return.
 */
#include "game/app/GameApplication.h"

#include "game/app/GameState.h"
#include "game/tables/DesignSize.h"

void GameApplication::initRenderConfig(engine::RenderConfig& config) {
    config.designResolution = kDesignSize;
}

bool GameApplication::applicationDidFinishLaunching(engine::Engine& eng) {
    Game& game = Game::start(eng);
    game_ = &game;

    // Progress starts before the first screen is built from this game.
    game.state().startProgress(eng.settings());

    eng.screens().runFirst(game.screenFor(Place::Loading));
    return true;
}

void GameApplication::applicationDidEnterBackground(engine::Engine& eng) {
    eng.pauseLoop();
    eng.audio().pauseMusic();
}

void GameApplication::applicationWillEnterForeground(engine::Engine& eng) {
    eng.resumeLoop();
    eng.audio().resumeMusic();
}
