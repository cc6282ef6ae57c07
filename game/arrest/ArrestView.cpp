/*
 * Shows the two suspects of the current case and turns a touch into a right or a wrong arrest.
 * init lays out what every case shares and setArrestView adds what comes from the case's line-up.
 * Touches look the line-up up again, and the outcome schedules a named, delayed step:
 * replaceScreen after a right choice, levelCompelete after a wrong one. Those names also serve as
 * guards against scheduling the same step twice.
 */
#include "game/arrest/ArrestView.h"

#include "engine/actions.h"
#include "engine/engine.h"
#include "engine/log.h"
#include "game/app/Buttons.h"
#include "game/app/GameState.h"
#include "game/app/Listeners.h"
#include "game/app/Names.h"
#include "game/app/ScaleFactors.h"
#include "game/app/SceneOf.h"
#include "game/app/Sound.h"
#include "game/arrest/ArrestCases.h"
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::arrest;

namespace {

using conventions::indexed;

}  // namespace

std::unique_ptr<engine::Screen> ArrestView::createScene(Game& game) {
    return conventions::sceneOf<ArrestView>(game);
}

bool ArrestView::init() {
    auto factors = conventions::scaleFactors(engine());
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;
    const engine::Vec2 centre(factors.visibleSize.width / 2, factors.visibleSize.height / 2);

    background = addChild(engine::Sprite::create(engine(), asset_names::puzzle::kBackground), 0,
                          "background");
    background->setScale(scaleFactorX, scaleFactorY);
    background->setPosition(centre);

    heightLine = addChild(engine::Sprite::create(engine(), files::kHeightLine), 0, "heightLine");
    heightLine->setScale(scaleFactorX, scaleFactorY);
    heightLine->setPosition(centre);

    setArrestView();

    moreButton =
        addChild(engine::Sprite::create(engine(), asset_names::buttons::kMore), 0, "moreButton");
    moreButton->setScale(conventions::moreButtonScale(scaleFactorX, scaleFactorY));
    moreButton->setPosition(at(79, 80));
    moreButton->runAction(conventions::moreWobble(scaleFactorX, scaleFactorY));

    // Registered after the sprites are built, because onTouchBegan dereferences moreButton without
    // a null check.
    conventions::listenForTouches(this, true, [this](engine::Touch& t) { onTouchBegan(t); });
    conventions::listenForKeys(this, [this](engine::KeyCode key) { onKeyReleased(key); });
    return true;
}

void ArrestView::setArrestView() {
    const arrest::LineUp* line = arrest::lineUp(state().isCaseNo);
    // Without a line-up the suspects, jail, clues, markers and arrest buttons stay null.
    // onTouchBegan repeats this lookup and returns before it reaches them, so the More button and
    // the back key still work.
    if (!line) {
        engine::logWarning("arrest: there is no line-up for case " +
                           std::to_string(state().isCaseNo) + " (cases are 1 to " +
                           std::to_string(GameState::kCases) + "); nobody can be arrested");
        return;
    }
    const auto sprite = [this](const char* picture, engine::Vec2 position,
                               const std::string& name) {
        auto* s = addChild(engine::Sprite::create(engine(), picture), 0, name);
        s->setScale(scaleFactorX, scaleFactorY);
        s->setPosition(position);
        return s;
    };

    // Only the heights vary by case. The x positions are fixed, in design units that at() scales
    // to the screen.
    suspectLeft = sprite(line->leftSuspect, at(379, line->yL), "suspectLeft");
    suspectRight = sprite(line->rightSuspect, at(705, line->yR), "suspectRight");
    jail = sprite(files::kJail, at(512, 1536), "jail");
    arrestPanel = sprite(files::kPanel, at(512, 143), "arrestPanel");
    const float clueX[3] = {301, 515, 727};
    for (int i = 0; i < 3; ++i)
        clues[i] = sprite(line->clues[i], at(clueX[i], 163), indexed("clues", i));

    // Left first, so index 0 of markers and arrestButtons belongs to the left suspect, as the
    // choice in onTouchBegan expects.
    const char* markerPictures[2] = {line->leftMarker, line->rightMarker};
    const engine::Vec2 parked = at(arrest::kParkingPoint.x, arrest::kParkingPoint.y);
    for (int i = 0; i < 2; ++i) {
        arrestButtons[i] = sprite(files::kArrestButton, parked, indexed("arrestButtons", i));
        markers[i] = sprite(markerPictures[i], parked, indexed("markers", i));
    }
    // The loop above only creates the pairs at the parking point; they take their places here,
    // within the same call.
    for (int i = 0; i < 2; ++i) {
        const auto button = arrest::kArrestButtonPositions[i];
        const auto marker = arrest::kMarkerPositions[i];
        arrestButtons[i]->setPosition(at(button.x, button.y));
        markers[i]->setPosition(at(marker.x, marker.y));
    }
}

void ArrestView::onTouchBegan(engine::Touch& touch) {
    const engine::Vec2 p = touch.location;
    // The More button does not end the handling: a button under it is chosen as well.
    if (moreButton->boundingBox().containsPoint(p)) conventions::moreAction(game());

    const arrest::LineUp* line = arrest::lineUp(state().isCaseNo);
    if (!line) return;
    int chosen = -1;
    // The left button is tested first, so a point inside both boxes arrests the left suspect.
    if (arrestButtons[0]->boundingBox().containsPoint(p))
        chosen = 0;
    else if (arrestButtons[1]->boundingBox().containsPoint(p))
        chosen = 1;
    if (chosen < 0) return;
    // The button index is compared with the enum's number, so Side::Left must stay 0 and
    // Side::Right 1.
    if (chosen == static_cast<int>(line->culprit))
        rightChoice();
    else
        wrongChoice();
}

void ArrestView::wrongChoice() {
    conventions::tapSound(game());
    // Once only: a further wrong tap neither repeats nor postpones the way out.
    if (isScheduled("levelCompelete")) return;
    scheduleOnce([this](float dt) { levelCompelete(dt); }, 1.0f, "levelCompelete");
}

// Plays the arrest and starts the timer that closes the case. The culprit walks off to the right,
// jumps to the left side in a move of no duration and walks in to the centre, x 512, where the
// jail comes down; the innocent suspect leaves at the same time.
void ArrestView::rightChoice() {
    using namespace engine;
    const arrest::LineUp* line = arrest::lineUp(state().isCaseNo);
    conventions::tapSound(game());

    const float yL = line->yL, yR = line->yR;
    if (line->culprit == arrest::Side::Left) {
        // The jail's delay matches the length of this walk: 1.5 + 0 + 1.5 = 3.0 s. The jail then
        // drops for 1.0 s and lands at 4.0 s, when replaceScreen is due. Change the times
        // together.
        suspectLeft->runAction(sequence(moveTo(1.5f, at(1200, yL)), moveTo(0.0f, at(-120, yL)),
                                        moveTo(1.5f, at(512, yL))));
        suspectRight->runAction(moveTo(0.7f, at(line->innocentExitX, yR)));
        jail->runAction(sequence(delay(3.0f), moveTo(1.0f, at(512, 415))));
    } else {
        // The same rule with other times: 0.7 + 0 + 0.8 + 2.0 = 3.5 s, which is the jail's delay
        // in this branch.
        suspectRight->runAction(sequence(moveTo(0.7f, at(1200, yR)), moveTo(0.0f, at(-150, yR)),
                                         delay(0.8f), moveTo(2.0f, at(512, yR))));
        suspectLeft->runAction(moveTo(1.5f, at(line->innocentExitX, yL)));
        jail->runAction(sequence(delay(3.5f), moveTo(1.0f, at(512, 415))));
    }

    // Moving the arrest buttons away also ends the choice, since their old places no longer answer
    // a touch.
    for (auto* clue : clues)
        park(clue);
    for (auto* button : arrestButtons)
        park(button);
    for (auto* marker : markers)
        park(marker);
    park(heightLine);

    // A repeated call keeps the pending timer instead of starting the 4.0 s again.
    if (isScheduled("replaceScreen")) return;
    scheduleOnce([this](float dt) { replaceScreen(dt); }, 4.0f, "replaceScreen");
}

// Changes the position only. The node remains a child of the layer, so the member pointers stay
// valid.
void ArrestView::park(engine::Node* node) {
    node->setPosition(at(arrest::kParkingPoint.x, arrest::kParkingPoint.y));
}

void ArrestView::replaceScreen(float) {
    state().Start_Msg = 0;
    state().End_Msg = 1;
    // The case is closed here and only here, 4.0 s after the arrest: a player who left the
    // line-up before (the back key, or a wrong choice's way out already on its way) has left it
    // open. A screen that is fading out still runs, so a back press in the last half second
    // still closes the case. Recorded and flushed before the ending shows, so the closed case
    // survives the game being stopped.
    state().closeCase(engine().settings(), state().isCaseNo);
    // With no overlay nothing is added, and the case stays closed all the same. Layer 100 puts the
    // ending above the line-up, whose sprites are all at 0.
    if (auto overlay = game().caseMessageOverlay()) addChild(std::move(overlay), 100);
}

// Records nothing, whatever the name suggests: the case stays open and can be tried again.
void ArrestView::levelCompelete(float) {
    game().go(kToLevelSelection);
}

void ArrestView::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    game().go(kBackToLevelSelection);
}
