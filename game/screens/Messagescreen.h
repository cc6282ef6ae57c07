// The case message overlay: the briefing before a case (Start_Msg = 1) or the ending after the
// arrest (End_Msg = 1). Its picture lines are typed out from left to right, one after another,
// each by a repeating 0.1 s step; SKIP leaves for the level selection or the case map.
//
// The SKIP button's opacity is the flag that it has not been pressed yet: 255 until the first
// accepted press, 250 after it.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/node.h"
#include "engine/progress_timer.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"

class Messagescreen : public engine::Layer {
  public:
    explicit Messagescreen(Game& game) : engine::Layer(game.engine()), game_(game) {}
    // The overlay alone (to lay over another screen's layer, above everything on it).
    static std::unique_ptr<Messagescreen> create(Game& game);
    // A screen holding only the overlay.
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the case message leads.
    static constexpr Route kToLevelSelection =
        fadeTo(Place::LevelSelection, 1.0f);                           // SKIP on a briefing
    static constexpr Route kToCaseMap = fadeTo(Place::CaseMap, 1.0f);  // SKIP on an ending
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "Messagescreen"; }
    void onExit() override;

    static constexpr int kSkipReady = 255;
    static constexpr int kSkipPressed = 250;

    // A reveal step, as a member of the overlay.
    using Step = void (Messagescreen::*)(float);

    // The briefing's reveal steps, one per line.
    void startloadingProcess_1(float dt);
    void startloadingProcess_2(float dt);
    void startloadingProcess_3(float dt);
    void startloadingProcess_4(float dt);
    void startloadingProcess_5(float dt);
    // The ending's reveal steps, one per line.
    void endloadingProcess_1(float dt);
    void endloadingProcess_2(float dt);
    void endloadingProcess_3(float dt);
    void endloadingProcess_4(float dt);
    void endloadingProcess_5(float dt);
    void endloadingProcess_6(float dt);
    void endloadingProcess_7(float dt);

    engine::Size visibleSize;
    float scaleFactorX = 1;
    float scaleFactorY = 1;
    engine::Sprite* backdrop = nullptr;
    engine::Sprite* panelBackground = nullptr;
    // Only the lines of the message shown are created; the others stay null.
    std::array<engine::ProgressTimer*, 5> startLines{};
    std::array<engine::ProgressTimer*, 7> endLines{};
    engine::Sprite* skipButton = nullptr;

  private:
    engine::ProgressTimer* addLine(const std::string& picture, const std::string& name,
                                   float percentage, float x, float y);
    void scheduleStep(Step step, const std::string& key);
    // One reveal step on line `index` of `lines`: grow it by 5 %, or once it is whole hand on to
    // the next step (the last step instead ends the typing sound and stops).
    template <size_t N>
    void reveal(const std::array<engine::ProgressTimer*, N>& lines, size_t index,
                const Step (&steps)[N], const char* keyPrefix);
    // The press on SKIP common to both messages.
    void skipPressed();
    void onTouchBegan(engine::Touch& touch);
    // Ends the typing sound when it is still playing.
    void stopTyping();

    // The typing sound was started and has not been stopped yet.
    bool typing = false;

  private:
    Game& game_;
};
