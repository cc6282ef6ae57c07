/*
 * Connects the application's launch and background callbacks to the running engine, pausing and
 * resuming the loop and the music as a pair.
 */
#include "game/app/GameApplication.h"

#include "game/app/Progress.h"
#include "game/app/RunningEngine.h"
#include "game/screens/New_Loading.h"
#include "game/tables/DesignSize.h"

void GameApplication::initRenderConfig(engine::RenderConfig& config) {
    config.designResolution = kDesignSize;
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& eng = runningEngine();

    // Comes before the first screen is created, so that the progress globals already hold the
    // stored values by then.
    GameState::startProgress(eng.settings());

    eng.screens().runFirst(New_Loading::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    auto& eng = runningEngine();
    eng.pauseLoop();
    eng.audio().pauseMusic();
}

void GameApplication::applicationWillEnterForeground() {
    auto& eng = runningEngine();
    eng.resumeLoop();
    eng.audio().resumeMusic();
}
