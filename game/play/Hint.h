// The level's hint: a ring that recharges over 20 s, and a tap on it when full sparkles over the
// first object still to find, bringing it into view when the scene is zoomed.
#pragma once

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/progress_timer.h"
#include "engine/sprite.h"

class PlayArea;

namespace play {

class Hint {
  public:
    explicit Hint(PlayArea& area) : area_(area) {}

    engine::Sprite* hintBackground = nullptr;
    engine::ProgressTimer* hintTimer = nullptr;
    engine::MenuButton* hintButton = nullptr;
    engine::Menu* hintMenu = nullptr;
    engine::Label* hintLabel = nullptr;

    // The hint button.
    void Show_is_Hint();
    // One step of the ring's recharge.
    void Show_Hint_Time(float elapsed);

    // Build steps: the ring and its button, then the caption.
    void add();
    void addLabel();
    // Starts the recharge.
    void start();

  private:
    PlayArea& area_;
};

}  // namespace play
