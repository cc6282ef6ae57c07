// The case map: a large map picture the player pans and pinches, with one marker per case, a home
// button on the map and a fixed More button.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"

class PanZoomLayer;

class MapView : public engine::Layer {
  public:
    explicit MapView(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the case map leads.
    static constexpr Route kToLoading = fadeTo(Place::Loading, 1.0f);    // the home button
    static constexpr Route kToMainMenu = fadeTo(Place::MainMenu, 0.5f);  // the back key
    static constexpr Route kToBriefingAlone =
        cutTo(Place::CaseMessage);  // the fifth case's briefing, on a screen of its own
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    // The map's pan-zoom layer goes with it: pzLayer must not outlive it.
    ~MapView() override;
    bool init();
    std::string kind() const override { return "MapView"; }

    // The case buttons: the case number is the sender's tag.
    void menuAction(engine::MenuButton* sender);
    void call_Home_Click();
    void More_Action();
    void tapSound();
    // Only the back key does something: back to the main menu.
    void onKeyReleased(engine::KeyCode key);

    // The map picture for a visible size (exact sizes of the known devices; anything else gets the
    // common picture).
    static std::string mapPictureFor(engine::Size visible);

    engine::Size visibleSize;
    float scaleFactorX = 1.0f;
    float scaleFactorY = 1.0f;
    engine::Sprite* mapPicture = nullptr;
    engine::Size mapSize;
    engine::MenuButton* homeButton = nullptr;
    // caseButtons[n - 1] is the marker of case n.
    std::array<engine::MenuButton*, GameState::kCases> caseButtons{};
    engine::Menu* caseMenu = nullptr;
    engine::MenuButton* moreButton = nullptr;
    engine::Menu* moreMenu = nullptr;

  private:
    Game& game_;
    PanZoomLayer* panZoom_ = nullptr;
};
