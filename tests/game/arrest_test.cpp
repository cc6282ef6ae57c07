// The arrest screen: the line-up of every case, choosing the culprit, the arrest animation and the
// closing of the case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "engine/sprite.h"
#include "game/app/GameState.h"
#include "game/arrest/ArrestCases.h"
#include "game/arrest/ArrestView.h"
#include "support/GameTest.h"

namespace {

// Where the view puts nodes it takes out of play: far right of the 1024-wide screen. 7111105 is
// below 2^24, so even a float holds it exactly and the checks may compare with EXPECT_EQ.
constexpr engine::Vec2 kParked{7111105, 415};
// The parameter ranges and the last-case rows follow this bound, but the LineUpCase table and the
// row that closes case 9 are written out by hand and must be extended when kCases changes.
constexpr int kLastCase = GameState::kCases;

// Presses aim at the middle of the bounding box, which lies on the node whatever its anchor or
// scale.
engine::Vec2 centreOf(const engine::Rect& r) {
    return {r.midX(), r.midY()};
}

// Copies the integer value of the entries into an ordered map. Comparing two snapshots with
// EXPECT_EQ therefore catches a key added, removed or changed, not just the keys a test thought
// of.
std::map<std::string, int> snapshot(const engine::Settings& store) {
    std::map<std::string, int> out;
    for (const auto& [key, value] : store.entries())
        out[key] = value.value;
    return out;
}

// The helpers act on the state, store and input of GameTest. A test that looks at stored progress
// calls seed() first, then takes its snapshot, then opens the line-up.
class ArrestTest : public GameTest {
  protected:
    // The case number goes into the state before the scene is created, because createScene gets
    // only the game and has to find the case there.
    ArrestView* open(int caseNo) {
        state().isCaseNo = caseNo;
        run(ArrestView::createScene(game()));
        return topLayer<ArrestView>();
    }
    // Touch down and up between two frames, so the timings below count from this instant.
    void press(engine::Vec2 p) {
        down(0, p.x, p.y);
        up(0, p.x, p.y);
    }
    // i is 0 for the left suspect and 1 for the right. The box is read at the moment of the press,
    // so once the buttons are parked this would press the parking place; a test of a second tap
    // must keep the old spot itself.
    void pressButton(ArrestView* view, int i) {
        press(centreOf(view->arrestButtons[i]->boundingBox()));
    }
    // The seeded store of a first launch.
    void seed() {
        // Writes the keys first and then loads them, so the state's globals and the store start
        // out in agreement.
        state().seedProgressKeys(store());
        state().loadProgressKeys(store());
    }
};

// ---------------------------------------------------------------------------------------------
// The line-up of every case.

struct LineUpCase {
    // One row of expectations. Only the heights of the suspects vary from case to case; their x is
    // 379 on the left and 705 on the right.
    int caseNo;
    const char* left;
    float yL;
    const char* right;
    float yR;
    // Read at indices 0 to 2 without a size check, so a row must give three pictures.
    std::vector<std::string> clues;
    const char* leftMarker;
    const char* rightMarker;
    int culprit;  // 0 = left, 1 = right
};

// googletest prints the parameter with this when a test fails; without it the message would show
// the raw bytes of the struct. It has to stand in the namespace of the type to be found.
std::ostream& operator<<(std::ostream& os, const LineUpCase& x) {
    return os << "case " << x.caseNo;
}

// WithParamInterface adds only the parameter. The test base already comes in through ArrestTest,
// so TestWithParam, which brings its own, would not fit here.
class ArrestLineUpTest : public ArrestTest, public ::testing::WithParamInterface<LineUpCase> {};

TEST_P(ArrestLineUpTest, BuildsTheLineUpInDrawingOrderAndKnowsTheCulprit) {
    const LineUpCase c = GetParam();
    ArrestView* view = open(c.caseNo);
    // Stops the test here, since everything below goes through the pointer.
    ASSERT_NE(view, nullptr);

    // Names and pictures are gathered in child order. As the local z-order of the children is 0,
    // that order alone decides what is drawn over what, so the two lists below also pin the
    // layering.
    std::vector<std::string> names, pictures;
    for (auto* child : view->children()) {
        names.push_back(child->name());
        pictures.push_back(child->pictureName());
        EXPECT_EQ(child->localZOrder(), 0) << child->name();
    }
    // A button is followed directly by its own marker, left pair first; the jail comes after the
    // suspects so that it can drop in front of them.
    EXPECT_EQ(names, (std::vector<std::string>{
                         "background", "heightLine", "suspectLeft", "suspectRight", "jail",
                         "arrestPanel", "clues[0]", "clues[1]", "clues[2]", "arrestButtons[0]",
                         "markers[0]", "arrestButtons[1]", "markers[1]", "moreButton"}));
    EXPECT_EQ(pictures,
              (std::vector<std::string>{"puzzle_bg.jpg", "heightline.png", c.left, c.right,
                                        "jail.png", "arrestPanel.png", c.clues[0], c.clues[1],
                                        c.clues[2], "Arrestbutton.png", c.leftMarker,
                                        "Arrestbutton.png", c.rightMarker, "More_Btn.png"}));

    EXPECT_EQ(view->background->position(), engine::Vec2(512, 384));
    EXPECT_EQ(view->heightLine->position(), engine::Vec2(512, 384));
    EXPECT_EQ(view->suspectLeft->position(), engine::Vec2(379, c.yL));
    EXPECT_EQ(view->suspectRight->position(), engine::Vec2(705, c.yR));
    // The jail waits at twice the screen's height of 768, out of sight, until the arrest brings it
    // down to 415.
    EXPECT_EQ(view->jail->position(), engine::Vec2(512, 1536));
    EXPECT_EQ(view->arrestPanel->position(), engine::Vec2(512, 143));
    EXPECT_EQ(view->clues[0]->position(), engine::Vec2(301, 163));
    EXPECT_EQ(view->clues[1]->position(), engine::Vec2(515, 163));
    EXPECT_EQ(view->clues[2]->position(), engine::Vec2(727, 163));
    EXPECT_EQ(view->moreButton->position(), engine::Vec2(79, 80));
    // 1.3 has no exact float form, hence the comparison with a tolerance of a few units in the
    // last place.
    EXPECT_FLOAT_EQ(view->moreButton->scaleX(), 1.3f);

    // The innocent suspect's button only sends the player away; the culprit's arrests.
    pressButton(view, 1 - c.culprit);
    frame();
    // The two callbacks tell the choices apart: a wrong one schedules "levelCompelete", the right
    // one "replaceScreen". The strings must match the view's spelling exactly. In case 3 the
    // culprit is 1, so the first press goes to button 1 - 1 = 0, the left one.
    EXPECT_TRUE(view->isScheduled("levelCompelete"));
    EXPECT_FALSE(view->isScheduled("replaceScreen"));
    // This press can still hit its button because a wrong choice leaves the buttons where they
    // are.
    pressButton(view, c.culprit);
    frame();
    EXPECT_TRUE(view->isScheduled("replaceScreen"));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(EveryCase, ArrestLineUpTest, ::testing::Values(
    LineUpCase{1, "Arrestcharacter1.png", 415, "Arrestcharacter2.png", 415,
               {"case1_tool1.png", "case1_tool2.png", "case1_tool3.png"},
               "case1_shoessize.png", "case1_shoessize.png", 0},
    LineUpCase{2, "Arrestcharacter3.png", 415, "Arrestcharacter4.png", 415,
               {"Hairbutton.png", "Clothcolorbutton.png", "panel_bloodgroup.png"},
               "top_Blood.png", "top_Blood.png", 0},
    LineUpCase{3, "Arrestcharacter5.png", 375, "Arrestcharacter6.png", 400,
               {"case3_Foot_Print.png", "case3_Lip.png", "case3_Height.png"},
               "case3_Shoes_2.png", "case3_Shoes_1.png", 1},
    LineUpCase{4, "Arrestcharacter7.png", 410, "Arrestcharacter8.png", 415,
               {"case4_Gloves.png", "case4_Earring.png", "case4_Cloth_Color.png"},
               "case4_Gloves_2.png", "case4_Gloves_1.png", 0},
    LineUpCase{5, "Arrestcharacter9.png", 400, "Arrestcharacter10.png", 415,
               {"case5_Blood.png", "case5_Sticker.png", "case5_TShirt.png"},
               "case5_Blood_1.png", "case5_Blood_2.png", 0},
    LineUpCase{6, "nextcharacter_1.png", 415, "nextcharacter_2.png", 415,
               {"case3_Lip.png", "case8_hair.png", "case1_tool3.png"},
               "case1_shoessize.png", "case1_shoessize.png", 0},
    LineUpCase{7, "nextcharacter_3.png", 375, "nextcharacter_4.png", 400,
               {"case7_mbl.png", "case4_Gloves.png", "case7_clothcolor.png"},
               "case7_mobileno.png", "case7_mobileyes.png", 1},
    LineUpCase{8, "nextcharacter_5.png", 415, "nextcharacter_6.png", 415,
               {"case5_Blood.png", "case8_hair.png", "case8_earring.png"},
               "case5_Blood_1.png", "case5_Blood_2.png", 0},
    LineUpCase{9, "nextcharacter_7.png", 375, "nextcharacter_8.png", 415,
               {"case1_tool3.png", "case9_tool.png", "Clothcolorbutton.png"},
               "case3_Shoes_1.png", "case3_Shoes_2.png", 1},
    LineUpCase{10, "nextcharacter_9.png", 421, "nextcharacter_10.png", 415,
               {"case3_Height.png", "panel_bloodgroup.png", "case6_cap.png"},
               "case5_Blood_2.png", "case5_Blood_2.png", 0}),
    [](const auto& info) { return "Case" + std::to_string(info.param.caseNo); });
// clang-format on

class ArrestPlacementTest : public ArrestTest, public ::testing::WithParamInterface<int> {};

// Checks relations between boxes instead of fixed coordinates, so a button or marker may be moved
// freely as long as it stays on screen, above the clue panel, clear of the other nodes and closest
// to its own suspect.
TEST_P(ArrestPlacementTest, ButtonsAndMarkersStandWithTheirSuspectInsideTheScreen) {
    ArrestView* view = open(GetParam());
    const engine::Rect screen(0, 0, 1024, 768);
    engine::Sprite* suspects[2] = {view->suspectLeft, view->suspectRight};
    for (int i = 0; i < 2; ++i) {
        for (engine::Sprite* node : {view->arrestButtons[i], view->markers[i]}) {
            const engine::Rect box = node->boundingBox();
            const std::string what = node->name();
            // Two opposite corners are enough: if both lie in the screen, so does the whole
            // upright box.
            EXPECT_TRUE(screen.containsPoint(box.origin) &&
                        screen.containsPoint({box.maxX(), box.maxY()}))
                << what << " leaves the screen";
            // y grows upwards, so a node stands above the panel when its lower edge is higher than
            // the panel's upper edge.
            EXPECT_GT(box.minY(), view->arrestPanel->boundingBox().maxY())
                << what << " lies on the clue panel";
            // 1 - i is the other side: 1 for the left suspect's nodes, 0 for the right one's.
            EXPECT_FALSE(box.intersectsRect(suspects[1 - i]->boundingBox()))
                << what << " covers the other suspect";
            EXPECT_FALSE(box.intersectsRect(view->moreButton->boundingBox()));
            const float own = node->position().distance(suspects[i]->position());
            const float other = node->position().distance(suspects[1 - i]->position());
            EXPECT_LT(own, other) << what << " is nearer the other suspect";
        }
        EXPECT_FALSE(
            view->arrestButtons[i]->boundingBox().intersectsRect(view->markers[i]->boundingBox()));
    }
}

// Range leaves out its end, so the + 1 is what brings the last case in.
INSTANTIATE_TEST_SUITE_P(EveryCase, ArrestPlacementTest, ::testing::Range(1, kLastCase + 1));

class ArrestUnknownCaseTest : public ArrestTest, public ::testing::WithParamInterface<int> {};

// With a number that has no line-up the view must still open, ignore taps where the suspects would
// stand, and leave the More button and the back key working.
TEST_P(ArrestUnknownCaseTest, ShowsOnlyTheBackdropAndTheMoreButton) {
    ArrestView* view = open(GetParam());
    std::vector<std::string> names;
    for (auto* child : view->children())
        names.push_back(child->name());
    EXPECT_EQ(names, (std::vector<std::string>{"background", "heightLine", "moreButton"}));
    // The row of taps includes 379 and 705, the x of the two suspects in a known case.
    for (float x : {150.0f, 379.0f, 512.0f, 705.0f, 874.0f})
        tap(x, 300);
    // Five seconds outlast both delays of a choice, 1 s for the wrong one and 4 s for the right
    // one, so anything a tap had scheduled would have changed the screen or played its sound by
    // now.
    advance(5);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 0);
    EXPECT_EQ(topKind(), "ArrestView");
    const auto more = centreOf(view->moreButton->boundingBox());
    tap(more.x, more.y);
    EXPECT_EQ(host().count("openURL"), 1);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    back();
    frame();
    // One frame is enough: the new screen counts as the top one from the start of the fade, not
    // from its end.
    EXPECT_EQ(topKind(), "LevelScreen");
}

// Before the first case, one past the last, and negative.
INSTANTIATE_TEST_SUITE_P(OutsideTheCases, ArrestUnknownCaseTest,
                         ::testing::Values(0, kLastCase + 1, -3));

// ---------------------------------------------------------------------------------------------
// Choosing.

TEST_F(ArrestTest, ATapOnBothTheMoreButtonAndAnArrestButtonDoesBoth) {
    // Case 1 has its culprit on the left, so button 0 is the one that arrests. Moving it onto the
    // More button lets a single press hit both.
    ArrestView* view = open(1);
    view->arrestButtons[0]->setPosition(view->moreButton->position());
    press(view->moreButton->position());
    EXPECT_EQ(host().count("openURL"), 1);
    // One sound for each button that was hit. A handler that stopped at the first hit would give 1
    // here and leave the arrest undone.
    EXPECT_EQ(audio().effectCount("Button.mp3"), 2);
    EXPECT_EQ(view->arrestButtons[0]->position(), kParked);
    EXPECT_TRUE(view->isScheduled("replaceScreen"));
}

TEST_F(ArrestTest, ATapOutsideEveryButtonDoesNothing) {
    ArrestView* view = open(2);
    // The first point is above the line-up, the second is the middle of the clue panel, close to
    // the middle clue at (515, 163): clues are pictures, not buttons.
    press({512, 700});
    press(centreOf(view->arrestPanel->boundingBox()));
    advance(5);
    EXPECT_EQ(audio().effectCount(), 0);
    EXPECT_EQ(host().calls().size(), 0u);
    EXPECT_EQ(topKind(), "ArrestView");
    EXPECT_EQ(view->suspectLeft->position(), engine::Vec2(379, 415));
}

TEST_F(ArrestTest, ARightChoiceParksThePanelAtOnceAndIgnoresASecondTap) {
    ArrestView* view = open(5);
    // Kept before the press, because the arrest moves the button away and the second tap has to
    // land where it used to be.
    const auto spot = centreOf(view->arrestButtons[0]->boundingBox());
    press(spot);
    for (auto* node :
         {view->clues[0], view->clues[1], view->clues[2], view->arrestButtons[0],
          view->arrestButtons[1], view->markers[0], view->markers[1], view->heightLine})
        EXPECT_EQ(node->position(), kParked) << node->name();
    // The panel's own picture stays, as do the background and the More button; only what stands on
    // or around them is parked.
    EXPECT_EQ(view->arrestPanel->position(), engine::Vec2(512, 143));
    EXPECT_EQ(view->background->position(), engine::Vec2(512, 384));
    EXPECT_EQ(view->moreButton->position(), engine::Vec2(79, 80));
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);

    // One second in, the arrest animation is still running. A tap on the empty spot must neither
    // click nor schedule the wrong choice's way out, which would cut the arrest short.
    advance(1);
    press(spot);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_FALSE(view->isScheduled("levelCompelete"));
    // The More button still answers during the arrest.
    press(centreOf(view->moreButton->boundingBox()));
    EXPECT_EQ(host().count("openURL"), 1);
}

// The arrest has two forms, depending on the side the culprit stands on. The times are seconds
// after the press, and in the rows below the jail lands 1 s after the culprit is in place.
struct ArrestForm {
    int caseNo;
    bool culpritLeft;
    float innocentExitX;
    float culpritInPlace;  // when the culprit stands in the middle
    float jailLands;
};

std::ostream& operator<<(std::ostream& os, const ArrestForm& x) {
    return os << "case " << x.caseNo;
}

class ArrestAnimationTest : public ArrestTest, public ::testing::WithParamInterface<ArrestForm> {};

// Follows both suspects and the jail through the arrest, sampling positions halfway through a
// move, where a wrong duration or start point shows most clearly, and just before and after the
// moments of arrival.
TEST_P(ArrestAnimationTest, TheCulpritWalksToTheMiddleAndTheJailLandsOnTime) {
    const ArrestForm f = GetParam();
    ArrestView* view = open(f.caseNo);
    engine::Sprite* culprit = f.culpritLeft ? view->suspectLeft : view->suspectRight;
    engine::Sprite* innocent = f.culpritLeft ? view->suspectRight : view->suspectLeft;
    const float yC = culprit->position().y;
    const float yI = innocent->position().y;
    pressButton(view, f.culpritLeft ? 0 : 1);

    // Frames are counted from the press, so the checks sit at whole frames of 1/60 s.
    long framesDone = 0;
    // Runs on to an absolute time, so rounding does not add up from one check to the next. lround
    // keeps 0.75 s at 45 frames even if the division comes out a little under 45. Times must rise:
    // an earlier one runs no frames.
    const auto until = [&](float when) {
        const long target = std::lround(when / kFrame);
        for (; framesDone < target; ++framesDone)
            frame();
    };
    if (f.culpritLeft) {
        until(0.75f);  // first leg: (379) -> 1200 over 1.5 s
        // Halfway along the first leg: 379 + 821 * 0.5 = 789.5. A frame moves the culprit about 9
        // units, so a tolerance of 2 notices a single frame of delay.
        EXPECT_NEAR(culprit->position().x, 379 + (1200 - 379) * 0.5f, 2);
        EXPECT_EQ(innocent->position(), engine::Vec2(f.innocentExitX, yI));
        until(2.25f);  // third leg, halfway from -120 to 512
        // The last leg runs from 1.5 s to 3.0 s, so 2.25 s is its middle, at x = 196.
        EXPECT_NEAR(culprit->position().x, (-120 + 512) * 0.5f, 2);
    } else {
        until(0.35f);
        // The middle of a walk from 705 to 1200 is 952.5; reaching it at 0.35 s means the leg
        // takes 0.7 s.
        EXPECT_NEAR(culprit->position().x, (705 + 1200) * 0.5f, 2);
        until(1.0f);  // waiting off the left edge
        EXPECT_EQ(culprit->position(), engine::Vec2(-150, yC));
        until(1.6f);
        EXPECT_EQ(innocent->position(), engine::Vec2(f.innocentExitX, yI));
        until(2.5f);  // halfway through the 2 s walk in
        // The walk in starts at 1.5 s and ends at 3.5 s, so at 2.5 s the culprit is at x = 181.
        EXPECT_NEAR(culprit->position().x, (-150 + 512) * 0.5f, 2);
    }
    // The walk is purely sideways, so the height has to be exactly the starting one.
    EXPECT_EQ(culprit->position().y, yC);
    until(f.culpritInPlace - 0.1f);
    EXPECT_LT(culprit->position().x, 512);
    // The jail must not move before the culprit has arrived, or it would come down on an empty
    // place.
    EXPECT_EQ(view->jail->position(), engine::Vec2(512, 1536));
    // 0.02 s is rounded to one frame past the arrival, which leaves room for the frame in which
    // the move finishes.
    until(f.culpritInPlace + 0.02f);
    EXPECT_EQ(culprit->position(), engine::Vec2(512, yC));
    until(f.culpritInPlace + 0.5f);
    // The drop covers 1121 units in 1 s, nearly 19 a frame. Halfway is 975.5, and a tolerance of 4
    // still catches one frame too many or too few.
    EXPECT_NEAR(view->jail->position().y, (1536 + 415) * 0.5f, 4);
    until(f.jailLands - 0.05f);
    EXPECT_GT(view->jail->position().y, 415);
    until(f.jailLands + 0.02f);
    EXPECT_EQ(view->jail->position(), engine::Vec2(512, 415));
    EXPECT_EQ(innocent->position(), engine::Vec2(f.innocentExitX, yI));
}

// Cases 1 and 10 have the culprit on the left, 3 and 7 on the right. Case 3 is here as well as 7
// because its innocent suspect walks out to 1300 instead of 1200.
INSTANTIATE_TEST_SUITE_P(BothForms, ArrestAnimationTest,
                         ::testing::Values(ArrestForm{1, true, 1200, 3.0f, 4.0f},
                                           ArrestForm{10, true, 1200, 3.0f, 4.0f},
                                           ArrestForm{3, false, 1300, 3.5f, 4.5f},
                                           ArrestForm{7, false, 1200, 3.5f, 4.5f}),
                         [](const auto& info) {
                             return "Case" + std::to_string(info.param.caseNo);
                         });

// Presses the wrong button at 0 s and again at 0.5 s. The way out must come at 1.0 s as set by the
// first press; a restarted timer would put it at 1.5 s.
TEST_F(ArrestTest, AWrongChoiceLeavesOneSecondLaterOnceOnlyAndStoresNothing) {
    seed();
    const auto before = snapshot(store());
    ArrestView* view = open(1);
    pressButton(view, 1);
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    advance(0.5f);
    pressButton(view, 1);  // neither repeats nor postpones the way out
    EXPECT_EQ(audio().effectCount("Button.mp3"), 2);
    // Now 0.95 s after the first press, just before the way out is due; the next step of 0.1 s
    // crosses it.
    advance(0.45f);
    EXPECT_EQ(topKind(), "ArrestView");
    EXPECT_FALSE(eng().screens().inTransition());
    advance(0.1f);
    EXPECT_TRUE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), "LevelScreen");
    // About 1.5 s after the first press: the fade is half done, and a way out counted from the
    // second press would fall due here.
    advance(0.45f);
    EXPECT_TRUE(eng().screens().inTransition()) << "a 1 s fade";
    settle();
    EXPECT_EQ(topKind(), "LevelScreen");
    // A single screen is left, so the second press has not stacked another one on top.
    EXPECT_EQ(eng().screens().stack().size(), 1u);
    EXPECT_EQ(snapshot(store()), before);
    EXPECT_EQ(state().actionNo, 1);
}

// Leaving the line-up after arresting the culprit: the case is closed 4.0 s after the arrest and
// only then, so a player who is back at the level selection before that has left it open, and the
// ending never shows there.
struct Leaving {
    const char* name;
    bool wrongChoiceFirst;  // a wrong choice 0.5 s before the arrest: its way out comes at 0.5 s
    float backAfter;        // seconds after the arrest the back key is released (< 0: never)
    // Whether the close is expected to have happened by the time everything has settled.
    bool closed;
};

std::ostream& operator<<(std::ostream& os, const Leaving& x) {
    return os << x.name;
}

class ArrestLeavingTest : public ArrestTest, public ::testing::WithParamInterface<Leaving> {};

// Arrests the culprit of case 1 and leaves at different moments, then looks at the state, the
// store and the screen stack.
TEST_P(ArrestLeavingTest, TheCaseIsClosedOnlyWhenTheLineUpLastsFourSeconds) {
    const Leaving e = GetParam();
    seed();
    const auto before = snapshot(store());
    ArrestView* view = open(1);
    // The wrong choice's way out is due 1.0 s after its press, so after this half second only 0.5
    // s of the line-up is left and the close at 4.0 s is not reached.
    if (e.wrongChoiceFirst) {
        pressButton(view, 1);
        advance(0.5f);
    }
    pressButton(view, 0);
    EXPECT_EQ(snapshot(store()), before) << "nothing is recorded at the arrest";
    if (e.backAfter >= 0) {
        if (e.backAfter > 0) advance(e.backAfter);
        back();
    }
    settle();
    // Runs well past 4.0 s after the arrest, so a close that outlived its screen would show up in
    // the checks below.
    advance(5);
    EXPECT_EQ(topKind(), "LevelScreen");
    EXPECT_EQ(eng().screens().stack().size(), 1u);
    // Closing case 1 opens case 2: "actionNo" moves to 2 and the first step of level 2 is
    // unlocked.
    if (e.closed) {
        EXPECT_EQ(state().End_Msg, 1);
        EXPECT_EQ(state().actionNo, 2);
        EXPECT_EQ(store().getInt("actionNo"), 2);
        EXPECT_EQ(store().getInt("Level2"), 1);
        EXPECT_EQ(store().getInt("subLevel2"), 1);
    } else {
        EXPECT_EQ(state().End_Msg, 0) << "the ending shows only over the line-up";
        EXPECT_EQ(state().actionNo, 1);
        EXPECT_EQ(snapshot(store()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(AfterTheArrest, ArrestLeavingTest,
                         ::testing::Values(Leaving{"BackAtHalfASecond", false, 0.5f, false},
                                           Leaving{"BackAtOneSecond", false, 1.0f, false},
                                           Leaving{"BackAtThreeSeconds", false, 3.0f, false},
                                           Leaving{"BackAfterFourSeconds", false, 4.2f, true},
                                           Leaving{"AWrongChoiceThenTheCulpritHalfASecondLater",
                                                   true, -1, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ArrestTest, BackJustBeforeTheCloseStillClosesTheCaseUnderTheFade) {
    seed();
    ArrestView* view = open(1);
    pressButton(view, 0);
    // Close enough to 4.0 s that the fade begun by the back key is still running when the close
    // falls due.
    advance(3.8f);
    back();
    frame();
    ASSERT_TRUE(eng().screens().inTransition());
    EXPECT_EQ(state().End_Msg, 0);
    advance(0.25f);  // 4.0 s after the arrest: the leaving screen closes the case
    EXPECT_TRUE(eng().screens().inTransition());
    EXPECT_EQ(state().End_Msg, 1);
    EXPECT_EQ(store().getInt("actionNo"), 2);
    EXPECT_EQ(store().getInt("Level2"), 1);
    EXPECT_EQ(store().getInt("subLevel2"), 1);
    settle();
    EXPECT_EQ(topKind(), "LevelScreen");
    EXPECT_EQ(eng().screens().stack().size(), 1u);
}

TEST_F(ArrestTest, AWrongChoiceThenBackChangesScreenOnce) {
    seed();
    ArrestView* view = open(1);
    pressButton(view, 1);  // the way out is due 1.0 s later
    advance(0.8f);
    back();
    frame();
    ASSERT_TRUE(eng().screens().inTransition());
    // The screen itself is remembered, not just its kind: a second change would also end in a
    // LevelScreen, and only the pointer tells the two apart.
    engine::Screen* selection = top();
    advance(0.3f);  // the leaving screen's way out comes due and is dropped
    // Nothing may be queued either, since a queued change would run after the fade and replace the
    // selection with a fresh copy.
    EXPECT_FALSE(eng().screens().hasPending());
    EXPECT_EQ(top(), selection);
    settle();
    EXPECT_EQ(top(), selection);
    EXPECT_EQ(topKind(), "LevelScreen");
    advance(1);
    EXPECT_EQ(top(), selection);
    EXPECT_FALSE(eng().screens().inTransition());
}

TEST_F(ArrestTest, WithSoundOffEveryChoiceWorksSilently) {
    // Turned off before the line-up opens. The culprit of case 7 is on the right, so button 0 is
    // the wrong choice and button 1 the arrest.
    state().MUSIC = 0;
    ArrestView* view = open(7);
    pressButton(view, 0);
    // No frame has run since the press, so the choice must be scheduled while the touch itself is
    // handled.
    EXPECT_TRUE(view->isScheduled("levelCompelete"));
    pressButton(view, 1);
    EXPECT_TRUE(view->isScheduled("replaceScreen"));
    EXPECT_EQ(view->arrestButtons[1]->position(), kParked);
    press(centreOf(view->moreButton->boundingBox()));
    EXPECT_EQ(host().count("openURL"), 1);
    EXPECT_EQ(audio().effectCount(), 0);
}

TEST_F(ArrestTest, KeysOtherThanBackDoNothing) {
    open(4);
    // Releases are sent because the back key, too, acts on release.
    eng().input().keyRelease(engine::KeyCode::Menu);
    eng().input().keyRelease(engine::KeyCode::Space);
    frame();
    EXPECT_FALSE(eng().screens().inTransition());
    EXPECT_EQ(topKind(), "ArrestView");
}

// ---------------------------------------------------------------------------------------------
// Closing the case.

struct Closing {
    const char* name;
    int caseNo;
    std::map<std::string, int> stored;    // over the seeded store, before the close
    // Empty when the close must leave the store exactly as it was.
    std::map<std::string, int> expected;  // keys that differ from `stored` afterwards
    int actionNoAfter;
};

std::ostream& operator<<(std::ostream& os, const Closing& x) {
    return os << x.name;
}

class ArrestClosingTest : public ArrestTest, public ::testing::WithParamInterface<Closing> {};

// Lays the stored progress over a seeded store, closes the case by a real arrest and compares the
// entire store with what it should hold. A key the row does not list must keep its value.
TEST_P(ArrestClosingTest, WritesTheNextCaseOpenWithoutLosingProgress) {
    const Closing c = GetParam();
    seed();
    for (const auto& [key, value] : c.stored)
        store().setInt(key, value);
    store().flush();
    // seed() loaded the globals before the row's values were written, so this one is brought up to
    // date by hand. The level globals keep their seeded values, which the last two checks rely on.
    state().actionNo = store().getInt("actionNo");
    auto expected = snapshot(store());
    for (const auto& [key, value] : c.expected)
        expected[key] = value;

    // The case that the close opens, held at the last one so that the level lookups stay within
    // the known cases: 9 gives 10, and the last case gives itself.
    const int next = c.caseNo < kLastCase ? c.caseNo + 1 : kLastCase;
    const int levelBefore = state().Level(next);
    const int subLevelBefore = state().subLevel(next);

    ArrestView* view = open(c.caseNo);
    // The culprit's side doubles as the index of the button, 0 or 1. The pointer is used
    // unchecked, so the rows must name cases that have a line-up.
    const int culprit = static_cast<int>(arrest::lineUp(c.caseNo)->culprit);
    // Taken after the line-up has opened, so it isolates what the arrest does up to the close.
    // Anything written by opening would show in the later comparison with `expected`, which was
    // taken before.
    const auto before = snapshot(store());
    const int actionNoBefore = state().actionNo;
    pressButton(view, culprit);
    advance(3.9f);
    // The case is closed 4.0 s after the arrest, with the ending.
    EXPECT_EQ(state().End_Msg, 0);
    EXPECT_EQ(snapshot(store()), before) << "before the closing step";
    EXPECT_EQ(state().actionNo, actionNoBefore);
    // From 3.9 s to 4.1 s, across the close at 4.0 s.
    advance(0.2f);
    EXPECT_EQ(state().Start_Msg, 0);
    EXPECT_EQ(state().End_Msg, 1);
    EXPECT_EQ(snapshot(store()), expected);
    EXPECT_EQ(state().actionNo, c.actionNoAfter);
    // The level globals are left alone: the screens that show them read the store again.
    EXPECT_EQ(state().Level(next), levelBefore);
    EXPECT_EQ(state().subLevel(next), subLevelBefore);
}

// First closes move progress on; repeated ones must not take it back. With "actionNo" at 4,
// closing case 1 again must not lower it to 2, nor reset "subLevel2" from 4 to 1. Simply keeping
// the larger number would not do either: the last row expects kLastCase + 2 to come down to
// kLastCase + 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, ArrestClosingTest,
    ::testing::Values(
        Closing{"FirstCloseOfCase1", 1, {}, {{"actionNo", 2}, {"Level2", 1}, {"subLevel2", 1}}, 2},
        Closing{"Case1AgainAfterProgressInCase2",
                1,
                {{"actionNo", 2}, {"Level2", 1}, {"subLevel2", 3}},
                {},
                2},
        Closing{"Case1AgainWithCase4InProgress",
                1,
                {{"actionNo", 4}, {"Level2", 1}, {"subLevel2", 4}, {"Level3", 1}, {"Level4", 1}},
                {},
                4},
        Closing{"FirstCloseOfCase9",
                9,
                {{"actionNo", 9}, {"Level9", 1}, {"subLevel9", 4}},
                {{"actionNo", 10}, {"Level10", 1}, {"subLevel10", 1}},
                10},
        // Closing the last case opens no case: "actionNo" goes one past the last case.
        Closing{"LastCase",
                kLastCase,
                {{"actionNo", kLastCase},
                 {GameState::levelKey(kLastCase), 1},
                 {GameState::subLevelKey(kLastCase), 3}},
                {{"actionNo", kLastCase + 1}},
                kLastCase + 1},
        Closing{"LastCaseAgain",
                kLastCase,
                {{"actionNo", kLastCase + 1},
                 {GameState::levelKey(kLastCase), 1},
                 {GameState::subLevelKey(kLastCase), 4}},
                {},
                kLastCase + 1},
        // A store that holds a case beyond the last still ends with every case closed.
        Closing{"LastCaseOverAStoreBeyondTheLastCase",
                kLastCase,
                {{"actionNo", kLastCase + 2},
                 {GameState::levelKey(kLastCase), 1},
                 {GameState::subLevelKey(kLastCase), 3}},
                {{"actionNo", kLastCase + 1}},
                kLastCase + 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Runs the close against a store in a real file and reads it back through a second one. The
// process id in the name keeps test processes running side by side out of each other's file.
TEST_F(ArrestTest, TheClosedCaseIsOnDiskWhenTheEndingShows) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("casefile-arrest-" + std::to_string(::getpid()) + ".db");
    // A file left by an interrupted run would bring its old progress into this one; removing a
    // file that is not there is no error.
    std::filesystem::remove(file);
    // Must come before seed(), which writes into whatever store the engine holds at that moment.
    eng().setSettings(engine::Settings::open(file));
    seed();
    ArrestView* view = open(1);
    pressButton(view, 0);
    advance(4.1f);
    {
        // Opened on its own while the first store is still in use, so it sees what has reached the
        // file and not what the first holds in memory. The block closes it before the files are
        // deleted.
        auto other = engine::Settings::open(file);
        EXPECT_EQ(other->getInt("actionNo"), 2);
        EXPECT_EQ(other->getInt("Level2"), 1);
        EXPECT_EQ(other->getInt("subLevel2"), 1);
    }
    // The ending overlay lies on top of everything.
    ASSERT_FALSE(view->children().empty());
    // back() on an empty vector is undefined, hence the assertion before it. A z-order of 100 puts
    // the overlay over the line-up, whose nodes are at 0.
    engine::Node* overlay = view->children().back();
    EXPECT_EQ(overlay->kind(), "Messagescreen");
    EXPECT_EQ(overlay->localZOrder(), 100);
    EXPECT_TRUE(overlay->isRunning());
    // Gives the engine a store without a file, so that it lets go of this one before the deletion.
    eng().setSettings(std::make_unique<engine::Settings>());
    // SQLite may keep a write-ahead log and a shared-memory file next to the database, under these
    // suffixes.
    for (const auto& suffix : {"", "-wal", "-shm"})
        std::filesystem::remove(file.string() + suffix);
}

// Calls the closing step directly. A line-up opened for an unknown case has no arrest buttons to
// press, so the view is built for case 1 and the number is changed to 0 afterwards.
TEST_F(ArrestTest, ClosingAnUnknownCaseWritesNoProgressButShowsTheEnding) {
    seed();
    const auto before = snapshot(store());
    ArrestView* view = open(1);
    state().isCaseNo = 0;
    view->replaceScreen(0);
    EXPECT_EQ(snapshot(store()), before);
    EXPECT_EQ(state().End_Msg, 1);
    EXPECT_EQ(state().Start_Msg, 0);
    EXPECT_EQ(view->children().back()->kind(), "Messagescreen");
}

TEST_F(ArrestTest, BackWhileTheEndingShowsReturnsToTheLevelSelectionWithTheCaseClosed) {
    seed();
    ArrestView* view = open(1);
    pressButton(view, 0);
    advance(4.5f);
    // Makes sure that the ending is really up; otherwise the back key would be tested on the bare
    // line-up.
    ASSERT_EQ(view->children().back()->kind(), "Messagescreen");
    // Drops the calls made so far, so the count at the end covers only what the back key causes.
    audio().clearCalls();
    back();
    frame();
    settle();
    EXPECT_EQ(topKind(), "LevelScreen");
    EXPECT_EQ(store().getInt("actionNo"), 2);
    // The ending was still typing: its sound does not go on over the level selection.
    EXPECT_EQ(audio().count("stopAllEffects"), 1);
}

}  // namespace
