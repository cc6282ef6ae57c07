// The level's clock: two minutes counted down on the top bar, once a second, and the game-over
// panel when they run out before the tenth find.
#pragma once

#include <cstdint>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"

class PlayArea;

namespace play {

class Clock {
  public:
    explicit Clock(PlayArea& area) : area_(area) {}

    // The time left, as minutes and seconds; the seconds count down from 60.
    int32_t timeSeconds = 0;
    int32_t timeMinutes = 0;
    engine::Label* timeLabel = nullptr;
    engine::Sprite* timePanel = nullptr;
    engine::Sprite* gameOverTitle = nullptr;
    engine::MenuButton* overReplayButton = nullptr;
    engine::Menu* overReplayMenu = nullptr;
    engine::MenuButton* overLevelButton = nullptr;
    engine::Menu* overLevelMenu = nullptr;

    // One tick of the clock, every second.
    void Show_is_time(float elapsed);
    // Half a second after the time ran out.
    void is_GameOver(float elapsed);
    void Go_Restert_Click();
    void GO_Home_Click();

    // Build steps.
    void reset();
    void addPanel();
    void addLabel();
    // Starts the ticks.
    void start();

  private:
    PlayArea& area_;
};

}  // namespace play
