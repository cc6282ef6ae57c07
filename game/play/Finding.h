// The level's finding: the ten objects in the scene, their icons on the case panel, which of them
// are open by the rules of the level's kind, what a touch finds and the score.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/sprite.h"

class PlayArea;

namespace play {

class Finding {
  public:
    explicit Finding(PlayArea& area) : area_(area) {}

    // Opacities that carry an object's state where the objects are seen in the scene.
    static constexpr int kFindable = 255;
    static constexpr int kFound = 250;

    // Objects found so far, 0..10.
    int32_t foundCount = 0;
    // Per object, whether it is open; what 0 and 1 mean depends on the level's opening.
    std::array<int32_t, 10> objectFlags{};
    // 1 once object i has been found.
    std::array<int32_t, 10> foundFlags{};
    // 10 for each find.
    int32_t score = 0;
    std::array<engine::Sprite*, 10> objects{};
    engine::Sprite* casePanel = nullptr;
    std::array<engine::Sprite*, 10> objectIcons{};
    engine::Label* scoreLabel = nullptr;
    engine::Label* plusLabel = nullptr;
    engine::Sprite* scorePanel = nullptr;

    // The "+10" over a find and the score it adds.
    void Show_isScore(engine::Touch& touch);

    // Build steps.
    void reset();
    // Objects seen in the scene are made first; those seen through the lens come with it.
    void addObjects();
    void addCasePanel();
    void addScorePanel();
    void addIcons();
    // The level content: effects, where the icons and objects lie, which are open.
    void setContent();
    void addScoreLabel();

    // Finds every object open under the touch.
    void touchBegan(engine::Touch& touch);

  private:
    // The level being played, as the game state says.
    int caseNo() const;
    int levelNo() const;
    std::string objectPicture(int i) const;
    // The gate of a level that has one: the first object shut at the start.
    int gateObject() const;
    // Whether object i can be found now.
    bool findable(int i) const;
    void find(int i, engine::Touch& touch);
    // Opens what finding object i opens.
    void opened(int i);
    void flyAway(int i);
    void crossOff(int i, float duration);
    void burst(engine::Vec2 at);
    void addEffects();
    void placeIcons();
    void placeObjects();
    void hideIcons(int from);

    PlayArea& area_;
};

}  // namespace play
