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

bool PlayArea::hits(const Node* node, Vec2 p) const {
    return node && node->boundingBox().containsPoint(p);
}

void PlayArea::onTouchBegan(engine::Touch& touch) {
    const bool onSomething = touchesSomething(touch.location);
    const int foundBefore = foundCount;
    const bool draggingBefore = isDragging;
    if (hits(moreButton, touch.location)) conventions::moreAction(game());

    // Zoomed, the scene beneath the top bar and the tray is out of sight and out of reach.
    const int level = underTheBars(touch.location) ? 0 : state().isLevelNo;
    switch (level) {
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

    sceneTouchBegan(touch,
                    onSomething || foundCount != foundBefore || (isDragging && !draggingBefore));
}

void PlayArea::level1Touch(engine::Touch& touch) {
    const Vec2 p = touch.location;

    int first = -1;
    for (int i = 0; i < 5 && first < 0; ++i)
        if (hits(objects[i], p) && objects[i]->opacity() == kFindable && objectFlags[i] == 0)
            first = i;

    if (first >= 0 && first < 4) {
        const int i = first;
        conventions::playEffect(game(), files::kCorrectObjectSound);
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
        conventions::playEffect(game(), files::kCorrectObjectSound);
        objects[4]->setOpacity(kFound);
        leaveScene(objects[4]);
        objects[4]->runAction(engine::spawn(engine::scaleTo(0.1f, 0.0f),
                                            engine::moveTo(0.1f, objectIcons[4]->position())));
        Show_isScore(touch);
        crossOff(4, 0.1f);
        objectFlags[4] = 1;
        foundFlags[4] = 1;
        ++foundCount;
        casePanel->setPicture(files::kCasePanel1);
        for (int i = 5; i < 10; ++i) {
            objectFlags[i] = 0;
            objectIcons[i]->runAction(engine::fadeIn(1.0f));
        }
        game().go(kToPuzzle);
    }

    for (int i = 5; i < 10; ++i) {
        if (!hits(objects[i], p) || objects[i]->opacity() != kFindable || objectFlags[i] != 0)
            continue;
        conventions::playEffect(game(), files::kCorrectObjectSound);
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
        conventions::playEffect(game(), files::kCorrectObjectSound);
        objectFlags[i] = 1;
        if (i < 5) objectFlags[i + 5] = 1;
        leaveScene(objects[i]);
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
        conventions::playEffect(game(), files::kCorrectObjectSound);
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
    // A found object leaves the scene: it flies to its icon over the head-up display.
    leaveScene(objects[i]);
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
    plusLabel->setPosition(p);
    plusLabel->setColor(engine::colors::yellow);
    plusLabel->runAction(
        engine::sequence(engine::moveTo(0.5f, {p.x, p.y + 50 * scaleFactorY}), engine::fadeOut(0)));
    score += 10;
    scoreLabel->setText(format("%02d/100", score));
}

void PlayArea::onTouchMoved(engine::Touch& touch) {
    sceneTouchMoved(touch);
    if (!isDragging || !lensClip || !magnifier || !lensStencil) return;
    const Vec2 p = touch.location;
    lensPoint = lensClip->convertToNodeSpace(p);
    magnifier->setPosition(p.x, p.y + 70 * scaleFactorY);
    lensStencil->setPosition(lensPoint);
}

void PlayArea::onTouchEnded(engine::Touch& touch) {
    sceneTouchEnded(touch);
    if (isDragging) isDragging = false;
}

void PlayArea::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    game().go(kBackToLevelSelection);
}
