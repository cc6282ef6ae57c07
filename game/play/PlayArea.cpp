// The level screen's build, in the order its nodes are added, and the touches it hands to its
// pieces.
#include "game/play/PlayArea.h"

#include <cstdarg>
#include <cstdio>

#include "engine/engine.h"
#include "engine/log.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/play/LevelContent.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

using engine::Vec2;
using play_area::format;

namespace play_area {

// Writes into a fixed 128-byte buffer, so text past 127 characters is cut off rather than
// overflowing. Keep it for short labels and log lines.
std::string format(const char* fmt, ...) {
    char buffer[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(buffer, sizeof buffer, fmt, args);
    va_end(args);
    return buffer;
}

}  // namespace play_area

std::unique_ptr<engine::Screen> PlayArea::createScene(Game& game) {
    return conventions::sceneOf<PlayArea>(game);
}

bool PlayArea::init() {
    conventions::startBackgroundMusic(engine());

    // State is cleared before the first node is built. With isDragging false, the first touch is
    // compared with a lens that nobody holds.
    clock.reset();
    finding.reset();
    lens.isDragging = false;

    // The factors have to be set before the build steps: at() and addHudLabel multiply by them and
    // they start at 0, so a label added earlier would get scale 0 and sit at the origin.
    const auto factors = conventions::scaleFactors(engine());
    visibleSize = factors.visibleSize;
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;

    // A missing level is only logged and the build goes on. onTouchBegan tests levelKind for null
    // before the lens and the objects see a touch.
    if (!level_content::hasLevel(state().isCaseNo, state().isLevelNo))
        engine::logWarning(format(
            "level screen: there is no case %d level %d; the scene stays "
            "empty (cases are 1..%d, levels 1..%d)",
            state().isCaseNo, state().isLevelNo, level_content::kCases, level_content::kLevels));
    levelKind = level_kinds::levelKind(state().isLevelNo);

    // The pieces take turns because the nodes are added in this order. That is why panels is
    // called three times: the More button goes in before the clock's panel, the map button after
    // the last label.
    zoom.addBackground();
    finding.addObjects();
    finding.addCasePanel();
    panels.addMoreButton();
    clock.addPanel();
    finding.addScorePanel();
    finding.addIcons();
    finding.setContent();
    zoom.addSceneNodes();
    panels.addHudButtons();
    hint.add();
    clock.addLabel();
    finding.addScoreLabel();
    hint.addLabel();
    panels.addMapButton();

    // The hint and the clock start only once their labels and the HUD buttons have been added.
    hint.start();
    clock.start();

    conventions::listenForTouches(
        this, true, [this](engine::Touch& t) { onTouchBegan(t); },
        [this](engine::Touch& t) { onTouchMoved(t); },
        [this](engine::Touch& t) { onTouchEnded(t); },
        [this](engine::Touch& t) { onTouchCancelled(t); });
    conventions::listenForKeys(this, [this](engine::KeyCode key) { onKeyReleased(key); });
    engine::WheelListener wheel;
    wheel.onTurned = [this](Vec2 at, float notches) { zoom.wheelScene(at, notches); };
    engine().input().addWheelListener(this, std::move(wheel));
    return true;
}

void PlayArea::onEnter() {
    engine::Layer::onEnter();
    panels.showSoundState();
}

void PlayArea::onExit() {
    // Under the puzzle, or gone: the touches down are no longer the level's.
    touchesTakenAway();
    engine::Layer::onExit();
}

// The touches are let go of before the pause, so a magnifier held when the panel opens is not
// still being dragged after resume().
void PlayArea::pauseUnderPanel() {
    touchesTakenAway();
    pause();
}

void PlayArea::touchesTakenAway() {
    zoom.touchesTakenAway();
    lens.isDragging = false;
}

void PlayArea::onTouchBegan(engine::Touch& touch) {
    // These three values are read before the pieces act, because a find raises foundCount and a
    // grab sets isDragging. Comparing them afterwards shows whether this touch did something.
    const bool onSomething = zoom.touchesSomething(touch.location);
    const int foundBefore = finding.foundCount;
    const bool draggingBefore = lens.isDragging;
    panels.touchBegan(touch.location);

    // Zoomed, the scene beneath the top bar and the tray is out of sight and out of reach.
    if (levelKind && !zoom.underTheBars(touch.location)) {
        lens.touchBegan(touch);
        finding.touchBegan(touch);
    }
    // The test is on the count, not on this touch having found something, so a touch that arrives
    // after the tenth find calls startWhenAllFound again.
    if (finding.foundCount == 10) completion.startWhenAllFound();

    // Zoom comes last and is told whether the touch was used. If a find takes foundCount from 3 to
    // 4, the flag is true even when onSomething was false.
    zoom.touchBegan(touch, onSomething || finding.foundCount != foundBefore ||
                               (lens.isDragging && !draggingBefore));
}

void PlayArea::onTouchMoved(engine::Touch& touch) {
    zoom.touchMoved(touch);
    lens.touchMoved(touch);
}

void PlayArea::onTouchEnded(engine::Touch& touch) {
    zoom.touchEnded(touch);
    lens.touchEnded();
}

// For the lens a cancelled touch ends like a lifted one; only zoom is told the difference.
void PlayArea::onTouchCancelled(engine::Touch& touch) {
    zoom.touchCancelled(touch);
    lens.touchEnded();
}

void PlayArea::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    game().go(kBackToLevelSelection);
}

// The label goes in at order 15, below the 20 that addPanel uses. The design point is scaled by
// at(): with both factors 1.5, {100, 40} becomes {150, 60}.
engine::Label* PlayArea::addHudLabel(const char* text, Vec2 design, const char* name) {
    engine::Label* label = addChild(
        engine::Label::create(engine(), text, asset_names::level::kCaseFont, 20), 15, name);
    label->setScale(scaleFactorX, scaleFactorY);
    label->setColor(engine::colors::white);
    label->setPosition(at(design));
    return label;
}
