// The level screen's clock and the game-over panel.
#include "game/play/PlayArea.h"

#include "engine/actions.h"
#include "game/app/Sound.h"
#include "game/play/PlayAreaShared.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::level;

using engine::Sprite;
using play_area::format;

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

    conventions::playEffect(game(), files::kGameOverSound);
    pause();
    setHudEnabled(false);
    addPanel();

    gameOverTitle = panelBackground->addChild(Sprite::create(engine(), files::kGameOverText), 0,
                                              "gameOverTitle");
    gameOverTitle->setPosition(228, 325);

    overReplayMenu = addPanelButton(files::kReplay, &PlayArea::Go_Restert_Click, {512, 400},
                                    "overReplay", &overReplayButton);
    overLevelMenu = addPanelButton(files::kLevels, &PlayArea::GO_Home_Click, {512, 300},
                                   "overLevel", &overLevelButton);
}

void PlayArea::Go_Restert_Click() {
    conventions::tapSound(game());
    pressFeedback(overReplayButton);
    game().go(kReplay);
}

void PlayArea::GO_Home_Click() {
    conventions::tapSound(game());
    pressFeedback(overLevelButton);
    game().go(kToLevelSelection);
}
