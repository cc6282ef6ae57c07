// The application: render set-up, first-launch seeding, the first screen, background/foreground.
#pragma once

#include "engine/engine.h"

class GameApplication : public engine::Application {
  public:
    void initRenderConfig(engine::RenderConfig& config) override;
    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};
