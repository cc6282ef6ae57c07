// The level screen's set-up: the scene, the HUD and each level's content.
#include "game/play/PlayArea.h"

#include <cstdarg>
#include <cstdio>

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "engine/particles.h"
#include "game/app/Buttons.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/Names.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/play/LevelContent.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/AssetNames.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Label;
using engine::Menu;
using engine::MenuButton;
using engine::ParticleSystem;
using engine::Sprite;
using engine::Vec2;
using play_area::format;
using play_area::kHintInterval;

namespace play_area {

std::string format(const char* fmt, ...) {
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace play_area

namespace {

using conventions::indexed;

std::string objectPicture(const GameState& state, int i) {
    return format(asset_names::kLevelObject, state.isCaseNo, state.isLevelNo, i + 1);
}

// Where nodes wait before the level content places them.
constexpr Vec2 kOutside{1500, 1500};

constexpr float kClockInterval = 1.0f;

}  // namespace

std::unique_ptr<engine::Screen> PlayArea::createScene(Game& game) {
    return conventions::sceneOf<PlayArea>(game);
}

bool PlayArea::init() {
    conventions::startBackgroundMusic(engine());

    timeMinutes = 1;
    timeSeconds = 60;
    foundCount = 0;
    isDragging = false;
    foundFlags.fill(0);
    score = 0;
    objectFlags.fill(0);

    const auto factors = conventions::scaleFactors(engine());
    visibleSize = factors.visibleSize;
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;
    const float sx = scaleFactorX, sy = scaleFactorY;
    auto at = [sx, sy](Vec2 p) { return Vec2(p.x * sx, p.y * sy); };

    if (!level_content::hasLevel(state().isCaseNo, state().isLevelNo))
        engine::logWarning(
            format("level screen: there is no case %d level %d; the scene stays "
                   "empty (cases are 1..10, levels 1..3)",
                   state().isCaseNo, state().isLevelNo));

    background = addChild(Sprite::create(engine(), format(asset_names::kLevelScene,
                                                          state().isCaseNo, state().isLevelNo)),
                          0, "background");
    background->setScale(sx, sy);
    background->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    levelKind = level_kinds::levelKind(state().isLevelNo);
    // Objects seen through the lens are made with it (setLevelContent).
    if (levelKind && !levelKind->lens) {
        for (int i = 0; i < 10; ++i) {
            objects[i] = addChild(Sprite::create(engine(), objectPicture(state(), i)), 11,
                                  indexed("objects", i));
            objects[i]->setScale(sx, sy);
            objects[i]->setPosition(at(kOutside));
        }
    }

    casePanel = addChild(Sprite::create(engine(), files::kCasePanel), 10, "casePanel");
    casePanel->setScale(sx, sy);
    casePanel->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    moreButton = addChild(Sprite::create(engine(), asset_names::buttons::kMore), 10, "moreButton");
    moreButton->setScale(conventions::moreButtonScale(sx, sy));
    moreButton->setPosition(at({59, 720}));
    moreButton->runAction(conventions::moreWobble(sx, sy));

    timePanel = addChild(Sprite::create(engine(), files::kTimePanel), 10, "timePanel");
    timePanel->setScale(sx, sy);
    timePanel->setPosition(at({298, 742}));
    scorePanel = addChild(Sprite::create(engine(), files::kScorePanel), 10, "scorePanel");
    scorePanel->setScale(sx, sy);
    scorePanel->setPosition(at({630, 742}));

    for (int i = 0; i < 10; ++i) {
        objectIcons[i] = addChild(Sprite::create(engine(), objectPicture(state(), i)), 10,
                                  indexed("objectIcons", i));
        objectIcons[i]->setScale(sx, sy);
        objectIcons[i]->setPosition(at(kOutside));
    }

    setLevelContent();
    addSceneNodes();

    pauseMenu = addHudButton(files::kPause, &PlayArea::call_Pause_btn_Click, {838, 741}, sx, sy,
                             "pause", &pauseButton);
    // The switch shows what MUSIC holds, so the picture and the sound always agree.
    soundMenu = addHudButton(conventions::soundPicture(state()), &PlayArea::call_Sound_On_Off,
                             {914, 741}, sx, sy, "sound", &soundButton);
    homeMenu = addHudButton(asset_names::buttons::kHome, &PlayArea::call_Home_Click, {988, 741}, sx,
                            sy, "home", &homeButton);
    backMenu = addHudButton(files::kBack, &PlayArea::call_GoNext_Click, {-3331, 735}, sx, sy,
                            "back", &backButton);

    const float uniform = (sx + sy) * 0.5f;
    hintBackground = addChild(Sprite::create(engine(), files::kHintBg2), 15, "hintBackground");
    hintBackground->setScale(uniform);
    hintBackground->setPosition(at({71, 61}));

    auto timer = engine::ProgressTimer::create(engine(), files::kHintBg3);
    timer->setKind(engine::ProgressTimer::Kind::Radial);
    timer->setAnchorPoint({0, 0.5f});
    timer->setBarChangeRate({1, 0});
    timer->setMidpoint({0.5f, 0.5f});
    timer->setPosition(4, 67);
    hintTimer = hintBackground->addChild(std::move(timer), 0, "hintTimer");
    hintTimer->setPercentage(0);

    hintMenu = addHudButton(files::kHintBg1, &PlayArea::Show_is_Hint, {72, 61}, sx, sy, "hint",
                            &hintButton);

    auto hudLabel = [&](const char* text, Vec2 p, const char* name) {
        Label* label = addChild(Label::create(engine(), text, files::kCaseFont, 20), 15, name);
        label->setScale(sx, sy);
        label->setColor(engine::colors::white);
        label->setPosition(at(p));
        return label;
    };
    timeLabel = hudLabel("00:00", {334, 741}, "timeLabel");
    scoreLabel = hudLabel("00 /100", {681, 739}, "scoreLabel");
    hintLabel = hudLabel("HINT", {74, 65}, "hintLabel");

    mapMenu = addHudButton(files::kMap, &PlayArea::call_Map_Click, {958, 60}, uniform, uniform,
                           "map", &mapButton);

    schedule([this](float dt) { Show_Hint_Time(dt); }, kHintInterval, "Show_Hint_Time");
    schedule([this](float dt) { Show_is_time(dt); }, kClockInterval, "Show_is_time");

    conventions::listenForTouches(
        this, true, [this](engine::Touch& t) { onTouchBegan(t); },
        [this](engine::Touch& t) { onTouchMoved(t); },
        [this](engine::Touch& t) { onTouchEnded(t); });
    conventions::listenForKeys(this, [this](engine::KeyCode key) { onKeyReleased(key); });
    engine::WheelListener wheel;
    wheel.onTurned = [this](Vec2 at, float notches) { wheelScene(at, notches); };
    engine().input().addWheelListener(this, std::move(wheel));
    return true;
}

Menu* PlayArea::addHudButton(const std::string& picture, void (PlayArea::*callback)(), Vec2 at,
                             float sx, float sy, const std::string& name, MenuButton** button) {
    auto item = MenuButton::create(engine(), picture, picture,
                                   [this, callback](MenuButton*) { (this->*callback)(); });
    item->setScale(sx, sy);
    item->setName(name + "Button");
    *button = item.get();
    Menu* menu = addChild(Menu::create(engine(), std::move(item)), 15, name + "Menu");
    menu->setPosition(at.x * scaleFactorX, at.y * scaleFactorY);
    return menu;
}

void PlayArea::setLevelContent() {
    if (!level_content::hasLevel(state().isCaseNo, state().isLevelNo)) return;
    addEffects();
    if (levelKind->opening == level_kinds::Opening::Gate) {
        // The objects past the first ones wait shut until the gate opens them.
        for (int i = levelKind->openAtStart; i < 10; ++i)
            objectFlags[i] = 1;
    } else {
        casePanel->setPicture(files::kCasePanel1);
    }
    placeIcons();
    if (levelKind->lens) addLens();
    placeObjects();
    hideIcons(levelKind->openAtStart);
}

void PlayArea::addLens() {
    const float sx = scaleFactorX, sy = scaleFactorY;
    lensClip = addChild(engine::ClippingNode::create(engine()), 0, "lensClip");
    lensClip->setPosition(visibleSize.width * 0.5f, visibleSize.height * 0.5f);

    auto stencil = engine::DrawNode::create(engine());
    stencil->setLineWidth(2);
    stencil->drawSolidCircle({0, 0}, 90, 0, 200, engine::colors::magenta);
    stencil->setName("lensStencil");
    lensStencil = lensClip->setStencil(std::move(stencil));
    lensClip->setInverted(false);

    magnifier = addChild(Sprite::create(engine(), files::kMagnifyGlass), 9, "magnifier");
    magnifier->setPosition(512 * sx, 384 * sy);

    lensBackground = lensClip->addChild(
        Sprite::create(engine(), level_content::lensBackground(state().isCaseNo)), 0,
        "lensBackground");
    lensBackground->setColor(engine::colors::white);
    lensBackground->setPosition(0, 0);

    for (int i = 0; i < 10; ++i)
        lensCopies[i] = lensClip->addChild(Sprite::create(engine(), objectPicture(state(), i)), 0,
                                           indexed("lensCopies", i));
    const auto* offsets = level_content::lensOffsets(state().isCaseNo);
    for (int i = 0; i < 10; ++i)
        lensCopies[i]->setPosition((*offsets)[i]);

    // Seen only through the lens: in the scene they are there to be touched, never drawn.
    for (int i = 0; i < 10; ++i) {
        objects[i] =
            addChild(Sprite::create(engine(), objectPicture(state(), i)), 0, indexed("objects", i));
        objects[i]->setScale(sx, sy);
        objects[i]->setOpacity(0);
    }
}

void PlayArea::addEffects() {
    for (const auto& effect : level_content::effects(state().isCaseNo, state().isLevelNo)) {
        auto system = ParticleSystem::create(engine(), effect.file);
        system->setPosition(effect.at.x * scaleFactorX, effect.at.y * scaleFactorY);
        addChild(std::move(system), 0);
    }
}

void PlayArea::placeIcons() {
    const auto* layout = level_content::iconPositions(state().isCaseNo, state().isLevelNo);
    for (int i = 0; i < 10; ++i)
        objectIcons[i]->setPosition((*layout)[i].x * scaleFactorX, (*layout)[i].y * scaleFactorY);
    for (const auto& s : level_content::iconScales(state().isCaseNo, state().isLevelNo))
        objectIcons[s.icon]->setScale(scaleFactorX * s.kx, scaleFactorY * s.ky);
}

void PlayArea::placeObjects() {
    const auto* positions = level_content::objectPositions(state().isCaseNo, state().isLevelNo);
    for (int i = 0; i < 10; ++i)
        if (objects[i])
            objects[i]->setPosition((*positions)[i].x * scaleFactorX,
                                    (*positions)[i].y * scaleFactorY);
}

void PlayArea::hideIcons(int from) {
    for (int i = from; i < 10; ++i)
        objectIcons[i]->runAction(engine::fadeOut(0));
}
