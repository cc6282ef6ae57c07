// The level's buttons and panels: the head-up display's buttons (pause, sound, home, map, the
// hidden back button and the More button), the pause panel, and the pieces every panel is made
// of (the dimmer, the panel, its buttons popping in, the HUD switched off under it).
#pragma once

#include <functional>
#include <string>

#include "engine/geometry.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/sprite.h"

class PlayArea;

namespace play {

class Panels {
  public:
    explicit Panels(PlayArea& area) : area_(area) {}

    engine::Sprite* moreButton = nullptr;
    engine::MenuButton* pauseButton = nullptr;
    engine::Menu* pauseMenu = nullptr;
    engine::MenuButton* soundButton = nullptr;
    engine::Menu* soundMenu = nullptr;
    engine::MenuButton* homeButton = nullptr;
    engine::Menu* homeMenu = nullptr;
    engine::MenuButton* backButton = nullptr;
    engine::Menu* backMenu = nullptr;
    engine::MenuButton* mapButton = nullptr;
    engine::Menu* mapMenu = nullptr;
    engine::Sprite* overlay = nullptr;
    engine::Sprite* panelBackground = nullptr;
    engine::Sprite* pauseTitle = nullptr;
    engine::MenuButton* pauseReplayButton = nullptr;
    engine::Menu* pauseReplayMenu = nullptr;
    engine::MenuButton* pauseResumeButton = nullptr;
    engine::Menu* pauseResumeMenu = nullptr;
    engine::MenuButton* pauseLevelButton = nullptr;
    engine::Menu* pauseLevelMenu = nullptr;

    void call_Pause_btn_Click();
    void Pause_Resume_Click();
    void Pause_Restert_Click();
    void Pause_Home_Click();
    void call_Sound_On_Off();
    void call_Home_Click();
    void call_Map_Click();
    void call_GoNext_Click();

    // Build steps.
    void addMoreButton();
    void addHudButtons();
    void addMapButton();
    // A HUD button alone in its menu ("<name>Button" in "<name>Menu"), at a design point.
    engine::Menu* addHudButton(const std::string& picture, std::function<void()> callback,
                               engine::Vec2 at, float sx, float sy, const std::string& name,
                               engine::MenuButton** button);

    // The sound switch's picture for what MUSIC holds now.
    void showSoundState();
    // A touch on the More button.
    void touchBegan(engine::Vec2 p);

    // The pieces of every panel.
    void setHudEnabled(bool enabled);
    void popIn(engine::Node* node);
    void addPanel();
    engine::Menu* addPanelButton(const std::string& picture, std::function<void()> callback,
                                 engine::Vec2 at, const std::string& name,
                                 engine::MenuButton** button);
    void pressFeedback(engine::Node* button);

  private:
    PlayArea& area_;
};

}  // namespace play
