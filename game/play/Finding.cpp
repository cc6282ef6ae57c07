#include "game/play/Finding.h"

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "game/app/GameState.h"
#include "game/app/Names.h"
#include "game/app/Sound.h"
#include "game/play/LevelContent.h"
#include "game/play/PlayArea.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/AssetNames.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Label;
using engine::ParticleSystem;
using engine::Sprite;
using engine::Vec2;
using level_kinds::Opening;
using play_area::format;

namespace play {

namespace {

using conventions::indexed;

// Where nodes wait before the level content places them.
constexpr Vec2 kOutside{1500, 1500};
// Where found objects seen through the lens go.
constexpr Vec2 kFoundObjectAway{100000000, 100000000};

}  // namespace

int Finding::caseNo() const {
    return area_.state().isCaseNo;
}

int Finding::levelNo() const {
    return area_.state().isLevelNo;
}

std::string Finding::objectPicture(int i) const {
    return format(asset_names::kLevelObject, caseNo(), levelNo(), i + 1);
}

void Finding::reset() {
    foundCount = 0;
    foundFlags.fill(0);
    score = 0;
    objectFlags.fill(0);
}

void Finding::addObjects() {
    if (!area_.levelKind || area_.levelKind->lens) return;
    for (int i = 0; i < 10; ++i) {
        objects[i] = area_.addChild(Sprite::create(area_.engine(), objectPicture(i)), 11,
                                    indexed("objects", i));
        objects[i]->setScale(area_.scaleFactorX, area_.scaleFactorY);
        objects[i]->setPosition(area_.at(kOutside));
    }
}

void Finding::addCasePanel() {
    casePanel = area_.addChild(Sprite::create(area_.engine(), files::kCasePanel), 10, "casePanel");
    casePanel->setScale(area_.scaleFactorX, area_.scaleFactorY);
    casePanel->setPosition(area_.visibleSize.width * 0.5f, area_.visibleSize.height * 0.5f);
}

void Finding::addScorePanel() {
    scorePanel =
        area_.addChild(Sprite::create(area_.engine(), files::kScorePanel), 10, "scorePanel");
    scorePanel->setScale(area_.scaleFactorX, area_.scaleFactorY);
    scorePanel->setPosition(area_.at({630, 742}));
}

void Finding::addIcons() {
    for (int i = 0; i < 10; ++i) {
        objectIcons[i] = area_.addChild(Sprite::create(area_.engine(), objectPicture(i)), 10,
                                        indexed("objectIcons", i));
        objectIcons[i]->setScale(area_.scaleFactorX, area_.scaleFactorY);
        objectIcons[i]->setPosition(area_.at(kOutside));
    }
}

void Finding::addScoreLabel() {
    scoreLabel = area_.addHudLabel("00 /100", {681, 739}, "scoreLabel");
}

void Finding::setContent() {
    if (!level_content::hasLevel(caseNo(), levelNo())) return;
    const level_kinds::LevelKind& kind = *area_.levelKind;
    addEffects();
    if (kind.opening == Opening::Gate) {
        // The objects past the first ones wait shut until the gate opens them.
        for (int i = kind.openAtStart; i < 10; ++i)
            objectFlags[i] = 1;
    } else {
        casePanel->setPicture(files::kCasePanel1);
    }
    placeIcons();
    if (kind.lens) {
        area_.lens.add(caseNo(), levelNo());
        // Seen only through the lens: in the scene they are there to be touched, never drawn.
        for (int i = 0; i < 10; ++i) {
            objects[i] = area_.addChild(Sprite::create(area_.engine(), objectPicture(i)), 0,
                                        indexed("objects", i));
            objects[i]->setScale(area_.scaleFactorX, area_.scaleFactorY);
            objects[i]->setOpacity(0);
        }
    }
    placeObjects();
    hideIcons(kind.openAtStart);
}

void Finding::addEffects() {
    for (const auto& effect : level_content::effects(caseNo(), levelNo())) {
        auto system = ParticleSystem::create(area_.engine(), effect.file);
        system->setPosition(area_.at(effect.at));
        area_.addChild(std::move(system), 0);
    }
}

void Finding::placeIcons() {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    const auto* layout = level_content::iconPositions(caseNo(), levelNo());
    for (int i = 0; i < 10; ++i)
        objectIcons[i]->setPosition((*layout)[i].x * sx, (*layout)[i].y * sy);
    for (const auto& s : level_content::iconScales(caseNo(), levelNo()))
        objectIcons[s.icon]->setScale(sx * s.kx, sy * s.ky);
}

void Finding::placeObjects() {
    const auto* positions = level_content::objectPositions(caseNo(), levelNo());
    for (int i = 0; i < 10; ++i)
        if (objects[i])
            objects[i]->setPosition((*positions)[i].x * area_.scaleFactorX,
                                    (*positions)[i].y * area_.scaleFactorY);
}

void Finding::hideIcons(int from) {
    for (int i = from; i < 10; ++i)
        objectIcons[i]->runAction(engine::fadeOut(0));
}

int Finding::gateObject() const {
    return area_.levelKind->openAtStart;
}

void Finding::touchBegan(engine::Touch& touch) {
    const Vec2 p = touch.location;
    // Before the gate, one touch finds at most one of the first five, so that the gate cannot
    // open and be found by the touch that found the last of the four.
    const bool oneOfFirstFive = area_.levelKind->opening == Opening::Gate;
    for (int i = 0; i < 5; ++i) {
        if (!PlayArea::hits(objects[i], p) || !findable(i)) continue;
        find(i, touch);
        if (oneOfFirstFive) break;
    }
    // A find among the first five may have opened an object under the same touch.
    for (int i = 5; i < 10; ++i)
        if (PlayArea::hits(objects[i], p) && findable(i)) find(i, touch);
}

bool Finding::findable(int i) const {
    // Objects seen through the lens are never drawn in the scene. The others are marked found
    // by their opacity at once, so that a second tap while one flies away finds nothing.
    if (!area_.levelKind->lens && objects[i]->opacity() != kFindable) return false;
    // A partner's flag turns 1 when the object it waits for is found.
    const bool partner = area_.levelKind->opening == Opening::Partners && i >= 5;
    return objectFlags[i] == (partner ? 1 : 0);
}

void Finding::find(int i, engine::Touch& touch) {
    conventions::playEffect(area_.game(), files::kCorrectObjectSound);
    const bool lens = area_.levelKind->lens;
    const bool gate = area_.levelKind->opening == Opening::Gate && i == gateObject();
    if (lens) {
        area_.zoom.leaveScene(objects[i]);
        objects[i]->setPosition(kFoundObjectAway);
        area_.lens.takeAway(i);
        crossOff(i, 0.5f);
    } else {
        objects[i]->setOpacity(kFound);
    }
    Show_isScore(touch);
    if (gate) {
        // The gate drops straight into its icon.
        area_.zoom.leaveScene(objects[i]);
        objects[i]->runAction(engine::spawn(engine::scaleTo(0.1f, 0.0f),
                                            engine::moveTo(0.1f, objectIcons[i]->position())));
        crossOff(i, 0.1f);
    } else {
        if (!lens) flyAway(i);
        burst(touch.location);
    }
    objectFlags[i] = 1;
    foundFlags[i] = 1;
    ++foundCount;
    opened(i);
}

void Finding::opened(int i) {
    if (area_.levelKind->opening == Opening::Partners) {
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
        if (area_.levelKind->puzzle) area_.game().go(PlayArea::kToPuzzle);
    }
}

void Finding::flyAway(int i) {
    // A found object leaves the scene: it flies to its icon over the head-up display.
    area_.zoom.leaveScene(objects[i]);
    objects[i]->runAction(engine::spawn(engine::scaleTo(2.0f, 0.0f),
                                        engine::moveTo(1.0f, objectIcons[i]->position())));
    crossOff(i, 0.5f);
}

void Finding::crossOff(int i, float duration) {
    // An icon still fading in when its object is found must not come back once crossed off.
    objectIcons[i]->stopAllActions();
    objectIcons[i]->runAction(engine::fadeOut(duration));
}

void Finding::burst(Vec2 at) {
    auto system = ParticleSystem::create(area_.engine(), files::kObjectFoundEffect);
    system->setPosition(at);
    area_.addChild(std::move(system), 20);
}

void Finding::Show_isScore(engine::Touch& touch) {
    const Vec2 p = touch.location;
    plusLabel = area_.addChild(Label::create(area_.engine(), "+10", files::kMarkerFeltFont, 35), 15,
                               "plusLabel");
    plusLabel->setPosition(p);
    plusLabel->setColor(engine::colors::yellow);
    plusLabel->runAction(engine::sequence(
        engine::moveTo(0.5f, {p.x, p.y + 50 * area_.scaleFactorY}), engine::fadeOut(0)));
    score += 10;
    scoreLabel->setText(format("%02d/100", score));
}

}  // namespace play
