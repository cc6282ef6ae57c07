/*
 * Runs a drag-and-drop picture puzzle from building its nodes to leaving the screen. init sets the
 * scale factors, adds the nodes, has setPuzzleView build and scatter the pieces, and registers the
 * listeners. A touch then selects a loose piece, moves carry it together with an invisible probe,
 * and the piece snaps home when the probe meets its equally invisible target. selectedPiece,
 * isDragging and touchLocked carry a drag from one callback to the next, while a piece's opacity
 * says whether it may still be picked up. The last placement reveals the finished picture and
 * schedules the leaving.
 */
#include "game/puzzle/PuzzleView.h"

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
#include "game/tables/ScreenAssets.h"

// The files this screen shows and plays (game/tables/ScreenAssets.h).
namespace files = asset_names::puzzle;

using conventions::indexed;

std::unique_ptr<engine::Screen> PuzzleView::createScene(Game& game) {
    return conventions::sceneOf<PuzzleView>(game);
}

// The scale factors have to be set before any node is placed, since positions here and in
// setPuzzleView are design points multiplied by them; with a horizontal factor of 2, design x 512
// lands at 1024.
bool PuzzleView::init() {
    using engine::Vec2;
    auto factors = conventions::scaleFactors(engine());
    scaleFactorX = factors.scaleFactorX;
    scaleFactorY = factors.scaleFactorY;
    const auto centre = Vec2(factors.visibleSize.width * 0.5f, factors.visibleSize.height * 0.5f);
    const auto at = [this](float x, float y) { return Vec2(x * scaleFactorX, y * scaleFactorY); };
    // One uniform scale for the probe: the mean of both factors times 0.3, so factors 2 and 1 give
    // 0.45. setPuzzleView repeats the formula for the targets, and both sizes together decide how
    // near a piece must come to snap.
    const float probeScale = (scaleFactorX + scaleFactorY) * 0.5f * 0.3f;

    background = addChild(engine::Sprite::create(engine(), files::kBackground), 0, "background");
    background->setScale(scaleFactorX, scaleFactorY);
    background->setPosition(centre);

    puzzlePanel = addChild(engine::Sprite::create(engine(), files::kPanel), 0, "puzzlePanel");
    puzzlePanel->setScale(scaleFactorX, scaleFactorY);
    puzzlePanel->setPosition(at(512, 384));

    moreButton =
        addChild(engine::Sprite::create(engine(), asset_names::buttons::kMore), 0, "moreButton");
    moreButton->setScale(conventions::moreButtonScale(scaleFactorX, scaleFactorY));
    moreButton->setPosition(at(59, 720));
    moreButton->runAction(conventions::moreWobble(scaleFactorX, scaleFactorY));

    // The switch shows what MUSIC holds, so the picture and the sound always agree.
    auto sound = engine::MenuButton::create(engine(), conventions::soundPicture(state()),
                                            conventions::soundPicture(state()),
                                            [this](engine::MenuButton*) { call_Sound_On_Off(); });
    sound->setName("soundButton");
    sound->setScale(scaleFactorX, scaleFactorY);
    // The plain pointer is taken before std::move hands the button to the menu; afterwards the
    // local owner no longer holds it.
    soundButton = sound.get();
    auto* soundMenu = addChild(engine::Menu::create(engine(), std::move(sound)), 0);
    soundMenu->setPosition(at(914, 741));

    auto home = engine::MenuButton::create(engine(), asset_names::buttons::kHome,
                                           asset_names::buttons::kHome,
                                           [this](engine::MenuButton*) { call_Home_Click(); });
    home->setName("homeButton");
    home->setScale(scaleFactorX, scaleFactorY);
    homeButton = home.get();
    auto* homeMenu = addChild(engine::Menu::create(engine(), std::move(home)), 0);
    homeMenu->setPosition(at(988, 741));

    board = addChild(engine::Sprite::create(engine(), puzzle::boardPicture(state().isCaseNo)), 0,
                     "board");
    board->setScale(scaleFactorX, scaleFactorY);
    board->setPosition(centre);

    dragProbe = addChild(engine::Sprite::create(engine(), files::kClose), 0, "dragProbe");
    dragProbe->setScale(probeScale);
    dragProbe->setPosition(at(514, 703));
    // Opacity 0 hides the probe, while its bounding box still serves the hit test in onTouchMoved.
    dragProbe->setOpacity(0);

    setPuzzleView();

    finishedPicture =
        addChild(engine::Sprite::create(engine(), puzzle::finishedPicturePicture(state().isCaseNo)),
                 3, "finishedPicture");
    finishedPicture->setScale(scaleFactorX, scaleFactorY);
    // Parked far outside the screen until placeSelectedPiece brings it in; z-order 3 keeps it
    // above the background, which is raised to 2 at that moment.
    finishedPicture->setPosition(at(12000000, 150000000));

    engine::TouchListener listener;
    listener.swallow = true;
    listener.onBegan = [this](engine::Touch& t) {
        onTouchBegan(t);
        return true;
    };
    listener.onMoved = [this](engine::Touch& t) { onTouchMoved(t); };
    listener.onEnded = [this](engine::Touch& t) { onTouchEnded(t); };
    // A touch the system takes away drops the piece as lifting the finger does.
    listener.onCancelled = [this](engine::Touch& t) { onTouchEnded(t); };
    engine().input().addTouchListener(this, std::move(listener));
    conventions::listenForKeys(this, [this](engine::KeyCode key) { onKeyReleased(key); });
    return true;
}

void PuzzleView::setPuzzleView() {
    const puzzle::PuzzleCase* puzzle = puzzle::puzzleCase(state().isCaseNo);
    // Without a puzzle lastPiece stays 0, so the loops up to lastPiece - 1 do not run and no drag
    // can start.
    if (!puzzle) {
        engine::logWarning("puzzle: there is no puzzle for case " +
                           std::to_string(state().isCaseNo) + " (cases are 1 to " +
                           std::to_string(GameState::kCases) + "); the board stays empty");
        return;
    }
    const auto at = [this](engine::Vec2 p) {
        return engine::Vec2(p.x * scaleFactorX, p.y * scaleFactorY);
    };
    const float probeScale = (scaleFactorX + scaleFactorY) * 0.5f * 0.3f;

    // The table counts from 0 and the members from 1, so the table's first piece fills element 1.
    // The arrays have kMaxPieces + 1 elements, so pieceCount must not exceed kMaxPieces.
    for (int i = 1; i <= puzzle->pieceCount; ++i) {
        scatterPositions[i] = at(puzzle->pieces[i - 1].scatter);
        placePositions[i] = at(puzzle->pieces[i - 1].place);
    }
    for (int i = 1; i <= puzzle->pieceCount; ++i) {
        auto* piece =
            addChild(engine::Sprite::create(engine(), puzzle::piecePicture(state().isCaseNo, i)),
                     puzzle->pieceZOrder, indexed("pieces", i));
        piece->setScale(scaleFactorX, scaleFactorY);
        piece->setPosition(placePositions[i]);
        pieces[i] = piece;

        auto* target = addChild(engine::Sprite::create(engine(), files::kClose), 1,
                                indexed("pieceTargets", i));
        target->setScale(probeScale);
        target->setPosition(placePositions[i]);
        target->setOpacity(0);
        pieceTargets[i] = target;

        // Ends up equal to pieceCount. With 9 pieces, 1 to 8 can be dragged and completionCount()
        // is 8.
        lastPiece = i;
    }
    // The last piece stays in its place: the player rebuilds the picture around it.
    for (int i = 1; i <= lastPiece - 1; ++i) {
        pieces[i]->runAction(engine::sequence(
            engine::delay(0.3f), engine::easeBackOut(engine::moveTo(1.0f, scatterPositions[i]))));
    }
}

void PuzzleView::onTouchBegan(engine::Touch& touch) {
    const engine::Vec2 p = touch.location;
    if (moreButton->boundingBox().containsPoint(p)) conventions::moreAction(game());

    // The loop runs on after a hit, but touchLocked, set by the first one, keeps overlapping
    // pieces out, so the lowest number wins. A placed piece fails the opacity test.
    for (int i = 1; i <= lastPiece - 1; ++i) {
        engine::Sprite* piece = pieces[i];
        if (piece->boundingBox().containsPoint(p) && piece->opacity() == kLoose && !touchLocked) {
            selectedPiece = i;
            isDragging = true;
            touchLocked = true;
            // A piece picked up while still flying out follows the finger from now on.
            piece->stopAllActions();
        }
    }
}

void PuzzleView::onTouchMoved(engine::Touch& touch) {
    if (!isDragging) return;
    const engine::Vec2 p = touch.location;
    engine::Sprite* piece = pieces[selectedPiece];
    piece->setLocalZOrder(2);
    piece->setPosition(p);
    dragProbe->setPosition(p);
    // The probe is tested instead of the piece's own box, so the size of the piece's picture does
    // not change how close it must come. Only the selected piece's target counts; crossing another
    // piece's place does nothing.
    if (dragProbe->boundingBox().intersectsRect(pieceTargets[selectedPiece]->boundingBox()))
        placeSelectedPiece();
}

// Called from onTouchMoved while the finger is still down. Clearing isDragging makes the later
// moves and the end of that touch return early, so the placed piece is not sent back to its
// scatter position.
void PuzzleView::placeSelectedPiece() {
    engine::Sprite* piece = pieces[selectedPiece];
    placedCount += 1;
    // 254 looks the same as 255 but no longer equals kLoose, which is what stops onTouchBegan from
    // picking the piece up again.
    piece->setOpacity(kPlaced);
    piece->setPosition(placePositions[selectedPiece]);
    const engine::Vec2 away(150000 * scaleFactorX, 120000 * scaleFactorY);
    pieceTargets[selectedPiece]->setPosition(away);
    dragProbe->setPosition(away);
    isDragging = false;
    piece->setLocalZOrder(1);
    // Unlocked at once, because a placed piece has no flight back to wait for, unlike a dropped
    // one.
    touchLocked = false;

    if (placedCount == completionCount()) {
        placedCount = 0;
        // At z-order 2 the background covers the board at 0 and the placed pieces at 1, leaving
        // the finished picture at 3 in sight.
        background->setLocalZOrder(2);
        // The case number is read again here; one that no longer names a puzzle leaves the
        // finished picture where it is rather than reading a table that is not there.
        if (const puzzle::PuzzleCase* puzzle = puzzle::puzzleCase(state().isCaseNo))
            finishedPicture->setPosition(puzzle->finishedPosition.x * scaleFactorX,
                                         puzzle->finishedPosition.y * scaleFactorY);
        scheduleOnce([this](float dt) { replaceScreen(dt); }, 1.0f, "replaceScreen");
    }
}

void PuzzleView::onTouchEnded(engine::Touch&) {
    // Covers a touch that picked nothing up as well as one whose piece has already snapped home.
    if (!isDragging) return;
    isDragging = false;
    engine::Sprite* piece = pieces[selectedPiece];
    piece->runAction(engine::easeBackOut(engine::moveTo(1.0f, scatterPositions[selectedPiece])));
    piece->setLocalZOrder(1);
    // touchLocked stays set while the piece flies back, so no piece can be picked up meanwhile;
    // this delay has to match the duration of the moveTo above.
    scheduleOnce([this](float dt) { isTouchEnabled(dt); }, 1.0f, "isTouchEnabled");
}

void PuzzleView::isTouchEnabled(float) {
    touchLocked = false;
}

void PuzzleView::replaceScreen(float) {
    // The level screen waits beneath; a puzzle run on its own has nothing to return to and
    // goes to the level selection instead of leaving no screen at all.
    if (engine().screens().stack().size() >= 2)
        engine().screens().pop();
    else
        game().go(kBackToLevelSelection);
}

void PuzzleView::call_Sound_On_Off() {
    soundButton->runAction(
        conventions::pressFeedback(scaleFactorX, scaleFactorY, 1.1f, 0.2f, 0.2f, 0.0f));
    const std::string picture = conventions::flipSound(game());
    if (picture.empty()) return;
    // Both pictures change together, otherwise the button would show the earlier state while
    // pressed.
    soundButton->setNormalPicture(picture);
    soundButton->setSelectedPicture(picture);
}

void PuzzleView::call_Home_Click() {
    game().go(kToMainMenu);
}

void PuzzleView::onKeyReleased(engine::KeyCode key) {
    if (key != engine::KeyCode::Back) return;
    // Takes this route even when a level screen lies beneath, whereas replaceScreen pops back to
    // it.
    game().go(kBackToLevelSelection);
}
