#include "game/app/GameApplication.h"

#include "game/app/GameState.h"
#include "game/screens/New_Loading.h"

void GameApplication::initRenderConfig(engine::RenderConfig& config) {
    config.redBits = 8;
    config.greenBits = 8;
    config.blueBits = 8;
    config.alphaBits = 8;
    config.depthBits = 24;
    config.stencilBits = 8;
}

bool GameApplication::applicationDidFinishLaunching() {
    auto& eng = engine::Engine::get();
    auto& config = eng.renderConfig();
    config.designResolution = {1024, 768};
    config.policy = engine::ResolutionPolicy::ExactFit;
    config.showStats = false;
    config.frameInterval = 1.0f / 60.0f;

    auto& store = eng.settings();
    GameState::registerProgressMerging();
    if (!store.getBool("isRunMoreThanOnce")) {
        store.setBool("isRunMoreThanOnce", true);
        GameState::seedProgressKeys();
    }
    GameState::loadProgressKeys();

    eng.screens().runFirst(New_Loading::createScene());
    return true;
}

void GameApplication::applicationDidEnterBackground() {
    auto& eng = engine::Engine::get();
    eng.pauseLoop();
    eng.audio().pauseMusic();
}

void GameApplication::applicationWillEnterForeground() {
    auto& eng = engine::Engine::get();
    eng.resumeLoop();
    eng.audio().resumeMusic();
}
