// The level screen's level-complete panel: the stars, the score and the progress it records.
#include "game/play/PlayArea.h"

#include <vector>

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/GameState.h"
#include "game/app/Names.h"
#include "game/app/Sound.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Label;
using engine::Sprite;
using engine::Vec2;
using play_area::format;

namespace {

using conventions::indexed;

}  // namespace

// Rates the time left on the clock. 1:41 or more gives 3 stars, 1:40 down to 1:01 gives 2, the
// rest 1. Minutes and seconds are tested separately, so 0:50 earns 1 although its seconds exceed
// 40. The clock turns a spent minute into 60 seconds, so one minute left is held as 0:60 and earns
// 1, while 1:60 earns 3.
int PlayArea::starsFor(int32_t minutes, int32_t seconds) {
    if (minutes >= 1 && seconds > 40) return 3;
    if (minutes >= 1 && seconds >= 1) return 2;
    return 1;
}

void PlayArea::is_LevelComplite(float) {
    const float sx = scaleFactorX, sy = scaleFactorY;
    conventions::playEffect(game(), files::kLevelCompleteSound);
    // Nothing on this panel calls resume(): both of its buttons leave the screen by a route.
    pause();
    setHudEnabled(false);
    addPanel();

    // The title is a child of the panel, so it scales and pops in with it, and its position is in
    // the panel's own coordinates without sx and sy.
    levelCompleteTitle = panelBackground->addChild(
        Sprite::create(engine(), files::kLevelCompleteText), 0, "levelCompleteTitle");
    levelCompleteTitle->setPosition(225, 325);

    const Vec2 starAt[3] = {{400, 440}, {512, 470}, {620, 440}};
    // All three stars are built hidden at 1.3 times their final size. Only the earned ones get an
    // action that shows them, so the others stay invisible.
    for (int k = 0; k < 3; ++k) {
        stars[k] =
            addChild(Sprite::create(engine(), files::kLevelCompleteStars), 20, indexed("stars", k));
        stars[k]->setScale(1.3f * sx, 1.3f * sy);
        stars[k]->setVisible(false);
        stars[k]->setPosition(starAt[k].x * sx, starAt[k].y * sy);
    }

    const int earned = starsFor(timeMinutes, timeSeconds);
    // The stars land 0.5 s apart, the first 0.5 s after the panel.
    const float secondDelay[3] = {0.0f, 0.5f, 1.0f};
    // Each delay in secondDelay counts from the first star, not from the previous one. Star k
    // appears at 0.5 s plus its delay, so at 0.5, 1.0 and 1.5 s, and shrinks to normal size over
    // another 0.5 s. With three stars the last one settles at 2.0 s.
    for (int k = 0; k < earned; ++k) {
        std::vector<engine::ActionPtr> steps;
        steps.push_back(engine::delay(0.5f));
        if (k > 0) steps.push_back(engine::delay(secondDelay[k]));
        steps.push_back(engine::show());
        steps.push_back(engine::scaleTo(0.5f, sx, sy));
        stars[k]->runAction(engine::sequence(std::move(steps)));
    }

    scoreTitleLabel =
        addChild(Label::create(engine(), "Score : ", files::kArialFont, 30), 20, "scoreTitleLabel");
    // popIn ends at the plain scale factors, so this label shrinks from double size. The value
    // label below already starts at that size and simply appears.
    scoreTitleLabel->setScale(2 * sx, 2 * sy);
    scoreTitleLabel->setPosition(480 * sx, 376 * sy);
    scoreTitleLabel->setColor(engine::colors::white);
    popIn(scoreTitleLabel);

    scoreValueLabel = addChild(Label::create(engine(), format("%d", score), files::kArialFont, 30),
                               20, "scoreValueLabel");
    scoreValueLabel->setScale(sx, sy);
    scoreValueLabel->setPosition(587 * sx, 376 * sy);
    scoreValueLabel->setColor(engine::colors::white);
    popIn(scoreValueLabel);

    // Both buttons are added to the layer, not to the panel, so their points are design points of
    // the screen.
    completeReplayMenu = addPanelButton(files::kReplay, &PlayArea::LC_Home_Click, {512, 322},
                                        "completeReplay", &completeReplayButton);
    completeNextMenu = addPanelButton(files::kNext, &PlayArea::LC_Next_Click, {512, 246},
                                      "completeNext", &completeNextButton);

    // The star record and the case's progress go out in one flush, so a kill leaves either
    // the old state or the new one, never the progress of a case half advanced.
    state().completeLevel(engine().settings(), state().isCaseNo, state().isLevelNo, earned);
}

// Takes the star count as given, whereas is_LevelComplite works it out from the time left.
void PlayArea::star_save(int starCount) {
    GameState::recordStarsNow(engine().settings(), state().isCaseNo, state().isLevelNo, starCount);
}

// Despite its name, this handler starts the same level anew through kReplay.
void PlayArea::LC_Home_Click() {
    conventions::tapSound(game());
    pressFeedback(completeReplayButton);
    game().go(kReplay);
}

void PlayArea::LC_Next_Click() {
    conventions::tapSound(game());
    pressFeedback(completeNextButton);
    // A null levelKind falls through to the level selection, as does a kind whose next is not the
    // line-up.
    if (levelKind && levelKind->next == level_kinds::Next::LineUp)
        game().go(kToArrest);
    else
        game().go(kToLevelSelection);
}
