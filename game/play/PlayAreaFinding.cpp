// The level screen's finding: touches on the scene, the magnifier, the found objects and the
// score.
#include "game/play/PlayArea.h"

#include "engine/actions.h"
#include "engine/particles.h"
#include "game/app/Buttons.h"
#include "game/app/GameState.h"
#include "game/app/Sound.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Label;
using engine::Node;
using engine::ParticleSystem;
using engine::Vec2;
using play_area::format;

namespace {

// Where found level-2 objects and their lens copies go.
constexpr Vec2 kFoundObjectAway{100000000, 100000000};
constexpr Vec2 kFoundCopyAway{10000000, 10000000};

}  // namespace

// A null node is never hit, which covers nodes a level does not have. The whole bounding box
// counts, whatever the node's opacity, so callers check an object's state themselves.
bool PlayArea::hits(const Node* node, Vec2 p) const {
    return node && node->boundingBox().containsPoint(p);
}

void PlayArea::onTouchBegan(engine::Touch& touch) {
    const bool onSomething = touchesSomething(touch.location);
    const int foundBefore = foundCount;
    const bool draggingBefore = isDragging;
    if (hits(moreButton, touch.location)) conventions::moreAction(game());

    // Zoomed, the scene beneath the top bar and the tray is out of sight and out of reach.
    if (levelKind && !underTheBars(touch.location)) findUnder(touch);

    if (foundCount == 10 && !isScheduled("is_LevelComplite"))
        scheduleOnce([this](float dt) { is_LevelComplite(dt); }, 1.0f, "is_LevelComplite");

    sceneTouchBegan(touch,
                    onSomething || foundCount != foundBefore || (isDragging && !draggingBefore));
}

void PlayArea::findUnder(engine::Touch& touch) {
    const Vec2 p = touch.location;
    if (hits(magnifier, p)) isDragging = true;
    // Before the gate, one touch finds at most one of the first five, so that the gate cannot
    // open and be found by the touch that found the last of the four.
    const bool oneOfFirstFive = levelKind->opening == level_kinds::Opening::Gate;
    for (int i = 0; i < 5; ++i) {
        if (!hits(objects[i], p) || !findable(i)) continue;
        find(i, touch);
        if (oneOfFirstFive) break;
    }
    // A find among the first five may have opened an object under the same touch.
    for (int i = 5; i < 10; ++i)
        if (hits(objects[i], p) && findable(i)) find(i, touch);
}

bool PlayArea::findable(int i) const {
    // Objects seen through the lens are never drawn in the scene. The others are marked found
    // by their opacity at once, so that a second tap while one flies away finds nothing.
    if (!levelKind->lens && objects[i]->opacity() != kFindable) return false;
    // A partner's flag turns 1 when the object it waits for is found.
    const bool partner = levelKind->opening == level_kinds::Opening::Partners && i >= 5;
    return objectFlags[i] == (partner ? 1 : 0);
}

void PlayArea::find(int i, engine::Touch& touch) {
    conventions::playEffect(game(), files::kCorrectObjectSound);
    const bool gate = levelKind->opening == level_kinds::Opening::Gate && i == gateObject();
    if (levelKind->lens) {
        leaveScene(objects[i]);
        objects[i]->setPosition(kFoundObjectAway);
        lensCopies[i]->setPosition(kFoundCopyAway);
        crossOff(i, 0.5f);
    } else {
        objects[i]->setOpacity(kFound);
    }
    Show_isScore(touch);
    if (gate) {
        // The gate drops straight into its icon.
        leaveScene(objects[i]);
        objects[i]->runAction(engine::spawn(engine::scaleTo(0.1f, 0.0f),
                                            engine::moveTo(0.1f, objectIcons[i]->position())));
        crossOff(i, 0.1f);
    } else {
        if (!levelKind->lens) flyAway(i);
        burst(touch.location);
    }
    objectFlags[i] = 1;
    foundFlags[i] = 1;
    ++foundCount;
    opened(i);
}

void PlayArea::opened(int i) {
    if (levelKind->opening == level_kinds::Opening::Partners) {
        if (i >= 5) return;
        objectFlags[i + 5] = 1;
        objectIcons[i + 5]->runAction(engine::fadeIn(1.0f));
        return;
    }
    const int gate = gateObject();
    if (i < gate) {
        for (int k = 0; k < gate; ++k)
            if (objectFlags[k] != 1) return;
        objectFlags[gate] = 0;
        objectIcons[gate]->runAction(engine::fadeIn(1.0f));
    } else if (i == gate) {
        casePanel->setPicture(files::kCasePanel1);
        for (int k = gate + 1; k < 10; ++k) {
            objectFlags[k] = 0;
            objectIcons[k]->runAction(engine::fadeIn(1.0f));
        }
        if (levelKind->puzzle) game().go(kToPuzzle);
    }
}

void PlayArea::flyAway(int i) {
    // A found object leaves the scene: it flies to its icon over the head-up display.
    leaveScene(objects[i]);
    // The move ends after one second while the shrinking goes on for two, so the object finishes
    // vanishing on its icon's place. crossOff has faded the icon by then.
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
    auto system = ParticleSystem::create(engine(), files::kObjectFoundEffect);
    system->setPosition(at);
    addChild(std::move(system), 20);
}

void PlayArea::Show_isScore(engine::Touch& touch) {
    const Vec2 p = touch.location;
    plusLabel =
        addChild(Label::create(engine(), "+10", files::kMarkerFeltFont, 35), 15, "plusLabel");
    // The touch point is already in screen coordinates; only the rise of 50 is a design length and
    // needs the factor.
    plusLabel->setPosition(p);
    plusLabel->setColor(engine::colors::yellow);
    plusLabel->runAction(
        engine::sequence(engine::moveTo(0.5f, {p.x, p.y + 50 * scaleFactorY}), engine::fadeOut(0)));
    score += 10;
    scoreLabel->setText(format("%02d/100", score));
}

void PlayArea::onTouchMoved(engine::Touch& touch) {
    sceneTouchMoved(touch);
    // The lens nodes exist in level 2 only, and a drag starts only on the magnifier.
    if (!isDragging || !lensClip || !magnifier || !lensStencil) return;
    const Vec2 p = touch.location;
    // The stencil is placed in the clip node's space, so the touch has to be converted: a touch at
    // the clip's origin gives {0, 0}. The glass is placed in screen coordinates, 70 design units
    // above the finger.
    lensPoint = lensClip->convertToNodeSpace(p);
    magnifier->setPosition(p.x, p.y + 70 * scaleFactorY);
    lensStencil->setPosition(lensPoint);
}

void PlayArea::onTouchEnded(engine::Touch& touch) {
    // Called before the flag is cleared, so isDragging still tells it whether this touch held the
    // magnifier.
    sceneTouchEnded(touch);
    if (isDragging) isDragging = false;
}

void PlayArea::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    game().go(kBackToLevelSelection);
}
