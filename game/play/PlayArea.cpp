#include "game/play/PlayArea.h"

#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "game/app/Conventions.h"
#include "game/app/GameState.h"
#include "game/app/RunningEngine.h"
#include "game/arrest/ArrestView.h"
#include "game/play/LevelContent.h"
#include "game/puzzle/PuzzleView.h"
#include "game/screens/HelloWorld.h"
#include "game/screens/LevelScreen.h"
#include "game/screens/MapView.h"

using engine::Label;
using engine::Menu;
using engine::MenuButton;
using engine::Node;
using engine::ParticleSystem;
using engine::Sprite;
using engine::Vec2;

namespace {

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

using conventions::indexed;

std::string objectPicture(int i) {
    return format("Cs%d_l%d_obj%d.png", isCaseNo, isLevelNo, i + 1);
}

// Where nodes wait before the level content places them.
constexpr Vec2 kOutside{1500, 1500};
// Where the pause panel is parked when play resumes.
constexpr Vec2 kParked{11512, 11384};
// Where found level-2 objects and their lens copies go.
constexpr Vec2 kFoundObjectAway{100000000, 100000000};
constexpr Vec2 kFoundCopyAway{10000000, 10000000};

// One more for a progress counter; a stored value already at the largest integer stays there.
int32_t oneMore(int32_t value, const std::string& key) {
    if (value < std::numeric_limits<int32_t>::max()) return value + 1;
    engine::logWarning("level screen: the stored " + key + " is already " + std::to_string(value) +
                       ", the largest value it can hold; it stays there");
    return value;
}

constexpr float kClockInterval = 1.0f;
constexpr float kHintInterval = 0.1f;
constexpr float kHintStep = 0.5f;
constexpr float kFull = 100.0f;

}  // namespace

std::unique_ptr<engine::Screen> PlayArea::createScene() {
    return conventions::sceneOf<PlayArea>();
}

// ---------------------------------------------------------------------------------------------
// Build

bool PlayArea::init() {
    conventions::startBackgroundMusic();

    timeMinutes = 1;
    timeSeconds = 60;
    foundCount = 0;
    isDragging = false;
    foundFlags.fill(0);
    score = 0;
    objectFlags.fill(0);

    const auto factors = conventions::scaleFactors();
    visibleSize = factors.visibleSize;
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;
    const float sx = scaleFactorX, sy = scaleFactorY;
    auto at = [sx, sy](Vec2 p) { return Vec2(p.x * sx, p.y * sy); };

    if (!level_content::hasLevel(isCaseNo, isLevelNo))
        engine::logWarning(
            format("level screen: there is no case %d level %d; the scene stays "
                   "empty (cases are 1..10, levels 1..3)",
                   isCaseNo, isLevelNo));

    background =
        addChild(Sprite::create(runningEngine(), format("Cs%d_l%d_BG.jpg", isCaseNo, isLevelNo)), 0,
                 "background");
    background->setScale(sx, sy);
    background->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    if (isLevelNo == 1 || isLevelNo == 3) {
        for (int i = 0; i < 10; ++i) {
            objects[i] = addChild(Sprite::create(runningEngine(), objectPicture(i)), 11,
                                  indexed("objects", i));
            objects[i]->setScale(sx, sy);
            objects[i]->setPosition(at(kOutside));
        }
    }

    casePanel = addChild(Sprite::create(runningEngine(), "Case_Panel.png"), 10, "casePanel");
    casePanel->setScale(sx, sy);
    casePanel->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    moreButton = addChild(Sprite::create(runningEngine(), "More_Btn.png"), 10, "moreButton");
    moreButton->setScale(conventions::moreButtonScale(sx, sy));
    moreButton->setPosition(at({59, 720}));
    moreButton->runAction(conventions::moreWobble(sx, sy));

    timePanel = addChild(Sprite::create(runningEngine(), "time_panel.png"), 10, "timePanel");
    timePanel->setScale(sx, sy);
    timePanel->setPosition(at({298, 742}));
    scorePanel = addChild(Sprite::create(runningEngine(), "score_panel.png"), 10, "scorePanel");
    scorePanel->setScale(sx, sy);
    scorePanel->setPosition(at({630, 742}));

    for (int i = 0; i < 10; ++i) {
        objectIcons[i] = addChild(Sprite::create(runningEngine(), objectPicture(i)), 10,
                                  indexed("objectIcons", i));
        objectIcons[i]->setScale(sx, sy);
        objectIcons[i]->setPosition(at(kOutside));
    }

    setLevelContent();

    pauseMenu = addHudButton("Panal_pause.png", &PlayArea::call_Pause_btn_Click, {838, 741}, sx, sy,
                             "pause", &pauseButton);
    // The switch shows what MUSIC holds, so the picture and the sound always agree.
    soundMenu = addHudButton(conventions::soundPicture(), &PlayArea::call_Sound_On_Off, {914, 741},
                             sx, sy, "sound", &soundButton);
    homeMenu = addHudButton("Panal_Home.png", &PlayArea::call_Home_Click, {988, 741}, sx, sy,
                            "home", &homeButton);
    backMenu = addHudButton("Panal_back.png", &PlayArea::call_GoNext_Click, {-3331, 735}, sx, sy,
                            "back", &backButton);

    const float uniform = (sx + sy) * 0.5f;
    hintBackground =
        addChild(Sprite::create(runningEngine(), "Hint_bg_2.png"), 15, "hintBackground");
    hintBackground->setScale(uniform);
    hintBackground->setPosition(at({71, 61}));

    auto timer = engine::ProgressTimer::create(runningEngine(), "Hint_bg_3.png");
    timer->setKind(engine::ProgressTimer::Kind::Radial);
    timer->setAnchorPoint({0, 0.5f});
    timer->setBarChangeRate({1, 0});
    timer->setMidpoint({0.5f, 0.5f});
    timer->setPosition(4, 67);
    hintTimer = hintBackground->addChild(std::move(timer), 0, "hintTimer");
    hintTimer->setPercentage(0);

    hintMenu = addHudButton("Hint_bg_1.png", &PlayArea::Show_is_Hint, {72, 61}, sx, sy, "hint",
                            &hintButton);

    auto hudLabel = [&](const char* text, Vec2 p, const char* name) {
        Label* label =
            addChild(Label::create(runningEngine(), text, "fonts/cs_regular.ttf", 20), 15, name);
        label->setScale(sx, sy);
        label->setColor(engine::colors::white);
        label->setPosition(at(p));
        return label;
    };
    timeLabel = hudLabel("00:00", {334, 741}, "timeLabel");
    scoreLabel = hudLabel("00 /100", {681, 739}, "scoreLabel");
    hintLabel = hudLabel("HINT", {74, 65}, "hintLabel");

    mapMenu = addHudButton("Panal_Map.png", &PlayArea::call_Map_Click, {958, 60}, uniform, uniform,
                           "map", &mapButton);

    schedule([this](float dt) { Show_Hint_Time(dt); }, kHintInterval, "Show_Hint_Time");
    schedule([this](float dt) { Show_is_time(dt); }, kClockInterval, "Show_is_time");

    conventions::listenForTouches(
        this, true, [this](engine::Touch& t) { onTouchBegan(t); },
        [this](engine::Touch& t) { onTouchMoved(t); },
        [this](engine::Touch& t) { onTouchEnded(t); });
    conventions::listenForKeys(this, [this](engine::KeyCode key) { onKeyReleased(key); });
    return true;
}

Menu* PlayArea::addHudButton(const std::string& picture, void (PlayArea::*callback)(), Vec2 at,
                             float sx, float sy, const std::string& name, MenuButton** button) {
    auto item = MenuButton::create(runningEngine(), picture, picture,
                                   [this, callback](MenuButton*) { (this->*callback)(); });
    item->setScale(sx, sy);
    item->setName(name + "Button");
    *button = item.get();
    Menu* menu = addChild(Menu::create(runningEngine(), std::move(item)), 15, name + "Menu");
    menu->setPosition(at.x * scaleFactorX, at.y * scaleFactorY);
    return menu;
}

void PlayArea::setLevelContent() {
    if (!level_content::hasLevel(isCaseNo, isLevelNo)) return;
    switch (isLevelNo) {
        case 1:
            setLevel1Content();
            break;
        case 2:
            setLevel2Content();
            break;
        case 3:
            setLevel3Content();
            break;
    }
}

void PlayArea::setLevel1Content() {
    addEffects();
    for (int i = 0; i < 4; ++i)
        objectFlags[i] = 0;
    for (int i = 4; i < 10; ++i)
        objectFlags[i] = 1;
    placeIcons();
    placeObjects();
    hideIcons(4);
}

void PlayArea::setLevel2Content() {
    const float sx = scaleFactorX, sy = scaleFactorY;
    addEffects();
    casePanel->setPicture("Case_Panel1.png");
    placeIcons();

    lensClip = addChild(engine::ClippingNode::create(runningEngine()), 0, "lensClip");
    lensClip->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    auto stencil = engine::DrawNode::create(runningEngine());
    stencil->setLineWidth(2);
    stencil->drawSolidCircle({0, 0}, 90, 0, 200, engine::colors::magenta);
    stencil->setName("lensStencil");
    lensStencil = lensClip->setStencil(std::move(stencil));
    lensClip->setInverted(false);

    magnifier = addChild(Sprite::create(runningEngine(), "MgnifyGlass.png"), 9, "magnifier");
    magnifier->setPosition(512 * sx, 384 * sy);

    lensBackground =
        lensClip->addChild(Sprite::create(runningEngine(), level_content::lensBackground(isCaseNo)),
                           0, "lensBackground");
    lensBackground->setColor(engine::colors::white);
    lensBackground->setPosition(0, 0);

    for (int i = 0; i < 10; ++i)
        lensCopies[i] = lensClip->addChild(Sprite::create(runningEngine(), objectPicture(i)), 0,
                                           indexed("lensCopies", i));
    const auto* offsets = level_content::lensOffsets(isCaseNo);
    for (int i = 0; i < 10; ++i)
        lensCopies[i]->setPosition((*offsets)[i]);

    for (int i = 0; i < 10; ++i) {
        objects[i] =
            addChild(Sprite::create(runningEngine(), objectPicture(i)), 0, indexed("objects", i));
        objects[i]->setScale(sx, sy);
        objects[i]->setOpacity(0);
    }
    placeObjects();
    hideIcons(5);
}

void PlayArea::setLevel3Content() {
    addEffects();
    casePanel->setPicture("Case_Panel1.png");
    placeIcons();
    placeObjects();
    hideIcons(5);
}

void PlayArea::addEffects() {
    for (const auto& effect : level_content::effects(isCaseNo, isLevelNo)) {
        auto system = ParticleSystem::create(runningEngine(), effect.file);
        system->setPosition(effect.at.x * scaleFactorX, effect.at.y * scaleFactorY);
        addChild(std::move(system), 0);
    }
}

void PlayArea::placeIcons() {
    const auto* layout = level_content::iconPositions(isCaseNo, isLevelNo);
    for (int i = 0; i < 10; ++i)
        objectIcons[i]->setPosition((*layout)[i].x * scaleFactorX, (*layout)[i].y * scaleFactorY);
    for (const auto& s : level_content::iconScales(isCaseNo, isLevelNo))
        objectIcons[s.icon]->setScale(scaleFactorX * s.kx, scaleFactorY * s.ky);
}

void PlayArea::placeObjects() {
    const auto* positions = level_content::objectPositions(isCaseNo, isLevelNo);
    for (int i = 0; i < 10; ++i)
        if (objects[i])
            objects[i]->setPosition((*positions)[i].x * scaleFactorX,
                                    (*positions)[i].y * scaleFactorY);
}

void PlayArea::hideIcons(int from) {
    for (int i = from; i < 10; ++i)
        objectIcons[i]->runAction(engine::fadeOut(0));
}

// ---------------------------------------------------------------------------------------------
// Finding objects

bool PlayArea::hits(const Node* node, Vec2 p) const {
    return node && node->boundingBox().containsPoint(p);
}

void PlayArea::onTouchBegan(engine::Touch& touch) {
    if (hits(moreButton, touch.location)) conventions::moreAction();

    switch (isLevelNo) {
        case 1:
            level1Touch(touch);
            break;
        case 2:
            level2Touch(touch);
            break;
        case 3:
            level3Touch(touch);
            break;
    }

    if (foundCount == 10 && !isScheduled("is_LevelComplite"))
        scheduleOnce([this](float dt) { is_LevelComplite(dt); }, 1.0f, "is_LevelComplite");
}

void PlayArea::level1Touch(engine::Touch& touch) {
    const Vec2 p = touch.location;

    int first = -1;
    for (int i = 0; i < 5 && first < 0; ++i)
        if (hits(objects[i], p) && objects[i]->opacity() == kFindable && objectFlags[i] == 0)
            first = i;

    if (first >= 0 && first < 4) {
        const int i = first;
        conventions::playEffect("Correct_Object.mp3");
        objects[i]->setOpacity(kFound);
        flyAway(i);
        Show_isScore(touch);
        burst(p);
        objectFlags[i] = 1;
        foundFlags[i] = 1;
        ++foundCount;
        if (objectFlags[0] == 1 && objectFlags[1] == 1 && objectFlags[2] == 1 &&
            objectFlags[3] == 1) {
            objectFlags[4] = 0;
            objectIcons[4]->runAction(engine::fadeIn(1.0f));
        }
    } else if (first == 4) {
        conventions::playEffect("Correct_Object.mp3");
        objects[4]->setOpacity(kFound);
        objects[4]->runAction(engine::spawn(engine::scaleTo(0.1f, 0.0f),
                                            engine::moveTo(0.1f, objectIcons[4]->position())));
        Show_isScore(touch);
        crossOff(4, 0.1f);
        objectFlags[4] = 1;
        foundFlags[4] = 1;
        ++foundCount;
        casePanel->setPicture("Case_Panel1.png");
        for (int i = 5; i < 10; ++i) {
            objectFlags[i] = 0;
            objectIcons[i]->runAction(engine::fadeIn(1.0f));
        }
        conventions::pushScreen(PuzzleView::createScene());
    }

    for (int i = 5; i < 10; ++i) {
        if (!hits(objects[i], p) || objects[i]->opacity() != kFindable || objectFlags[i] != 0)
            continue;
        conventions::playEffect("Correct_Object.mp3");
        objectFlags[i] = 1;
        foundFlags[i] = 1;
        ++foundCount;
        objects[i]->setOpacity(kFound);
        Show_isScore(touch);
        flyAway(i);
        burst(p);
    }
}

void PlayArea::level2Touch(engine::Touch& touch) {
    const Vec2 p = touch.location;
    if (hits(magnifier, p)) isDragging = true;

    auto find = [&](int i) {
        conventions::playEffect("Correct_Object.mp3");
        objectFlags[i] = 1;
        if (i < 5) objectFlags[i + 5] = 1;
        objects[i]->setPosition(kFoundObjectAway);
        lensCopies[i]->setPosition(kFoundCopyAway);
        crossOff(i, 0.5f);
        if (i < 5) objectIcons[i + 5]->runAction(engine::fadeIn(1.0f));
        Show_isScore(touch);
        burst(p);
        foundFlags[i] = 1;
        ++foundCount;
    };
    for (int i = 0; i < 5; ++i)
        if (hits(objects[i], p) && objectFlags[i] == 0) find(i);
    for (int i = 5; i < 10; ++i)
        if (hits(objects[i], p) && objectFlags[i] == 1) find(i);
}

void PlayArea::level3Touch(engine::Touch& touch) {
    const Vec2 p = touch.location;
    auto find = [&](int i) {
        conventions::playEffect("Correct_Object.mp3");
        objectFlags[i] = 1;
        if (i < 5) objectFlags[i + 5] = 1;
        objects[i]->setOpacity(kFound);
        ++foundCount;
        foundFlags[i] = 1;
        Show_isScore(touch);
        burst(p);
        flyAway(i);
        if (i < 5) objectIcons[i + 5]->runAction(engine::fadeIn(1.0f));
    };
    for (int i = 0; i < 5; ++i)
        if (hits(objects[i], p) && objects[i]->opacity() == kFindable && objectFlags[i] == 0)
            find(i);
    for (int i = 5; i < 10; ++i)
        if (hits(objects[i], p) && objects[i]->opacity() == kFindable && objectFlags[i] == 1)
            find(i);
}

void PlayArea::flyAway(int i) {
    objects[i]->runAction(engine::spawn(engine::scaleTo(2.0f, 0.0f),
                                        engine::moveTo(1.0f, objectIcons[i]->position())));
    crossOff(i, 0.5f);
}

void PlayArea::crossOff(int i, float duration) {
    // An icon still fading in when its object is found must not come back once crossed off.
    objectIcons[i]->stopAllActions();
    objectIcons[i]->runAction(engine::fadeOut(duration));
}

void PlayArea::burst(Vec2 at) {
    auto system = ParticleSystem::create(runningEngine(), "Object_Find.plist");
    system->setPosition(at);
    addChild(std::move(system), 20);
}

void PlayArea::Show_isScore(engine::Touch& touch) {
    const Vec2 p = touch.location;
    plusLabel = addChild(Label::create(runningEngine(), "+10", "fonts/Marker Felt.ttf", 35), 15,
                         "plusLabel");
    plusLabel->setPosition(p);
    plusLabel->setColor(engine::colors::yellow);
    plusLabel->runAction(
        engine::sequence(engine::moveTo(0.5f, {p.x, p.y + 50 * scaleFactorY}), engine::fadeOut(0)));
    score += 10;
    scoreLabel->setText(format("%02d/100", score));
}

void PlayArea::onTouchMoved(engine::Touch& touch) {
    if (!isDragging || !lensClip || !magnifier || !lensStencil) return;
    const Vec2 p = touch.location;
    lensPoint = lensClip->convertToNodeSpace(p);
    magnifier->setPosition(p.x, p.y + 70 * scaleFactorY);
    lensStencil->setPosition(lensPoint);
}

void PlayArea::onTouchEnded(engine::Touch&) {
    if (isDragging) isDragging = false;
}

void PlayArea::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    conventions::replaceScreen(LevelScreen::createScene(), 0.5f);
}

// ---------------------------------------------------------------------------------------------
// Hint

void PlayArea::Show_Hint_Time(float) {
    hintTimer->setPercentage(hintTimer->percentage() + kHintStep);
    if (hintTimer->percentage() == kFull) unschedule("Show_Hint_Time");
}

void PlayArea::Show_is_Hint() {
    if (Is_Hint == 0) {
        hintTimer->setPercentage(0);
        unschedule("Show_Hint_Time");
        return;
    }
    if (hintTimer->percentage() != kFull) return;

    conventions::playEffect("Hints.mp3");
    --Is_Hint;
    hintTimer->setPercentage(0);
    schedule([this](float dt) { Show_Hint_Time(dt); }, kHintInterval, "Show_Hint_Time");

    for (int i = 0; i < 10; ++i) {
        if (foundFlags[i] != 0) continue;
        if (objects[i]) {
            Node* effect = addChild(ParticleSystem::create(runningEngine(), "Hint.plist"), 5);
            effect->setPosition(objects[i]->position());
        }
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Clock and game over

void PlayArea::Show_is_time(float) {
    if (timeSeconds < 1) {
        unschedule("Show_is_time");
        // Every object found: the level completes; running out of time no longer loses it.
        if (foundCount == 10) return;
        timeLabel->runAction(engine::repeatForever(engine::sequence(
            engine::scaleTo(0.5f, scaleFactorX * 0.9f, scaleFactorY * 0.9f), engine::delay(0.1f),
            engine::scaleTo(0.5f, scaleFactorX, scaleFactorY))));
        scheduleOnce([this](float dt) { is_GameOver(dt); }, 0.5f, "is_GameOver");
        return;
    }
    --timeSeconds;
    timeLabel->setText(format("%02d:%02d", timeMinutes, timeSeconds));
    if (timeSeconds < 1 && timeMinutes > 0) {
        --timeMinutes;
        timeSeconds = 60;
    }
}

void PlayArea::is_GameOver(float) {
    // The tenth object was found in the last half second: its completion is on the way.
    if (foundCount == 10) return;

    conventions::playEffect("gameover1.mp3");
    pause();
    setHudEnabled(false);
    addPanel();

    gameOverTitle = panelBackground->addChild(Sprite::create(runningEngine(), "GameOver_Text.png"),
                                              0, "gameOverTitle");
    gameOverTitle->setPosition(228, 325);

    overReplayMenu = addPanelButton("Replay_txt.png", &PlayArea::Go_Restert_Click, {512, 400},
                                    "overReplay", &overReplayButton);
    overLevelMenu = addPanelButton("Level_txt.png", &PlayArea::GO_Home_Click, {512, 300},
                                   "overLevel", &overLevelButton);
}

void PlayArea::Go_Restert_Click() {
    conventions::tapSound();
    pressFeedback(overReplayButton);
    conventions::replaceScreen(PlayArea::createScene(), 1.0f);
}

void PlayArea::GO_Home_Click() {
    conventions::tapSound();
    pressFeedback(overLevelButton);
    conventions::replaceScreen(LevelScreen::createScene(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Level complete

int PlayArea::starsFor(int32_t minutes, int32_t seconds) {
    if (minutes >= 1 && seconds > 40) return 3;
    if (minutes >= 1 && seconds >= 1) return 2;
    return 1;
}

void PlayArea::is_LevelComplite(float) {
    const float sx = scaleFactorX, sy = scaleFactorY;
    conventions::playEffect("Level complete.mp3");
    pause();
    setHudEnabled(false);
    addPanel();

    levelCompleteTitle = panelBackground->addChild(
        Sprite::create(runningEngine(), "LevelComplete_Text.png"), 0, "levelCompleteTitle");
    levelCompleteTitle->setPosition(225, 325);

    const Vec2 starAt[3] = {{400, 440}, {512, 470}, {620, 440}};
    for (int k = 0; k < 3; ++k) {
        stars[k] =
            addChild(Sprite::create(runningEngine(), "Level_Com_str.png"), 20, indexed("stars", k));
        stars[k]->setScale(1.3f * sx, 1.3f * sy);
        stars[k]->setVisible(false);
        stars[k]->setPosition(starAt[k].x * sx, starAt[k].y * sy);
    }

    const int earned = starsFor(timeMinutes, timeSeconds);
    // The stars land 0.5 s apart, the first 0.5 s after the panel.
    const float secondDelay[3] = {0.0f, 0.5f, 1.0f};
    for (int k = 0; k < earned; ++k) {
        std::vector<engine::ActionPtr> steps;
        steps.push_back(engine::delay(0.5f));
        if (k > 0) steps.push_back(engine::delay(secondDelay[k]));
        steps.push_back(engine::show());
        steps.push_back(engine::scaleTo(0.5f, sx, sy));
        stars[k]->runAction(engine::sequence(std::move(steps)));
    }

    scoreTitleLabel = addChild(Label::create(runningEngine(), "Score : ", "fonts/arial.ttf", 30),
                               20, "scoreTitleLabel");
    scoreTitleLabel->setScale(2 * sx, 2 * sy);
    scoreTitleLabel->setPosition(480 * sx, 376 * sy);
    scoreTitleLabel->setColor(engine::colors::white);
    popIn(scoreTitleLabel);

    scoreValueLabel =
        addChild(Label::create(runningEngine(), format("%d", score), "fonts/arial.ttf", 30), 20,
                 "scoreValueLabel");
    scoreValueLabel->setScale(sx, sy);
    scoreValueLabel->setPosition(587 * sx, 376 * sy);
    scoreValueLabel->setColor(engine::colors::white);
    popIn(scoreValueLabel);

    completeReplayMenu = addPanelButton("Replay_txt.png", &PlayArea::LC_Home_Click, {512, 322},
                                        "completeReplay", &completeReplayButton);
    completeNextMenu = addPanelButton("Next_txt.png", &PlayArea::LC_Next_Click, {512, 246},
                                      "completeNext", &completeNextButton);

    // The star record and the case's progress go out in one flush, so a kill leaves either
    // the old state or the new one, never the progress of a case half advanced.
    recordStars(earned);
    auto& store = runningEngine().settings();
    const int n = isCaseNo;
    int32_t& defaultLevel = GameState::DEFAULT_LEVEL(n);
    int32_t& currentLevel = GameState::CURRENT_LEVEL(n);
    int32_t& sub = GameState::subLevel(n);
    // The next level opens when this one was the newest.
    if (defaultLevel == isLevelNo && defaultLevel <= 3) {
        ++defaultLevel;
        store.setInt(GameState::defaultLevelKey(n), defaultLevel);
        currentLevel = oneMore(currentLevel, GameState::currentLevelKey(n));
        store.setInt(GameState::currentLevelKey(n), currentLevel);
    }
    sub = oneMore(sub, GameState::subLevelKey(n));
    store.setInt(GameState::subLevelKey(n), sub);
    store.flush();
    // Another running copy may have got further: play on from the better of the two.
    GameState::takeStoredProgress(n);
}

void PlayArea::star_save(int starCount) {
    if (recordStars(starCount)) runningEngine().settings().flush();
}

bool PlayArea::recordStars(int starCount) {
    auto& store = runningEngine().settings();
    const std::string key = GameState::starKey(isCaseNo, isLevelNo);
    if (starCount < store.getInt(key)) return false;
    store.setInt(key, starCount);
    return true;
}

void PlayArea::LC_Home_Click() {
    conventions::tapSound();
    pressFeedback(completeReplayButton);
    conventions::replaceScreen(PlayArea::createScene(), 1.0f);
}

void PlayArea::LC_Next_Click() {
    conventions::tapSound();
    pressFeedback(completeNextButton);
    if (isLevelNo == 3)
        conventions::replaceScreen(ArrestView::createScene(), 1.0f);
    else
        conventions::replaceScreen(LevelScreen::createScene(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Pause panel and HUD buttons

void PlayArea::call_Pause_btn_Click() {
    conventions::tapSound();
    pressFeedback(pauseButton);
    setHudEnabled(false);
    pause();
    addPanel();

    pauseTitle = panelBackground->addChild(Sprite::create(runningEngine(), "Pause_Text.png"), 0,
                                           "pauseTitle");
    pauseTitle->setPosition(228, 325);

    pauseLevelMenu = addPanelButton("Level_txt.png", &PlayArea::Pause_Home_Click, {512, 440},
                                    "pauseLevel", &pauseLevelButton);
    pauseReplayMenu = addPanelButton("Replay_txt.png", &PlayArea::Pause_Restert_Click, {512, 360},
                                     "pauseReplay", &pauseReplayButton);
    pauseResumeMenu = addPanelButton("Rusume_txt.png", &PlayArea::Pause_Resume_Click, {512, 280},
                                     "pauseResume", &pauseResumeButton);
}

void PlayArea::Pause_Resume_Click() {
    conventions::tapSound();
    pressFeedback(pauseResumeButton);
    resume();
    setHudEnabled(true);

    const Vec2 parked(kParked.x * scaleFactorX, kParked.y * scaleFactorY);
    for (Node* node : {static_cast<Node*>(overlay), static_cast<Node*>(panelBackground),
                       static_cast<Node*>(pauseTitle), static_cast<Node*>(pauseResumeMenu),
                       static_cast<Node*>(pauseReplayMenu), static_cast<Node*>(pauseLevelMenu)})
        if (node) node->setPosition(parked);
}

void PlayArea::Pause_Restert_Click() {
    conventions::tapSound();
    conventions::replaceScreen(PlayArea::createScene(), 1.0f);
}

void PlayArea::Pause_Home_Click() {
    conventions::tapSound();
    conventions::replaceScreen(LevelScreen::createScene(), 1.0f);
}

void PlayArea::call_Sound_On_Off() {
    conventions::tapSound();
    pressFeedback(soundButton);
    const std::string picture = conventions::flipSound();
    if (picture.empty()) return;
    soundButton->setNormalPicture(picture);
    soundButton->setSelectedPicture(picture);
}

void PlayArea::call_Home_Click() {
    conventions::tapSound();
    conventions::replaceScreen(HelloWorld::createScene(), 1.0f);
}

void PlayArea::call_Map_Click() {
    conventions::tapSound();
    conventions::replaceScreen(MapView::createScene(), 1.0f);
}

void PlayArea::call_GoNext_Click() {
    conventions::tapSound();
    conventions::replaceScreen(LevelScreen::createScene(), 1.0f);
}

// ---------------------------------------------------------------------------------------------
// Panels

void PlayArea::setHudEnabled(bool enabled) {
    for (Menu* menu : {pauseMenu, hintMenu, soundMenu, backMenu, homeMenu, mapMenu})
        if (menu) menu->setEnabled(enabled);
}

void PlayArea::popIn(Node* node) {
    node->setVisible(false);
    node->runAction(
        engine::sequence(engine::show(), engine::scaleTo(0.2f, scaleFactorX, scaleFactorY)));
}

void PlayArea::addPanel() {
    const float sx = scaleFactorX, sy = scaleFactorY;
    overlay = addChild(Sprite::create(runningEngine(), "Msg_Transparnt.png"), 20, "overlay");
    overlay->setScale(sx, sy);
    overlay->setPosition(512 * sx, 384 * sy);

    panelBackground =
        addChild(Sprite::create(runningEngine(), "All_Panal_Bg.png"), 20, "panelBackground");
    panelBackground->setScale(2 * sx, 2 * sy);
    panelBackground->setPosition(512 * sx, 384 * sy);
    popIn(panelBackground);
}

Menu* PlayArea::addPanelButton(const std::string& picture, void (PlayArea::*callback)(), Vec2 at,
                               const std::string& name, MenuButton** button) {
    auto item = MenuButton::create(runningEngine(), picture, picture,
                                   [this, callback](MenuButton*) { (this->*callback)(); });
    item->setScale(2 * scaleFactorX, 2 * scaleFactorY);
    item->setName(name + "Button");
    *button = item.get();
    Menu* menu = addChild(Menu::create(runningEngine(), std::move(item)), 20, name + "Menu");
    menu->setPosition(at.x * scaleFactorX, at.y * scaleFactorY);
    popIn(*button);
    return menu;
}

void PlayArea::pressFeedback(Node* button) {
    if (!button) return;
    button->runAction(conventions::pressFeedback(scaleFactorX, scaleFactorY, 1.1f, 0.2f, 0.2f, 0));
}
