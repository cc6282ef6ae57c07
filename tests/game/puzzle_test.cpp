// The picture puzzle: set-up of every case, picking, dragging, snapping, flying back, solving and
// the ways out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/menu.h"
#include "engine/sprite.h"
#include "game/app/GameState.h"
#include "game/app/Sound.h"
#include "game/play/PlayArea.h"
#include "game/puzzle/PuzzleView.h"
#include "game/screens/LevelScreen.h"
#include "support/GameTest.h"

namespace {

engine::Vec2 centreOf(const engine::Rect& r) {
    return {r.midX(), r.midY()};
}

// Fixture for the puzzle tests. openOverBase builds a puzzle, openScattered also waits for its
// pieces to land, and drag and placePiece then play it. The tests read the view's own fields, so
// positions are compared with what the view holds rather than with copies kept here.
class PuzzleTest : public GameTest {
  protected:
    // The puzzle of a case pushed over a level selection, standing in for the level beneath.
    PuzzleView* openOverBase(int caseNo) {
        // The case travels through the shared state, because neither createScene nor pushOn is
        // given a number. It has to be set before the puzzle is pushed, or the wrong picture would
        // be built.
        state().isCaseNo = caseNo;
        run(LevelScreen::createScene(game()));
        // Pushing keeps the LevelScreen on the stack below, so the depth is 2 while the puzzle is
        // open, and a solved puzzle has a screen to fall back to.
        game().go(pushOn(Place::Puzzle));
        frame();
        return topLayer<PuzzleView>();
    }
    // The puzzle of a case, scattered and ready to play.
    PuzzleView* openScattered(int caseNo) {
        PuzzleView* view = openOverBase(caseNo);
        // The 0.3 s delay and the 1 s flight add up to 1.3 s. The frame that follows carries the
        // view past that edge, so the pieces rest at their scatterPositions when the test gets the
        // view.
        advance(1.3f);
        frame();
        return view;
    }
    // Picks the piece lying at its scatter position and drags it onto `to`, then lifts.
    void drag(engine::Vec2 from, engine::Vec2 to) {
        // A frame runs after every step, so the press has picked the piece before the move, and a
        // snap caused by the move has happened before the lift. A held piece takes the finger's
        // position, so `to` is also where the piece goes.
        down(0, from.x, from.y);
        frame();
        move(0, to.x, to.y);
        frame();
        up(0, to.x, to.y);
        frame();
    }
    // Expects piece i at rest on its scatter position with no lower-numbered loose piece reaching
    // that point, since the lowest number wins the touch. Callers that place several pieces
    // therefore go upwards from 1. No wait is needed between calls, because a snap releases the
    // touch lock at once, unlike a miss.
    void placePiece(PuzzleView* view, int i) {
        drag(view->scatterPositions[i], view->placePositions[i]);
    }
    // A point on piece i that lies on no other loose movable piece (pieces are tested by their
    // whole boxes, so a neighbour's box may cover most of a piece).
    engine::Vec2 spotOnlyOn(PuzzleView* view, int i) {
        const engine::Rect box = view->pieces[i]->boundingBox();
        // Tries a 15 by 15 grid of inner points and leaves the edges out. For a box starting at x
        // = 100 and 160 wide, the columns run from 110 (gx = 1) to 250 (gx = 15).
        for (int gy = 1; gy < 16; ++gy)
            for (int gx = 1; gx < 16; ++gx) {
                const engine::Vec2 p(box.minX() + box.size.width * gx / 16,
                                     box.minY() + box.size.height * gy / 16);
                bool alone = true;
                // Pieces are numbered from 1, and the loop stops before lastPiece because that one
                // cannot be picked. Placed pieces are passed over through their opacity, which
                // doubles as the loose or placed mark. The `alone` in the loop condition ends the
                // search at the first piece that covers the point.
                for (int j = 1; j < view->lastPiece && alone; ++j)
                    alone = j == i || view->pieces[j]->opacity() != PuzzleView::kLoose ||
                            !view->pieces[j]->boundingBox().containsPoint(p);
                if (alone) return p;
            }
        // ADD_FAILURE marks the test as failed without ending it, so a point still has to be
        // returned. The centre keeps the caller running.
        ADD_FAILURE() << "every point of piece " << i << " lies on another loose piece";
        return {box.midX(), box.midY()};
    }
    // The last placement schedules the closing of the view under this name, and it fires one
    // second later. Ask within that second, while the view is still open.
    bool solved(PuzzleView* view) { return view->isScheduled("replaceScreen"); }
};

// ---------------------------------------------------------------------------------------------
// Set-up of every case.

struct CaseSetup {
    int caseNo;
    // Counts the last piece too, which stays in place and cannot be moved. Case 2 has 9 pieces, so
    // 8 placements solve it.
    int pieceCount;
    int pieceZ;
    // The first two belong to piece 1 and lastPlace to piece number pieceCount, which has no
    // scatter position to check because it does not fly out. `finished` is where the completed
    // picture appears after solving.
    engine::Vec2 firstScatter, firstPlace, lastPlace, finished;
};

// GoogleTest prints a parameter through this operator when a test fails; without it the message
// would show the raw bytes of the struct. It must stay in the namespace of the struct to be found.
std::ostream& operator<<(std::ostream& os, const CaseSetup& c) {
    return os << "case " << c.caseNo;
}

// The fixture already descends from a test class, so the parameter comes in through
// WithParamInterface. TestWithParam would bring in a second test base.
class PuzzleCaseTest : public PuzzleTest, public ::testing::WithParamInterface<CaseSetup> {};

// Walks one case through its whole life in a single run: assembled, waiting, scattered, one
// placement short, solved. The stages build on one another, so time advanced in one counts in the
// next.
TEST_P(PuzzleCaseTest, BuildsAssembledScattersAllButTheLastAndSolvesOnTheLastMovablePiece) {
    const CaseSetup c = GetParam();
    PuzzleView* view = openOverBase(c.caseNo);
    ASSERT_NE(view, nullptr);

    // Built assembled: every piece and its invisible target at the piece's place.
    EXPECT_EQ(view->lastPiece, c.pieceCount);
    // Looking up the number after the last must find nothing. Together with the loop below this
    // pins the piece count exactly, not just as a minimum.
    EXPECT_EQ(find("pieces[" + std::to_string(c.pieceCount + 1) + "]"), nullptr);
    EXPECT_EQ(view->scatterPositions[1], c.firstScatter);
    EXPECT_EQ(view->placePositions[1], c.firstPlace);
    EXPECT_EQ(view->placePositions[c.pieceCount], c.lastPlace);
    for (int i = 1; i <= c.pieceCount; ++i) {
        // The cast gives null both for a missing node and for one that is not a sprite. The ASSERT
        // then leaves the test before the pointer is used.
        auto* piece = dynamic_cast<engine::Sprite*>(find("pieces[" + std::to_string(i) + "]"));
        ASSERT_NE(piece, nullptr) << "piece " << i;
        EXPECT_EQ(piece, view->pieces[i]);
        EXPECT_EQ(piece->picture(),
                  "puzzle" + std::to_string(c.caseNo) + "_part" + std::to_string(i) + ".png");
        EXPECT_EQ(piece->position(), view->placePositions[i]) << "piece " << i;
        EXPECT_EQ(piece->localZOrder(), c.pieceZ);
        EXPECT_EQ(piece->opacity(), PuzzleView::kLoose);
        EXPECT_EQ(view->pieceTargets[i]->position(), view->placePositions[i]);
        EXPECT_EQ(view->pieceTargets[i]->opacity(), 0);
        EXPECT_EQ(view->pieceTargets[i]->localZOrder(), 1);
    }

    // Still assembled just before the 0.3 s delay runs out.
    advance(0.25f);
    // The frame run by openOverBase comes on top of the 0.25 s, and the sum has to stay under 0.3
    // s for this check to hold.
    EXPECT_EQ(view->pieces[1]->position(), view->placePositions[1]);

    // Scattered after 0.3 s + 1 s, all but the last piece.
    advance(1.1f);
    // 0.25 s and 1.1 s make 1.35 s, just past the 1.3 s at which the pieces land.
    for (int i = 1; i < c.pieceCount; ++i)
        EXPECT_EQ(view->pieces[i]->position(), view->scatterPositions[i]) << "piece " << i;
    EXPECT_EQ(view->pieces[c.pieceCount]->position(), c.lastPlace);

    // Solved when every movable piece is placed, not one placement earlier (case 9 included).
    for (int i = 1; i < c.pieceCount - 1; ++i)
        placePiece(view, i);
    // For case 2 the loop placed pieces 1 to 7, so the count is 7 with piece 8 still loose. Had
    // the view compared with a wrong total, it would already be solved here.
    EXPECT_EQ(view->placedCount, c.pieceCount - 2);
    EXPECT_FALSE(solved(view));
    // Until the puzzle is solved, the finished picture is parked far outside the screen rather
    // than hidden.
    EXPECT_GT(view->finishedPicture->position().x, 100000);

    placePiece(view, c.pieceCount - 1);
    EXPECT_TRUE(solved(view));
    for (int i = 1; i < c.pieceCount; ++i) {
        EXPECT_EQ(view->pieces[i]->opacity(), PuzzleView::kPlaced) << "piece " << i;
        EXPECT_EQ(view->pieces[i]->position(), view->placePositions[i]) << "piece " << i;
    }
    // The counter goes back to 0 on solving, so it cannot be used afterwards to tell that the
    // puzzle is done.
    EXPECT_EQ(view->placedCount, 0);
    EXPECT_EQ(view->finishedPicture->position(), c.finished);
    // Solving raises the background to 2, above siblings of lower order, and the finished picture
    // to 3, so that it stays visible on top of the background.
    EXPECT_EQ(view->finishedPicture->localZOrder(), 3);
    EXPECT_EQ(view->background->localZOrder(), 2);
}

// In the row for case 2, piece 1 scatters to (145, 78) and belongs at (681, 519), the fixed piece
// 9 sits at (665, 401), and the finished picture ends at (509, 383). The function at the end gives
// names such as Case2; GoogleTest needs them unique and without spaces.
INSTANTIATE_TEST_SUITE_P(
    EveryCase, PuzzleCaseTest,
    ::testing::Values(CaseSetup{1, 14, 1, {468, 100}, {594, 560}, {582, 344}, {494, 388}},
                      CaseSetup{2, 9, 0, {145, 78}, {681, 519}, {665, 401}, {509, 383}},
                      CaseSetup{3, 10, 0, {909, 389}, {696, 512}, {294, 471}, {513, 358}},
                      CaseSetup{4, 7, 0, {856, 570}, {567, 228}, {580, 528}, {488, 378}},
                      CaseSetup{5, 7, 0, {151, 520}, {609, 257}, {593, 493}, {493, 380}},
                      CaseSetup{6, 6, 0, {223, 540}, {738, 531}, {295, 304}, {499, 388}},
                      CaseSetup{7, 8, 0, {881, 606}, {636, 297}, {741, 372}, {478, 382}},
                      CaseSetup{8, 9, 0, {169, 470}, {558, 235}, {551, 407}, {499, 382}},
                      CaseSetup{9, 14, 0, {262, 479}, {501, 550}, {485, 461}, {490, 324}},
                      CaseSetup{10, 6, 0, {216, 139}, {329, 502}, {622, 467}, {497, 406}}),
    [](const auto& info) { return "Case" + std::to_string(info.param.caseNo); });

TEST_F(PuzzleTest, BuildsTheScreenFurnitureInOrder) {
    // Set before the view is built, because the switch must already show the right picture when
    // the screen opens.
    state().MUSIC = 0;
    PuzzleView* view = openOverBase(4);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->background->picture(), "puzzle_bg.jpg");
    EXPECT_EQ(view->background->position(), engine::Vec2(512, 384));
    EXPECT_EQ(view->board->picture(), "puzzle4_bg.png");
    EXPECT_EQ(view->finishedPicture->picture(), "puzzle4_object.png");
    EXPECT_EQ(view->dragProbe->opacity(), 0);
    EXPECT_FLOAT_EQ(view->dragProbe->scaleX(), 0.3f);
    // The position is held by the button's parent, not by the button. This is also why the tests
    // tap such buttons through worldBoundingBox.
    EXPECT_EQ(view->soundButton->parent()->position(), engine::Vec2(914, 741));
    EXPECT_EQ(view->homeButton->parent()->position(), engine::Vec2(988, 741));
    // With sound off the switch shows "off".
    EXPECT_EQ(view->soundButton->normalPicture(), "Panal_Sound_Off.png");
    EXPECT_EQ(view->soundButton->selectedPicture(), "Panal_Sound_Off.png");

    const auto& kids = view->children();
    std::vector<std::string> firstNames;
    for (size_t i = 0; i < 3; ++i)
        firstNames.push_back(kids[i]->name());
    EXPECT_EQ(firstNames, (std::vector<std::string>{"background", "puzzlePanel", "moreButton"}));
    EXPECT_EQ(view->puzzlePanel->position(), engine::Vec2(512, 384));
    EXPECT_EQ(view->moreButton->position(), engine::Vec2(59, 720));
    // The finished picture is drawn last, above everything.
    EXPECT_EQ(kids.back(), view->finishedPicture);
}

TEST_F(PuzzleTest, UnknownCaseBuildsNoPieces) {
    // One past the last case.
    PuzzleView* view = openOverBase(GameState::kCases + 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->lastPiece, 0);
    EXPECT_EQ(find("pieces[1]"), nullptr);
    // With no pieces, a touch must pick nothing and do no harm. The two seconds are longer than
    // the one-second closing delay, so a puzzle that took zero pieces for solved would have left
    // the screen by the check below.
    tap(300, 300);
    move(0, 400, 400);
    advance(2);
    EXPECT_EQ(topKind(), "PuzzleView");
}

// ---------------------------------------------------------------------------------------------
// Picking up.

struct Overlap {
    int caseNo;
    engine::Vec2 at;
    // The lower of two neighbouring numbers lying at the same spot; the test expects picked + 1
    // once this one is gone.
    int picked;
};

std::ostream& operator<<(std::ostream& os, const Overlap& o) {
    return os << "case " << o.caseNo << " at (" << o.at.x << ", " << o.at.y << ")";
}

class PuzzleOverlapTest : public PuzzleTest, public ::testing::WithParamInterface<Overlap> {};

TEST_P(PuzzleOverlapTest, PicksTheLowestNumberedLoosePiece) {
    const Overlap o = GetParam();
    PuzzleView* view = openScattered(o.caseNo);
    // Out of the way first: the lower-numbered pieces, whose boxes may reach the spot too.
    for (int i = 1; i < o.picked; ++i)
        placePiece(view, i);
    down(0, o.at.x, o.at.y);
    frame();
    EXPECT_TRUE(view->isDragging);
    EXPECT_TRUE(view->touchLocked);
    EXPECT_EQ(view->selectedPiece, o.picked);
    // Once that piece is placed, the next one under the finger is taken.
    move(0, view->placePositions[o.picked].x, view->placePositions[o.picked].y);
    // Lifts in the far corner, with no frame after the move. The piece must count as placed
    // because of the move, not because of where the finger leaves the screen; a miss would lock
    // picking and the next press would take nothing.
    up(0, 0, 0);
    frame();
    down(0, o.at.x, o.at.y);
    frame();
    EXPECT_EQ(view->selectedPiece, o.picked + 1);
}

// In case 1 the point (352, 97) gives piece 12 and then 13; in case 3 the point (109, 118) gives 5
// and then 6.
INSTANTIATE_TEST_SUITE_P(SharedScatterPositions, PuzzleOverlapTest,
                         ::testing::Values(Overlap{1, {352, 97}, 12}, Overlap{3, {109, 118}, 5}));

TEST_F(PuzzleTest, TappingAPieceWithoutMovingSendsItBackAndLocksPickingForOneSecond) {
    PuzzleView* view = openScattered(2);
    const auto s1 = view->scatterPositions[1];
    // Piece 1 is loose again after the tap and would win any point its box shares with piece 2, so
    // a scatter position alone is not enough here.
    const auto s2 = spotOnlyOn(view, 2);
    tap(s1.x, s1.y);
    EXPECT_FALSE(view->isDragging);
    EXPECT_TRUE(view->touchLocked);
    EXPECT_EQ(view->pieces[1]->localZOrder(), 1);

    advance(0.5f);
    down(0, s2.x, s2.y);
    frame();
    EXPECT_FALSE(view->isDragging);
    up(0, s2.x, s2.y);
    // 0.5 s and 0.6 s take the test past the one-second lock. The refused press was lifted first,
    // so the pick below comes from a new press and not from one held through the lock.
    advance(0.6f);
    EXPECT_FALSE(view->touchLocked);
    EXPECT_EQ(view->pieces[1]->position(), s1);
    down(0, s2.x, s2.y);
    frame();
    EXPECT_TRUE(view->isDragging);
    EXPECT_EQ(view->selectedPiece, 2);
}

TEST_F(PuzzleTest, ASecondFingerCannotPickWhileOneIsHeldButDragsTheHeldPiece) {
    PuzzleView* view = openScattered(2);
    const auto s1 = view->scatterPositions[1];
    const auto s2 = view->scatterPositions[2];
    down(0, s1.x, s1.y);
    frame();
    // The lock set by the first finger makes this press pick nothing, although it lands on a loose
    // piece.
    down(1, s2.x, s2.y);
    frame();
    EXPECT_EQ(view->selectedPiece, 1);
    EXPECT_EQ(view->pieces[2]->position(), s2);

    // Moves are not tied to the finger that picked: finger 1 now carries piece 1. The point (500,
    // 300) is far from the piece's place at (681, 519), so nothing snaps on the way.
    move(1, 500, 300);
    frame();
    EXPECT_EQ(view->pieces[1]->position(), engine::Vec2(500, 300));
    EXPECT_EQ(view->pieces[1]->localZOrder(), 2);
    EXPECT_EQ(view->dragProbe->position(), engine::Vec2(500, 300));
    // Either finger's lifting drops the piece.
    up(1, 500, 300);
    frame();
    EXPECT_FALSE(view->isDragging);
    advance(1.1f);
    EXPECT_EQ(view->pieces[1]->position(), s1);
    up(0, s1.x, s1.y);
}

TEST_F(PuzzleTest, DroppedOnAnotherPiecesPlaceItFliesBackAndPickingWaitsOneSecond) {
    PuzzleView* view = openScattered(1);
    const auto s1 = view->scatterPositions[1];
    // A piece answers to its own target alone. The check relies on the place of piece 2 lying
    // outside the reach of piece 1's target.
    const auto wrong = view->placePositions[2];
    drag(s1, wrong);
    EXPECT_EQ(view->pieces[1]->opacity(), PuzzleView::kLoose);
    EXPECT_EQ(view->placedCount, 0);
    EXPECT_TRUE(view->touchLocked);

    advance(0.9f);
    EXPECT_NE(view->pieces[1]->position(), s1);
    const auto s3 = view->scatterPositions[3];
    down(0, s3.x, s3.y);
    frame();
    EXPECT_FALSE(view->isDragging) << "picking is locked while the piece flies back";
    up(0, s3.x, s3.y);
    advance(0.2f);
    EXPECT_EQ(view->pieces[1]->position(), s1);
    EXPECT_FALSE(view->touchLocked);
    // It is still loose and can be placed now.
    placePiece(view, 1);
    EXPECT_EQ(view->pieces[1]->opacity(), PuzzleView::kPlaced);
}

TEST_F(PuzzleTest, SnapsWhileTheFingerMovesWithinTheProbesReachOfThePlace) {
    PuzzleView* view = openScattered(2);
    const auto s1 = view->scatterPositions[1];
    const auto place = view->placePositions[1];
    // Two centred boxes of equal width w stop overlapping once their centres are w apart, so the
    // target's full width serves as the reach. With a width of 45 the two moves below end 47 units
    // off, a miss, and 44 units off, a hit.
    const float reach = view->pieceTargets[1]->boundingBox().size.width;
    down(0, s1.x, s1.y);
    frame();
    move(0, place.x + reach + 2, place.y);
    frame();
    EXPECT_TRUE(view->isDragging) << "just out of reach";
    move(0, place.x + reach - 1, place.y);
    frame();
    EXPECT_FALSE(view->isDragging);
    EXPECT_EQ(view->placedCount, 1);
    EXPECT_EQ(view->pieces[1]->position(), place);
    EXPECT_EQ(view->pieces[1]->localZOrder(), 1);
    EXPECT_FALSE(view->touchLocked);
    // The used target and the probe are both moved far away, so later moves cannot match this
    // place a second time.
    EXPECT_GT(view->pieceTargets[1]->position().x, 100000);
    EXPECT_GT(view->dragProbe->position().x, 100000);
    // The finger was still down when the piece snapped. Its lift must not be taken for a drop that
    // sends the piece back.
    up(0, place.x, place.y);
    frame();
    EXPECT_EQ(view->pieces[1]->position(), place);
}

// The pack's probe lets a fingertip land about 45 units from the place in any direction, and
// no further: the finger that carries a piece covers it, so the player cannot aim closer.
struct SnapOffset {
    const char* name;
    // Offset of the fingertip from the place of piece 1 in case 2, with y growing upwards.
    float dx, dy;
    bool snaps;
};

std::ostream& operator<<(std::ostream& os, const SnapOffset& o) {
    return os << o.name;
}

class PuzzleSnapTest : public PuzzleTest, public ::testing::WithParamInterface<SnapOffset> {};

TEST_P(PuzzleSnapTest, APieceSnapsWithinAFingertipOfItsPlaceAndNoFurther) {
    const SnapOffset o = GetParam();
    PuzzleView* view = openScattered(2);
    const auto s1 = view->scatterPositions[1];
    const auto to = view->placePositions[1] + engine::Vec2(o.dx, o.dy);
    down(0, s1.x, s1.y);
    frame();
    move(0, to.x, to.y);
    frame();
    // Checked before the lift, because the snap belongs to the move. After the lift, a piece that
    // missed must still be loose.
    EXPECT_EQ(view->placedCount, o.snaps ? 1 : 0);
    EXPECT_EQ(view->isDragging, !o.snaps);
    up(0, to.x, to.y);
    frame();
    EXPECT_EQ(view->pieces[1]->opacity(), o.snaps ? PuzzleView::kPlaced : PuzzleView::kLoose);
}

// The reach is a square, not a circle: 44 on both axes is about 62 units away in a straight line
// and still snaps, while 47 left fails on x alone whatever y is. The labels contain spaces, so no
// name function is passed and the tests are numbered instead.
INSTANTIATE_TEST_SUITE_P(
    Fingertip, PuzzleSnapTest,
    ::testing::Values(SnapOffset{"44 right", 44, 0, true}, SnapOffset{"44 left", -44, 0, true},
                      SnapOffset{"44 up", 0, 44, true}, SnapOffset{"44 down", 0, -44, true},
                      SnapOffset{"44 on both axes", 44, -44, true},
                      SnapOffset{"47 right", 47, 0, false}, SnapOffset{"47 up", 0, 47, false},
                      SnapOffset{"47 left 20 down", -47, -20, false}));

TEST_F(PuzzleTest, APlacedPieceAndTheLastPieceNeverReact) {
    PuzzleView* view = openScattered(6);
    placePiece(view, 1);
    const int last = view->lastPiece;
    for (int i : {1, last}) {
        const auto p = view->pieces[i]->position();
        // Looked up after the placement, so it fits where piece 1 lies now. A loose piece under
        // the same point would be picked and hide what is being tested.
        const auto spot = spotOnlyOn(view, i);
        down(0, spot.x, spot.y);
        frame();
        EXPECT_FALSE(view->isDragging) << "piece " << i;
        move(0, spot.x + 40, spot.y + 40);
        frame();
        EXPECT_EQ(view->pieces[i]->position(), p) << "piece " << i;
        up(0, spot.x + 40, spot.y + 40);
        frame();
    }
}

TEST_F(PuzzleTest, PickingAPieceStillFlyingOutKeepsItUnderTheFinger) {
    PuzzleView* view = openOverBase(2);
    // 0.3 s of delay and about 0.3 s of flight, so the piece is caught part of the way out and its
    // position has to be read live.
    advance(0.6f);
    const auto p = view->pieces[1]->position();
    down(0, p.x, p.y);
    frame();
    ASSERT_TRUE(view->isDragging);
    move(0, 200, 600);
    advance(0.5f);
    // About 1.1 s have passed and the flight would have lasted until 1.3 s. Had it gone on, it
    // would have pulled the piece away from the finger.
    EXPECT_EQ(view->pieces[1]->position(), engine::Vec2(200, 600));
    up(0, 200, 600);
}

TEST_F(PuzzleTest, TheMoreButtonAndAPieceUnderItAnswerTheSameTouch) {
    PuzzleView* view = openScattered(2);
    const auto more = centreOf(view->moreButton->boundingBox());
    // Piece 3 is put under the button by hand, so one press reaches both. The request is counted
    // before the finger lifts.
    view->pieces[3]->setPosition(more);
    down(0, more.x, more.y);
    frame();
    EXPECT_EQ(host().count("openURL"), 1);
    ASSERT_FALSE(host().calls().empty());
    EXPECT_EQ(host().calls().back().args, std::vector<std::string>{"moreshow"});
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_TRUE(view->isDragging);
    EXPECT_EQ(view->selectedPiece, 3);
    up(0, more.x, more.y);

    // Silent with sound off, the request still goes out.
    state().MUSIC = 0;
    // Lifting piece 3 away from its place sent it back and locked picking for a second, so the
    // test waits that out before the next tap.
    advance(1.1f);
    tap(more.x, more.y);
    EXPECT_EQ(host().count("openURL"), 2);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
}

// ---------------------------------------------------------------------------------------------
// Solving and the ways out.

TEST_F(PuzzleTest, TheSolvedPuzzlePopsItselfOneSecondAfterTheLastPlacement) {
    PuzzleView* view = openScattered(10);
    for (int i = 1; i < view->lastPiece; ++i)
        placePiece(view, i);
    ASSERT_TRUE(solved(view));
    advance(0.9f);
    EXPECT_EQ(topKind(), "PuzzleView");
    advance(0.2f);
    frame();
    EXPECT_EQ(topKind(), "LevelScreen");
    // One screen left and no transition running: the puzzle is popped at once, without a fade.
    EXPECT_EQ(eng().screens().stack().size(), 1u);
    EXPECT_FALSE(eng().screens().inTransition());
}

TEST_F(PuzzleTest, ACaseNumberThatChangesWhilePlayingStillLetsThePuzzleFinish) {
    PuzzleView* view = openScattered(6);
    // Changed after the build, so finishing must work from what the view took over when it was
    // built and not from the current number.
    state().isCaseNo = 0;
    for (int i = 1; i < view->lastPiece; ++i)
        placePiece(view, i);
    EXPECT_TRUE(solved(view));
    advance(1.1f);
    frame();
    EXPECT_EQ(topKind(), "LevelScreen");
}

TEST_F(PuzzleTest, TheLevelBeneathStandsStillAndResumesWhereItWas) {
    state().isCaseNo = 1;
    state().isLevelNo = 1;
    run(PlayArea::createScene(game()));
    auto* level = topLayer<PlayArea>();
    ASSERT_NE(level, nullptr);
    advance(3.5f);
    for (int i = 0; i < 4; ++i) {
        const auto p = centreOf(level->finding.objects[i]->worldBoundingBox());
        tap(p.x, p.y);
        advance(0.2f);
    }
    // The fifth find pushes the puzzle; the level's last running frame was the one before.
    const auto p = centreOf(level->finding.objects[4]->worldBoundingBox());
    // The clock, hint and score are read between this press and the frame that handles it, so they
    // hold the level's last values before the puzzle covers it.
    down(0, p.x, p.y);
    const int clock = level->clock.timeMinutes * 60 + level->clock.timeSeconds;
    const float hint = level->hint.hintTimer->percentage();
    const int score = level->finding.score;
    frame();
    up(0, p.x, p.y);
    frame();
    ASSERT_EQ(topKind(), "PuzzleView");
    auto* view = topLayer<PuzzleView>();

    advance(5);
    for (int i = 1; i < view->lastPiece; ++i)
        placePiece(view, i);
    // The limit of 120 frames makes a puzzle that does not close fail at the ASSERT below instead
    // of looping for ever.
    for (int i = 0; i < 120 && topKind() != "PlayArea"; ++i)
        frame();
    ASSERT_EQ(topKind(), "PlayArea");
    EXPECT_EQ(topLayer<PlayArea>(), level);
    // Back on top for one frame: at most one hint step, no second of the clock, while the
    // puzzle took more than 7 s.
    EXPECT_GE(level->hint.hintTimer->percentage(), hint);
    EXPECT_LE(level->hint.hintTimer->percentage(), hint + 0.5f);
    // The clock counts down. If it stood at 125 s, it must still show at least 124; had it run
    // behind the puzzle, it would have lost more than 7.
    EXPECT_GE(level->clock.timeMinutes * 60 + level->clock.timeSeconds, clock - 1);
    EXPECT_EQ(level->finding.score, score);
    for (int i = 5; i < 10; ++i)
        EXPECT_EQ(level->finding.objectFlags[i], 0) << "object " << i;
    // And the clock runs on from there.
    advance(2.05f);
    // From 125 s, just over two seconds bring it to 123 or less, which is below clock - 1 and
    // shows that the clock really runs again.
    EXPECT_LT(level->clock.timeMinutes * 60 + level->clock.timeSeconds, clock - 1);
}

struct WayOut {
    const char* name;
    bool homeButton;  // else the back key
    const char* leadsTo;
    // Length of the transition in seconds. The test looks at 90 per cent of it, so a shorter fade
    // would be noticed.
    float fade;
};

std::ostream& operator<<(std::ostream& os, const WayOut& w) {
    return os << w.name;
}

class PuzzleWayOutTest : public PuzzleTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(PuzzleWayOutTest, LeavesNoSuspendedScreenBehind) {
    const WayOut w = GetParam();
    PuzzleView* view = openScattered(3);
    if (w.homeButton) {
        const auto p = centreOf(view->homeButton->worldBoundingBox());
        tap(p.x, p.y);
    } else {
        back();
        frame();
    }
    EXPECT_TRUE(eng().screens().inTransition());
    // The destination counts as the top screen from the start of the fade, so the kind is checked
    // both here and after settling.
    EXPECT_EQ(topKind(), w.leadsTo);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 0);
    advance(w.fade * 0.9f);
    EXPECT_TRUE(eng().screens().inTransition());
    settle();
    EXPECT_FALSE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), w.leadsTo);
    // Both the puzzle and the LevelScreen beneath it must be gone. Replacing just the top screen
    // would leave a depth of 2.
    EXPECT_EQ(eng().screens().stack().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(HomeAndBack, PuzzleWayOutTest,
                         ::testing::Values(WayOut{"Home", true, "HelloWorld", 1.0f},
                                           WayOut{"Back", false, "LevelScreen", 0.5f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PuzzleTest, KeysOtherThanBackDoNothing) {
    openScattered(3);
    eng().input().keyRelease(engine::KeyCode::Menu);
    eng().input().keyRelease(engine::KeyCode::Enter);
    frame();
    EXPECT_FALSE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), "PuzzleView");
    EXPECT_EQ(eng().screens().stack().size(), 2u);
}

TEST_F(PuzzleTest, TheSoundSwitchFlipsSilentlyAndRestoresOnTheSecondPress) {
    PuzzleView* view = openScattered(5);
    const auto p = centreOf(view->soundButton->worldBoundingBox());
    tap(p.x, p.y);
    EXPECT_EQ(state().MUSIC, 0);
    EXPECT_EQ(view->soundButton->normalPicture(), "Panal_Sound_Off.png");
    EXPECT_EQ(view->soundButton->selectedPicture(), "Panal_Sound_Off.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 0.0f);
    advance(0.5f);
    tap(p.x, p.y);
    EXPECT_EQ(state().MUSIC, 1);
    EXPECT_EQ(view->soundButton->normalPicture(), "Panal_Sound_On.png");
    EXPECT_FLOAT_EQ(audio().musicVolume(), 1.0f);
    // Even the press that turns the sound back on plays no click.
    EXPECT_EQ(audio().effectCount("Button.mp3"), 0);
    EXPECT_FALSE(view->isDragging);
    advance(0.5f);
    EXPECT_FLOAT_EQ(view->soundButton->scaleX(), 1.0f);
}

// The level's own sound switch, back from the puzzle, shows the sound as the puzzle left it, and
// its next press flips it from there.
struct SwitchThroughThePuzzle {
    const char* name;
    int musicInTheLevel;  // MUSIC when the level is built
    // Every press flips MUSIC, so an even number leaves it as the level had it.
    int pressesInThePuzzle;
    const char* levelShowsAfter;
};

std::ostream& operator<<(std::ostream& os, const SwitchThroughThePuzzle& x) {
    return os << x.name;
}

class PuzzleSoundSwitchTest : public PuzzleTest,
                              public ::testing::WithParamInterface<SwitchThroughThePuzzle> {};

TEST_P(PuzzleSoundSwitchTest, TheLevelsSwitchShowsWhatThePuzzleLeft) {
    const SwitchThroughThePuzzle c = GetParam();
    state().isCaseNo = 1;
    state().isLevelNo = 1;
    // Must come before createScene, because the level's switch takes its first picture from it.
    state().MUSIC = c.musicInTheLevel;
    run(PlayArea::createScene(game()));
    auto* level = topLayer<PlayArea>();
    ASSERT_NE(level, nullptr);
    advance(3.5f);
    for (int i = 0; i < 5; ++i) {
        const auto p = centreOf(level->finding.objects[i]->worldBoundingBox());
        tap(p.x, p.y);
        advance(0.2f);
    }
    ASSERT_EQ(topKind(), "PuzzleView");
    auto* view = topLayer<PuzzleView>();
    const auto puzzleSwitch = centreOf(view->soundButton->worldBoundingBox());
    for (int k = 0; k < c.pressesInThePuzzle; ++k) {
        tap(puzzleSwitch.x, puzzleSwitch.y);
        advance(0.5f);
    }
    advance(1);
    for (int i = 1; i < view->lastPiece; ++i)
        placePiece(view, i);
    for (int i = 0; i < 120 && topKind() != "PlayArea"; ++i)
        frame();
    ASSERT_EQ(topKind(), "PlayArea");

    EXPECT_EQ(level->panels.soundButton->normalPicture(), c.levelShowsAfter);
    EXPECT_EQ(level->panels.soundButton->selectedPicture(), c.levelShowsAfter);
    // Compares the expectation with MUSIC itself, so a switch that shows the right picture over a
    // wrong setting is caught too.
    EXPECT_EQ(conventions::soundPicture(state()), c.levelShowsAfter)
        << "the switch and MUSIC disagree";

    const int before = state().MUSIC;
    const auto levelSwitch = centreOf(level->panels.soundButton->worldBoundingBox());
    tap(levelSwitch.x, levelSwitch.y);
    // MUSIC is 0 or 1, so 1 - before is the other value. A level that remembered its own old
    // setting would flip from the wrong side here.
    EXPECT_EQ(state().MUSIC, 1 - before);
    EXPECT_EQ(level->panels.soundButton->normalPicture(), conventions::soundPicture(state()));
}

// FlippedTwice goes 1, 0, 1 and must show On; LeftAlone stays 0 and must show Off. These two would
// fail if the level simply flipped its picture on return instead of reading the state.
INSTANTIATE_TEST_SUITE_P(
    BackInTheLevel, PuzzleSoundSwitchTest,
    ::testing::Values(SwitchThroughThePuzzle{"MutedInThePuzzle", 1, 1, "Panal_Sound_Off.png"},
                      SwitchThroughThePuzzle{"UnmutedInThePuzzle", 0, 1, "Panal_Sound_On.png"},
                      SwitchThroughThePuzzle{"FlippedTwice", 1, 2, "Panal_Sound_On.png"},
                      SwitchThroughThePuzzle{"LeftAlone", 0, 0, "Panal_Sound_Off.png"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
