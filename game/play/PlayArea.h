// The hidden-object level screen: one scene of one case with ten objects to find against a
// two-minute clock, a recharging hint, the pause panel and the game-over and level-complete
// panels. Which scene it shows is taken from isCaseNo and isLevelNo when it is built.
//
// The three levels of a case share these members and play by different rules:
//   level 1: objects 0..3 open; 4 opens when they are found and pushes the puzzle; then 5..9;
//   level 2: the objects are invisible and seen only through the magnifier the player drags;
//            0..4 open, finding i opens i + 5;
//   level 3: the objects are visible; 0..4 open, finding i opens i + 5.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/clipping_node.h"
#include "engine/draw_node.h"
#include "engine/geometry.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/progress_timer.h"
#include "engine/screens.h"
#include "engine/sprite.h"
#include "game/app/Game.h"
#include "game/app/Route.h"
#include "game/play/SceneGestures.h"
#include "game/play/SceneNodes.h"
#include "game/play/SceneView.h"
#include "game/tables/DesignSize.h"
#include "game/tables/LevelKinds.h"

class PlayArea : public engine::Layer {
  public:
    explicit PlayArea(Game& game) : engine::Layer(game.engine()), game_(game) {}
    static std::unique_ptr<engine::Screen> createScene(Game& game);
    // Where the level leads.
    static constexpr Route kToPuzzle = pushOn(Place::Puzzle);  // the puzzle, over the level
    static constexpr Route kReplay =
        fadeTo(Place::Level, 1.0f);  // the replay buttons: the same level anew
    static constexpr Route kToLevelSelection =
        fadeTo(Place::LevelSelection, 1.0f);  // the panels' level buttons, next after level 1 or 2
    static constexpr Route kBackToLevelSelection =
        fadeTo(Place::LevelSelection, 0.5f);  // the back key
    static constexpr Route kToMainMenu =
        fadeTo(Place::MainMenu, 1.0f);  // the pause panel's home button
    static constexpr Route kToCaseMap =
        fadeTo(Place::CaseMap, 1.0f);                                // the pause panel's map button
    static constexpr Route kToArrest = fadeTo(Place::Arrest, 1.0f);  // next after level 3
    // The game this screen was built for, and its state.
    Game& game() const { return game_; }
    GameState& state() const { return game_.state(); }
    bool init();
    std::string kind() const override { return "PlayArea"; }
    // Coming back from the puzzle pushed over the level, the sound switch shows the sound as the
    // puzzle left it.
    void onEnter() override;

    // Opacities that carry an object's state in levels 1 and 3.
    static constexpr int kFindable = 255;
    static constexpr int kFound = 250;

    // --- touches and keys ---
    void onTouchBegan(engine::Touch& touch);
    void onTouchMoved(engine::Touch& touch);
    void onTouchEnded(engine::Touch& touch);
    void onKeyReleased(engine::KeyCode key);

    // --- finding ---
    void Show_isScore(engine::Touch& touch);

    // --- hint ---
    void Show_is_Hint();
    void Show_Hint_Time(float elapsed);

    // --- clock and game over ---
    void Show_is_time(float elapsed);
    void is_GameOver(float elapsed);
    void Go_Restert_Click();
    void GO_Home_Click();

    // --- level complete ---
    void is_LevelComplite(float elapsed);
    void star_save(int stars);
    void LC_Home_Click();
    void LC_Next_Click();

    // --- pause panel and HUD buttons ---
    void call_Pause_btn_Click();
    void Pause_Resume_Click();
    void Pause_Restert_Click();
    void Pause_Home_Click();
    void call_Sound_On_Off();
    void call_Home_Click();
    void call_Map_Click();
    void call_GoNext_Click();

    // --- members (nodes are owned by the tree; these only name them) ---
    engine::Size visibleSize;
    float scaleFactorX = 0;
    float scaleFactorY = 0;
    engine::Sprite* background = nullptr;
    engine::Vec2 lensPoint;
    int32_t timeSeconds = 0;
    int32_t timeMinutes = 0;
    int32_t foundCount = 0;
    std::array<int32_t, 10> objectFlags{};
    std::array<int32_t, 10> foundFlags{};
    int32_t score = 0;
    bool isDragging = false;
    engine::Sprite* lensBackground = nullptr;
    engine::Sprite* magnifier = nullptr;
    engine::ClippingNode* lensClip = nullptr;
    engine::DrawNode* lensStencil = nullptr;
    std::array<engine::Sprite*, 10> objects{};
    std::array<engine::Sprite*, 10> lensCopies{};
    engine::Sprite* casePanel = nullptr;
    std::array<engine::Sprite*, 10> objectIcons{};
    engine::Label* timeLabel = nullptr;
    engine::Label* scoreLabel = nullptr;
    engine::Label* hintLabel = nullptr;
    engine::Label* plusLabel = nullptr;
    engine::MenuButton* pauseButton = nullptr;
    engine::Menu* pauseMenu = nullptr;
    engine::Sprite* overlay = nullptr;
    engine::Sprite* panelBackground = nullptr;
    engine::Sprite* pauseTitle = nullptr;
    engine::Sprite* gameOverTitle = nullptr;
    engine::Sprite* levelCompleteTitle = nullptr;
    std::array<engine::Sprite*, 3> stars{};
    engine::Sprite* timePanel = nullptr;
    engine::Sprite* scorePanel = nullptr;
    engine::Sprite* moreButton = nullptr;
    engine::Sprite* hintBackground = nullptr;
    engine::MenuButton* mapButton = nullptr;
    engine::Menu* mapMenu = nullptr;
    engine::MenuButton* hintButton = nullptr;
    engine::Menu* hintMenu = nullptr;
    engine::MenuButton* soundButton = nullptr;
    engine::Menu* soundMenu = nullptr;
    engine::MenuButton* homeButton = nullptr;
    engine::Menu* homeMenu = nullptr;
    engine::MenuButton* backButton = nullptr;
    engine::Menu* backMenu = nullptr;
    engine::MenuButton* pauseReplayButton = nullptr;
    engine::Menu* pauseReplayMenu = nullptr;
    engine::MenuButton* pauseResumeButton = nullptr;
    engine::Menu* pauseResumeMenu = nullptr;
    engine::MenuButton* pauseLevelButton = nullptr;
    engine::Menu* pauseLevelMenu = nullptr;
    engine::MenuButton* overReplayButton = nullptr;
    engine::Menu* overReplayMenu = nullptr;
    engine::MenuButton* overLevelButton = nullptr;
    engine::Menu* overLevelMenu = nullptr;
    engine::MenuButton* completeReplayButton = nullptr;
    engine::Menu* completeReplayMenu = nullptr;
    engine::ProgressTimer* hintTimer = nullptr;
    engine::MenuButton* completeNextButton = nullptr;
    engine::Menu* completeNextMenu = nullptr;
    engine::Label* scoreTitleLabel = nullptr;
    engine::Label* scoreValueLabel = nullptr;

    // Stars earned for the time left: 3 with more than 1:40, 2 with 1:01 to 1:40, else 1.
    static int starsFor(int32_t minutes, int32_t seconds);

    // --- zoom in the scene (the head-up display stays as it is) ---
    const play::SceneView& view() const { return sceneView; }
    // Zooms about a screen point to `zoom` (held within 1 x .. the largest zoom).
    void zoomScene(engine::Vec2 at, float zoom);
    // Notches of the mouse wheel at a screen point: each one up zooms in by a tenth.
    void wheelScene(engine::Vec2 at, float notches);

  private:
    // Build steps.
    void setLevelContent();
    void addLens();
    void addEffects();
    void placeIcons();
    void placeObjects();
    void hideIcons(int from);
    engine::Menu* addHudButton(const std::string& picture, void (PlayArea::*callback)(),
                               engine::Vec2 at, float sx, float sy, const std::string& name,
                               engine::MenuButton** button);

    // Finding.
    // The gate of a level that has one: the first object shut at the start.
    int gateObject() const { return levelKind->openAtStart; }
    // Finds every object open under the touch.
    void findUnder(engine::Touch& touch);
    // Whether object i can be found now.
    bool findable(int i) const;
    void find(int i, engine::Touch& touch);
    // Opens what finding object i opens.
    void opened(int i);
    bool hits(const engine::Node* node, engine::Vec2 p) const;
    void flyAway(int i);
    void crossOff(int i, float duration);
    void burst(engine::Vec2 at);

    // Panels.
    void setHudEnabled(bool enabled);
    void popIn(engine::Node* node);
    void addPanel();
    engine::Menu* addPanelButton(const std::string& picture, void (PlayArea::*callback)(),
                                 engine::Vec2 at, const std::string& name,
                                 engine::MenuButton** button);
    void pressFeedback(engine::Node* button);
    // The sound switch's picture for what MUSIC holds now.
    void showSoundState();

    // Zoom.
    void addSceneNodes();
    // Whether a touch beginning here lies on something the player means (the More button, the
    // top bar or the tray, the magnifier, an object still in the scene): such a touch never
    // pans, pinches or counts as a tap of a double tap.
    bool touchesSomething(engine::Vec2 p) const;
    // The part of the screen between the top bar and the tray.
    engine::Rect openArea() const;
    // Zoomed, a touch on the top bar or the tray belongs to them, not to the scene beneath.
    bool underTheBars(engine::Vec2 p) const;
    // A found object leaves the scene and flies over the head-up display.
    void leaveScene(engine::Node* object);
    void sceneTouchBegan(engine::Touch& touch, bool taken);
    void sceneTouchMoved(engine::Touch& touch);
    void sceneTouchEnded(engine::Touch& touch);
    // Places the scene's nodes, and the lens under the glass, for the view as it is now.
    void sceneMoved();
    // The lens shows what lies under a screen point at the scene's zoom.
    void placeLens(engine::Vec2 screenPoint);
    // Pans the scene, when the object lies outside the open part of the screen, so that it
    // lies in the middle of it.
    void bringIntoView(int object);

    // The rules of the level being played; null for a level that does not exist.
    const level_kinds::LevelKind* levelKind = nullptr;

    play::SceneView sceneView{kDesignSize};
    play::SceneNodes sceneNodes;
    play::SceneGestures sceneGestures;

  private:
    Game& game_;
};
