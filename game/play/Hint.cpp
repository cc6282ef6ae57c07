/*
 * Runs the hint ring as a cycle: start() schedules the recharge, Show_Hint_Time fills the ring and
 * stops itself once it is full, and Show_is_Hint spends one hint from the game state and starts
 * the cycle again. The charge is kept only as hintTimer's percentage. add() must come before
 * start(), since each recharge step uses hintTimer.
 */
#include "game/play/Hint.h"

#include "engine/engine.h"
#include "engine/particles.h"
#include "game/app/GameState.h"
#include "game/app/Sound.h"
#include "game/play/PlayArea.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Node;
using engine::ParticleSystem;
using engine::Sprite;

namespace play {

namespace {

// How often the ring recharges a step, and by how much.
constexpr float kHintInterval = 0.1f;
// 200 steps of 0.5 reach 100 exactly, as 0.5 has no rounding error in binary. The ring is tested
// with ==, so a changed step must still land on kFull.
constexpr float kHintStep = 0.5f;
constexpr float kFull = 100.0f;

}  // namespace

void Hint::add() {
    // The average of both scales keeps the ring round: 1.0 and 1.2 give 1.1 each way.
    const float uniform = (area_.scaleFactorX + area_.scaleFactorY) * 0.5f;
    hintBackground =
        area_.addChild(Sprite::create(area_.engine(), files::kHintBg2), 15, "hintBackground");
    hintBackground->setScale(uniform);
    hintBackground->setPosition(area_.at({71, 61}));

    auto timer = engine::ProgressTimer::create(area_.engine(), files::kHintBg3);
    timer->setKind(engine::ProgressTimer::Kind::Radial);
    timer->setAnchorPoint({0, 0.5f});
    timer->setBarChangeRate({1, 0});
    timer->setMidpoint({0.5f, 0.5f});
    timer->setPosition(4, 67);
    hintTimer = hintBackground->addChild(std::move(timer), 0, "hintTimer");
    hintTimer->setPercentage(0);

    hintMenu = area_.panels.addHudButton(
        files::kHintBg1, [this] { Show_is_Hint(); }, {72, 61}, area_.scaleFactorX,
        area_.scaleFactorY, "hint", &hintButton);
}

void Hint::addLabel() {
    hintLabel = area_.addHudLabel("HINT", {74, 65}, "hintLabel");
}

void Hint::start() {
    area_.schedule([this](float dt) { Show_Hint_Time(dt); }, kHintInterval, "Show_Hint_Time");
}

void Hint::Show_Hint_Time(float) {
    hintTimer->setPercentage(hintTimer->percentage() + kHintStep);
    if (hintTimer->percentage() == kFull) area_.unschedule("Show_Hint_Time");
}

void Hint::Show_is_Hint() {
    // With no hints left, a tap empties the ring and ends the recharge, whatever the charge was.
    if (area_.state().Is_Hint == 0) {
        hintTimer->setPercentage(0);
        area_.unschedule("Show_Hint_Time");
        return;
    }
    if (hintTimer->percentage() != kFull) return;

    conventions::playEffect(area_.game(), files::kHintSound);
    --area_.state().Is_Hint;
    hintTimer->setPercentage(0);
    start();

    const Finding& finding = area_.finding;
    // The lowest unfound index is also open: a gate opens after the objects before it, and partner
    // i + 5 after object i.
    for (int i = 0; i < 10; ++i) {
        if (finding.foundFlags[i] != 0) continue;
        if (const Node* object = finding.objects[i]) {
            area_.zoom.bringIntoView(object);
            Node* effect =
                area_.addChild(ParticleSystem::create(area_.engine(), files::kHintEffect), 5);
            // The mark lies in the scene on the object and moves with it.
            area_.zoom.markInScene(effect, object);
        }
        break;
    }
}

}  // namespace play
