/*
 * Ends a level whose objects have all been found: it waits a second, opens the panel with stars,
 * score and two buttons, and records the result. The stars come from the time left on the clock,
 * the score from the finding part. Saving happens while the panel is being built, so the button
 * handlers only choose the next screen.
 */
#include "game/play/Completion.h"

#include <vector>

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/GameState.h"
#include "game/app/Names.h"
#include "game/app/Sound.h"
#include "game/play/PlayArea.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Label;
using engine::Sprite;
using engine::Vec2;
using play_area::format;

namespace play {

// Rates the time left in the clock's own form, which starts at 1 minute and 60 seconds. Up to 19
// ticks leave 1:41 or more and earn three stars; 20 to 59 ticks leave 1:40 to 1:01 and earn two.
// At the 60th tick the clock turns 1:00 into 0:60, so the high seconds count no longer helps and
// one star is left. There is no zero: a completed level earns at least one.
int Completion::starsFor(int32_t minutes, int32_t seconds) {
    if (minutes >= 1 && seconds > 40) return 3;
    if (minutes >= 1 && seconds >= 1) return 2;
    return 1;
}

void Completion::startWhenAllFound() {
    // A repeated call while the step is pending changes nothing, so the panel is not built twice
    // and the second does not start over.
    if (area_.isScheduled("is_LevelComplite")) return;
    area_.scheduleOnce([this](float dt) { is_LevelComplite(dt); }, 1.0f, "is_LevelComplite");
}

void Completion::is_LevelComplite(float) {
    const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
    Panels& panels = area_.panels;
    conventions::playEffect(area_.game(), files::kLevelCompleteSound);
    area_.pauseUnderPanel();
    panels.setHudEnabled(false);
    panels.addPanel();

    levelCompleteTitle = panels.panelBackground->addChild(
        Sprite::create(area_.engine(), files::kLevelCompleteText), 0, "levelCompleteTitle");
    levelCompleteTitle->setPosition(225, 325);

    const Vec2 starAt[3] = {{400, 440}, {512, 470}, {620, 440}};
    for (int k = 0; k < 3; ++k) {
        stars[k] = area_.addChild(Sprite::create(area_.engine(), files::kLevelCompleteStars), 20,
                                  conventions::indexed("stars", k));
        // Stars start hidden and 1.3 times too large. Earned ones are shown and shrink to normal
        // size, which looks like landing; the rest stay hidden.
        stars[k]->setScale(1.3f * sx, 1.3f * sy);
        stars[k]->setVisible(false);
        stars[k]->setPosition(starAt[k].x * sx, starAt[k].y * sy);
    }

    // The time is read when the panel opens, not at the moment of the last find.
    const int earned = starsFor(area_.clock.timeMinutes, area_.clock.timeSeconds);
    // The stars land 0.5 s apart, the first 0.5 s after the panel.
    const float secondDelay[3] = {0.0f, 0.5f, 1.0f};
    // With three stars they appear at 0.5, 1.0 and 1.5 s, and each takes another 0.5 s to shrink,
    // so the last one settles at 2.0 s.
    for (int k = 0; k < earned; ++k) {
        std::vector<engine::ActionPtr> steps;
        steps.push_back(engine::delay(0.5f));
        if (k > 0) steps.push_back(engine::delay(secondDelay[k]));
        steps.push_back(engine::show());
        steps.push_back(engine::scaleTo(0.5f, sx, sy));
        stars[k]->runAction(engine::sequence(std::move(steps)));
    }

    scoreTitleLabel = area_.addChild(
        Label::create(area_.engine(), "Score : ", files::kArialFont, 30), 20, "scoreTitleLabel");
    scoreTitleLabel->setScale(2 * sx, 2 * sy);
    scoreTitleLabel->setPosition(480 * sx, 376 * sy);
    scoreTitleLabel->setColor(engine::colors::white);
    panels.popIn(scoreTitleLabel);

    scoreValueLabel = area_.addChild(
        Label::create(area_.engine(), format("%d", area_.finding.score), files::kArialFont, 30), 20,
        "scoreValueLabel");
    scoreValueLabel->setScale(sx, sy);
    scoreValueLabel->setPosition(587 * sx, 376 * sy);
    scoreValueLabel->setColor(engine::colors::white);
    panels.popIn(scoreValueLabel);

    // The button pointer is filled in through the last argument; the click handler needs it for
    // its press feedback.
    completeReplayMenu = panels.addPanelButton(
        files::kReplay, [this] { LC_Home_Click(); }, {512, 322}, "completeReplay",
        &completeReplayButton);
    completeNextMenu = panels.addPanelButton(
        files::kNext, [this] { LC_Next_Click(); }, {512, 246}, "completeNext", &completeNextButton);

    // The star record and the case's progress go out in one flush, so a kill leaves either
    // the old state or the new one, never the progress of a case half advanced.
    area_.state().completeLevel(area_.engine().settings(), area_.state().isCaseNo,
                                area_.state().isLevelNo, earned);
}

// Writes the star count alone, without the case's progress, unlike the completeLevel call above.
void Completion::star_save(int starCount) {
    GameState::recordStarsNow(area_.engine().settings(), area_.state().isCaseNo,
                              area_.state().isLevelNo, starCount);
}

// Belongs to the replay button and starts the level again, despite the name.
void Completion::LC_Home_Click() {
    conventions::tapSound(area_.game());
    area_.panels.pressFeedback(completeReplayButton);
    area_.game().go(PlayArea::kReplay);
}

void Completion::LC_Next_Click() {
    conventions::tapSound(area_.game());
    area_.panels.pressFeedback(completeNextButton);
    const level_kinds::LevelKind* kind = area_.levelKind;
    // Only a level kind followed by the line-up leads to the arrest screen. A missing kind falls
    // back to the level selection.
    if (kind && kind->next == level_kinds::Next::LineUp)
        area_.game().go(PlayArea::kToArrest);
    else
        area_.game().go(PlayArea::kToLevelSelection);
}

}  // namespace play
