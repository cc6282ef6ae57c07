// The application: render set-up, first-launch seeding, the first screen, background/foreground.
// Launching starts the game on the engine it is handed.
#pragma once

#include "engine/engine.h"
#include "game/app/Game.h"

class GameApplication : public engine::Application {
  public:
    void initRenderConfig(engine::RenderConfig& config) override;
    bool applicationDidFinishLaunching(engine::Engine& eng) override;
    void applicationDidEnterBackground(engine::Engine& eng) override;
    void applicationWillEnterForeground(engine::Engine& eng) override;

    // The game launched last (null before the launch); its engine keeps it.
    Game* game() const { return game_; }

  private:
    Game* game_ = nullptr;
};
