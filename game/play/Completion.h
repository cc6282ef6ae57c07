// The level-complete panel: the stars earned for the time left, the score, and the progress it
// records; its buttons replay the level or go on.
#pragma once

#include <array>
#include <cstdint>

#include "engine/label.h"
#include "engine/menu.h"
#include "engine/sprite.h"

class PlayArea;

namespace play {

class Completion {
  public:
    explicit Completion(PlayArea& area) : area_(area) {}

    engine::Sprite* levelCompleteTitle = nullptr;
    std::array<engine::Sprite*, 3> stars{};
    engine::MenuButton* completeReplayButton = nullptr;
    engine::Menu* completeReplayMenu = nullptr;
    engine::MenuButton* completeNextButton = nullptr;
    engine::Menu* completeNextMenu = nullptr;
    engine::Label* scoreTitleLabel = nullptr;
    engine::Label* scoreValueLabel = nullptr;

    // Stars earned for the time left: 3 with more than 1:40, 2 with 1:01 to 1:40, else 1.
    static int starsFor(int32_t minutes, int32_t seconds);

    // After the tenth find, the panel comes a second later (once).
    void startWhenAllFound();
    void is_LevelComplite(float elapsed);
    void star_save(int stars);
    void LC_Home_Click();
    void LC_Next_Click();

  private:
    PlayArea& area_;
};

}  // namespace play
