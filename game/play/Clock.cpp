/*
 * Counts the level down with a repeating one-second tick and, once it runs out, opens the
 * game-over panel. The tick removes itself at zero and hands over to is_GameOver half a second
 * later; both check the found count first, so a finished level is not lost. Completion reads the
 * same minutes and seconds to award stars, so their encoding matters there too.
 */
#include "game/play/Clock.h"

#include "engine/actions.h"
#include "engine/engine.h"
#include "game/app/Sound.h"
#include "game/play/PlayArea.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Sprite;
using play_area::format;

namespace play {

namespace {

constexpr float kClockInterval = 1.0f;

}  // namespace

// Two minutes are held as 1 and 60, not 2 and 0. The first tick shows 01:59, the 60th 01:00 and
// the 120th 00:00; the 121st finds nothing left and ends the clock.
void Clock::reset() {
    timeMinutes = 1;
    timeSeconds = 60;
}

void Clock::addPanel() {
    timePanel = area_.addChild(Sprite::create(area_.engine(), files::kTimePanel), 10, "timePanel");
    timePanel->setScale(area_.scaleFactorX, area_.scaleFactorY);
    timePanel->setPosition(area_.at({298, 742}));
}

void Clock::addLabel() {
    // The text is a placeholder until the first tick, one second after start.
    timeLabel = area_.addHudLabel("00:00", {334, 741}, "timeLabel");
}

void Clock::start() {
    area_.schedule([this](float dt) { Show_is_time(dt); }, kClockInterval, "Show_is_time");
}

void Clock::Show_is_time(float) {
    if (timeSeconds < 1) {
        area_.unschedule("Show_is_time");
        // Every object found: the level completes; running out of time no longer loses it.
        if (area_.finding.foundCount == 10) return;
        const float sx = area_.scaleFactorX, sy = area_.scaleFactorY;
        // A pulse of 1.1 s per round: down to 90 percent, a short rest, and back to full size.
        timeLabel->runAction(engine::repeatForever(
            engine::sequence(engine::scaleTo(0.5f, sx * 0.9f, sy * 0.9f), engine::delay(0.1f),
                             engine::scaleTo(0.5f, sx, sy))));
        area_.scheduleOnce([this](float dt) { is_GameOver(dt); }, 0.5f, "is_GameOver");
        return;
    }
    --timeSeconds;
    timeLabel->setText(format("%02d:%02d", timeMinutes, timeSeconds));
    // The minute rolls over after the text is set, so the label reads 01:00 and never 00:60.
    if (timeSeconds < 1 && timeMinutes > 0) {
        --timeMinutes;
        timeSeconds = 60;
    }
}

void Clock::is_GameOver(float) {
    // The tenth object was found in the last half second: its completion is on the way.
    if (area_.finding.foundCount == 10) return;

    Panels& panels = area_.panels;
    conventions::playEffect(area_.game(), files::kGameOverSound);
    area_.pauseUnderPanel();
    panels.setHudEnabled(false);
    panels.addPanel();

    gameOverTitle = panels.panelBackground->addChild(
        Sprite::create(area_.engine(), files::kGameOverText), 0, "gameOverTitle");
    // A child of the panel, placed in the panel's own coordinates, hence no screen scale factors.
    gameOverTitle->setPosition(228, 325);

    overReplayMenu = panels.addPanelButton(
        files::kReplay, [this] { Go_Restert_Click(); }, {512, 400}, "overReplay",
        &overReplayButton);
    overLevelMenu = panels.addPanelButton(
        files::kLevels, [this] { GO_Home_Click(); }, {512, 300}, "overLevel", &overLevelButton);
}

void Clock::Go_Restert_Click() {
    conventions::tapSound(area_.game());
    area_.panels.pressFeedback(overReplayButton);
    area_.game().go(PlayArea::kReplay);
}

void Clock::GO_Home_Click() {
    conventions::tapSound(area_.game());
    area_.panels.pressFeedback(overLevelButton);
    area_.game().go(PlayArea::kToLevelSelection);
}

}  // namespace play
