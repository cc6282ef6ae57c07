// The loading screen: its police scene, the blinking lights, the siren, and the hand-over after
// ten seconds of running time.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/assets.h"
#include "engine/engine.h"
#include "engine/sprite.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"
#include "game/screens/New_Loading.h"
#include "game/tables/ScreenAssets.h"
#include "nav_support.h"

namespace {

using nav::NavTest;

// Every test opens the screen through open(), moves the engine's clock by hand and then reads
// sprites, recorded sounds and pending screen changes. advanceTo takes a time on the engine's
// clock, while advance takes a length from now. Tests that walk a table of whole games call
// TearDown and SetUp themselves, which gives each row a new state and a clock that starts over.
class LoadingTest : public NavTest {
  protected:
    // The screen reads the game state when it is built and run, so a test sets MUSIC, IS_playarea,
    // the case and the level before calling this.
    New_Loading* open() {
        run(New_Loading::createScene(game()));
        return topLayer<New_Loading>();
    }
};

TEST_F(LoadingTest, BuildsTheSceneInItsDrawingOrder) {
    New_Loading* loading = open();
    ASSERT_NE(loading, nullptr);
    // The A and B lights alternate, while the C and D lights follow as pairs. Since each child has
    // z-order 0, this order of adding is what settles which sprite lies on top.
    const std::vector<std::string> order = {
        "background", "character1",  "character2", "lightsA[0]", "lightsB[0]", "lightsA[1]",
        "lightsB[1]", "lightsA[2]",  "lightsB[2]", "lightsC[0]", "lightsC[1]", "lightsD[0]",
        "lightsD[1]", "loadingText", "dots[0]",    "dots[1]",    "dots[2]"};
    EXPECT_EQ(nav::childNames(*loading), order);
    for (auto* child : loading->children()) {
        EXPECT_EQ(child->localZOrder(), 0) << child->name();
        EXPECT_FLOAT_EQ(child->scaleX(), loading->scaleFactorX) << child->name();
        EXPECT_FLOAT_EQ(child->scaleY(), loading->scaleFactorY) << child->name();
    }
}

// The browser sends the loading screen's files with the game and everything else later: the
// screen must show and play nothing else while it runs.
TEST_F(LoadingTest, ShowsAndPlaysOnlyItsOwnFiles) {
    state().MUSIC = 1;
    // Cleared before the screen is built, so that the list checked below holds only what the
    // loading screen itself asks for.
    eng().assets().clearRequested();
    open();
    // Stops a tenth of a second short of the hand-over; beyond ten seconds the next screen's files
    // would be requested too and fail the check.
    advanceTo(9.9);
    const auto& own = asset_names::loading::kFiles;
    const auto isOwn = [&](const std::string& name) {
        return std::find(own.begin(), own.end(), name) != own.end();
    };
    for (const auto& [kind, names] : eng().assets().requested())
        for (const auto& name : names)
            EXPECT_TRUE(isOwn(name)) << name;
    for (const auto& name : audio().filesPlayed())
        EXPECT_TRUE(isOwn(name)) << name;
    // Without this the loop above would also pass when no sound had been played at all.
    EXPECT_FALSE(audio().filesPlayed().empty()) << "the siren plays";
}

// The position and visibility of a sprite as built, before its first action. Both characters start
// beyond the sides: x is -167 and 1200 on a design 1024 wide.
struct Placed {
    const char* name;
    const char* picture;
    float x, y;
    bool visible;
};

TEST_F(LoadingTest, PlacesEverySpriteWithItsPictureAndStartingVisibility) {
    const Placed table[] = {
        {"background", "Load_BG.jpg", 512, 384, true},
        {"character1", "Load_Char_1.png", -167, 287, true},
        {"character2", "Load_Char_2.png", 1200, 267, true},
        {"lightsA[0]", "Load_Light2.png", 467, 405, false},
        {"lightsA[1]", "Load_Light2.png", 483, 405, false},
        {"lightsA[2]", "Load_Light2.png", 497, 405, false},
        {"lightsB[0]", "Load_Light3.png", 534, 405, false},
        {"lightsB[1]", "Load_Light3.png", 548, 405, false},
        {"lightsB[2]", "Load_Light3.png", 561, 405, false},
        {"lightsC[0]", "Load_Light1.png", 523, 405, false},
        {"lightsC[1]", "Load_Light1.png", 514, 405, false},
        {"lightsD[0]", "Load_Light4.png", 453, 332, true},
        {"lightsD[1]", "Load_Light4.png", 578, 334, true},
        {"loadingText", "Load_txt.png", 471, 209, true},
        {"dots[0]", "Load_Dot.png", 611, 200, false},
        {"dots[1]", "Load_Dot.png", 637, 200, false},
        {"dots[2]", "Load_Dot.png", 662, 200, false},
    };
    // Built but not yet run: nothing has moved or blinked.
    auto screen = New_Loading::createScene(game());
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        // The scene wraps the layer, so the named sprites are children of the screen's first
        // child. find() is not used here because the screen has not been run.
        auto* node = screen->children().front()->childByName(row.name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->pictureName(), row.picture);
        EXPECT_FLOAT_EQ(node->position().x, row.x);
        EXPECT_FLOAT_EQ(node->position().y, row.y);
        EXPECT_EQ(node->isVisible(), row.visible);
    }
}

TEST_F(LoadingTest, FiguresSlideInWithinOneSecondDrawingBackFirst) {
    New_Loading* loading = open();
    advance(0.2f);
    // Back-in easing: early on each figure has moved away from its target.
    EXPECT_LT(loading->character1->position().x, -167);
    EXPECT_GT(loading->character2->position().x, 1200);
    // A little past the one-second slide, so that the figures must have landed exactly: character1
    // goes from -167 to 167 and character2 from 1200 to 842.
    advanceTo(1.05);
    EXPECT_FLOAT_EQ(loading->character1->position().x, 167);
    EXPECT_FLOAT_EQ(loading->character1->position().y, 287);
    EXPECT_FLOAT_EQ(loading->character2->position().x, 842);
    EXPECT_FLOAT_EQ(loading->character2->position().y, 267);
}

// One cycle lasts dark + lit seconds and begins with the dark part. The table gives the repeating
// rhythm only; the starting visibility is covered by the placement test.
struct Blink {
    const char* name;
    double dark, lit;
};

// Each light repeats: wait `dark` (lit throughout for those that start lit), show, wait `lit`,
// hide.
TEST_F(LoadingTest, LightsAndDotsBlinkWithTheirOwnRhythm) {
    const Blink table[] = {
        {"lightsA[0]", 0.5, 0.7}, {"lightsA[2]", 0.5, 0.7}, {"lightsB[0]", 1.4, 0.4},
        {"lightsB[2]", 1.4, 0.4}, {"lightsC[0]", 0.8, 1.0}, {"lightsC[1]", 0.8, 1.0},
        {"lightsD[0]", 0.5, 0.7}, {"lightsD[1]", 0.5, 0.7}, {"dots[0]", 0.5, 1.0},
        {"dots[1]", 0.8, 0.7},    {"dots[2]", 1.0, 0.5},
    };
    open();
    // Sample a frame before and after each edge of the first two cycles.
    const double slack = 2.0 / 60.0;
    // One moment to look at one light. The row pointer refers into the table above, which has to
    // outlive the samples.
    struct Sample {
        double at;
        const Blink* row;
        bool lit;
    };
    std::vector<Sample> samples;
    for (const auto& row : table) {
        const double period = row.dark + row.lit;
        for (int cycle = 0; cycle < 2; ++cycle) {
            // For lightsB[0], dark 1.4 and lit 0.4 make a period of 1.8: it appears at 1.4 s and
            // 3.2 s and is hidden at 1.8 s and 3.6 s. Samples lie two frames to either side, well
            // inside the shortest phase of 0.4 s.
            const double shown = cycle * period + row.dark, hidden = (cycle + 1) * period;
            samples.push_back({shown + slack, &row, true});
            samples.push_back({hidden - slack, &row, true});
            samples.push_back({hidden + slack, &row, false});
            // The dark sample before the first showing is left out because lightsD start lit and
            // remain so until then. From the second cycle on, each row really is dark at this
            // point.
            if (cycle == 1) samples.push_back({shown - slack, &row, false});
        }
    }
    // The rows' edges interleave and the clock only runs forward, so the samples must be visited
    // by time and not row by row.
    std::sort(samples.begin(), samples.end(),
              [](const Sample& a, const Sample& b) { return a.at < b.at; });
    for (const auto& s : samples) {
        advanceTo(s.at);
        auto* node = find(s.row->name);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->isVisible(), s.lit) << s.row->name << " at " << s.at << " s";
    }
}

TEST_F(LoadingTest, HeadlightsStayLitThroughTheirFirstDelay) {
    open();
    // Just before the first edge at 0.5 s. lightsA[0] has the same rhythm as the headlights, so
    // the difference seen here comes only from how each one starts.
    advanceTo(0.45);
    EXPECT_TRUE(find("lightsD[0]")->isVisible());
    EXPECT_TRUE(find("lightsD[1]")->isVisible());
    EXPECT_FALSE(find("lightsA[0]")->isVisible());
}

struct Handover {
    int playarea;
    const char* next;
};

TEST_F(LoadingTest, HandsOverAfterTenSecondsByWhereTheGameIsGoing) {
    // The -3 row shows that any value other than 0 counts as going to the level, not just 1.
    const Handover table[] = {{0, "HelloWorld"}, {1, "PlayArea"}, {-3, "PlayArea"}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.playarea);
        // The framework has already called SetUp once for this test, so each round first takes
        // that fixture down; the last one built is left for the framework to take down.
        TearDown();
        SetUp();
        state().IS_playarea = row.playarea;
        open();
        // One frame short of ten seconds, so that a hand-over even a single frame early is caught.
        advanceTo(10.0 - 1.0 / 60.0);
        EXPECT_EQ(topKind(), "New_Loading");
        EXPECT_FALSE(eng().screens().hasPending());
        frame();  // the tenth second ends
        EXPECT_NEAR(fadeLength(), 0.5, nav::kFrameSlack);
        EXPECT_EQ(topKind(), row.next);
        // The hand-over reads the destination without resetting it, as the value is still needed
        // afterwards.
        EXPECT_EQ(state().IS_playarea, row.playarea);
    }
}

// A pack that arrives while the game runs: each name's availability is the test's to set, and
// every name wanted or asked about is noted.
struct ArrivingPack {
    // One answer serves for every name, so changing it in the middle of a test makes the whole
    // pack arrive or fail at once.
    engine::Availability now = engine::Availability::Coming;
    // wanted holds names the game asked to have fetched; asked holds names whose availability it
    // checked. Keeping them apart lets a test tell fetching early from waiting late.
    std::vector<std::string> wanted, asked;
    // Both callbacks hold this object's address, so the pack must stay where it is for as long as
    // the engine may call them.
    engine::AssetArrivals arrivals() {
        return {[this](const std::string& name) {
                    asked.push_back(name);
                    return now;
                },
                [this](const std::string& name) { wanted.push_back(name); }};
    }
};

struct Arrival {
    const char* name;
    int playarea;
    engine::Availability after;  // what the pack says at 14 s
    const char* next;            // the screen shown at the end ("New_Loading": still waiting)
};

TEST_F(LoadingTest, WaitsPlayingForTheNextScreensPicturesAndLeavesWhenTheyCome) {
    const Arrival table[] = {
        {"the level's pictures arrive", 1, engine::Availability::Ready, "PlayArea"},
        {"the menu's pictures arrive", 0, engine::Availability::Ready, "HelloWorld"},
        {"the level's pictures cannot be fetched", 1, engine::Availability::Unreachable, "MapView"},
        {"the menu's cannot either: nothing to go back to", 0, engine::Availability::Unreachable,
         "New_Loading"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        TearDown();
        SetUp();
        ArrivingPack pack;
        // Installed before the screen opens, because the wanted names are announced as it opens.
        eng().assets().setArrivals(pack.arrivals());
        state().IS_playarea = row.playarea;
        state().isCaseNo = 3;
        state().isLevelNo = 2;
        New_Loading* loading = open();
        // Wanted at once, so that they are fetched first; waited for only when time is up.
        const std::string first = row.playarea ? "Cs3_l2_BG.jpg" : "Main_BG.jpg";
        EXPECT_NE(std::find(pack.wanted.begin(), pack.wanted.end(), first), pack.wanted.end());
        advanceTo(9.9);
        // Nothing may be checked before time is up, even though the pictures were already wanted.
        EXPECT_TRUE(pack.asked.empty());

        // The ten seconds end with the pictures still coming: the scene plays on, untouched.
        advanceTo(10.5);
        EXPECT_EQ(topKind(), "New_Loading");
        EXPECT_FALSE(eng().screens().hasPending());
        std::vector<bool> seen;
        // Looks every 0.1 s for about 3.4 s. dots[0] has a cycle of 1.5 s, 0.5 dark and 1.0 lit,
        // so a scene that still plays must show both states.
        for (double t = 10.6; t < 14.0; t += 0.1) {
            advanceTo(t);
            seen.push_back(loading->dots[0]->isVisible());
        }
        EXPECT_NE(std::count(seen.begin(), seen.end(), true), 0) << "the dots still blink";
        EXPECT_NE(std::count(seen.begin(), seen.end(), false), 0) << "the dots still blink";
        EXPECT_EQ(topKind(), "New_Loading");

        pack.now = row.after;
        // Gives the waiting screen time to ask again and meet the new answer; settle then lets a
        // screen change finish, if one began.
        advance(0.15f);
        settle();
        EXPECT_EQ(topKind(), row.next);
        // The destination is kept even where the level falls back to the case map.
        EXPECT_EQ(state().IS_playarea, row.playarea);
    }
}

TEST_F(LoadingTest, TheLevelWantsItsOwnPictures) {
    ArrivingPack pack;
    pack.now = engine::Availability::Ready;
    eng().assets().setArrivals(pack.arrivals());
    state().IS_playarea = 1;
    state().isCaseNo = 4;
    const std::vector<std::pair<int, std::vector<std::string>>> levels = {
        {1,
         {"Cs4_l1_BG.jpg", "Cs4_l1_obj1.png", "Cs4_l1_obj10.png", "puzzle4_bg.png",
          "puzzle4_part1.png"}},
        {2, {"Cs4_l2_BG.jpg", "Cs4_l2_obj10.png"}},
        {3, {"Cs4_l3_BG.jpg", "Cs4_l3_obj1.png", "Arrestcharacter7.png", "Arrestcharacter8.png"}},
    };
    for (const auto& [level, names] : levels) {
        SCOPED_TRACE(level);
        // The levels share one engine and one pack, so names wanted by the level before would
        // otherwise satisfy or spoil the checks for this one.
        pack.wanted.clear();
        state().isLevelNo = level;
        open();
        for (const auto& name : names)
            EXPECT_NE(std::find(pack.wanted.begin(), pack.wanted.end(), name), pack.wanted.end())
                << name;
        // rfind with position 0 can match only at the start of the name, which makes it a test for
        // the prefix.
        const auto puzzlePictures =
            std::count_if(pack.wanted.begin(), pack.wanted.end(),
                          [](const std::string& n) { return n.rfind("puzzle", 0) == 0; });
        // Only the first of these levels may want puzzle pictures; the other two must not want a
        // single one.
        EXPECT_EQ(puzzlePictures > 0, level == 1);
    }
}

TEST_F(LoadingTest, TimeInTheBackgroundDoesNotCount) {
    GameApplication app;
    open();
    advanceTo(4.0);
    app.applicationDidEnterBackground(eng());
    // Thirty seconds would be enough for three hand-overs if time in the background counted.
    advance(30.0f);
    EXPECT_EQ(topKind(), "New_Loading");
    EXPECT_FALSE(eng().screens().hasPending());
    app.applicationWillEnterForeground(eng());
    // 4.0 s before the pause and 5.9 s after it make 9.9 s of running time, still too little. The
    // 0.15 s that follow take it to 10.05 s.
    advance(5.9f);
    EXPECT_EQ(topKind(), "New_Loading");
    EXPECT_FALSE(eng().screens().hasPending());
    advance(0.15f);
    // The step may end before or after the change takes effect, so either stage of it is accepted.
    EXPECT_TRUE(eng().screens().hasPending() || eng().screens().inTransition());
    settle();
    EXPECT_EQ(topKind(), "HelloWorld");
}

TEST_F(LoadingTest, SirenOnlyWithSoundOn) {
    state().MUSIC = 1;
    open();
    ASSERT_GE(audio().calls().size(), 2u);
    // The old music is stopped before the siren starts; in the other order the stop would silence
    // the siren.
    EXPECT_EQ(audio().calls()[0].op, "stopMusic");
    EXPECT_EQ(audio().calls()[1].op, "playMusic");
    EXPECT_EQ(audio().music(), "constant_wail_from_police_siren.mp3");
    EXPECT_TRUE(audio().calls()[1].loop);

    TearDown();
    SetUp();
    // With sound off the music already playing is left alone.
    state().MUSIC = 0;
    audio().playMusic("the_last_crusade.mp3", true);
    // Forgets the test's own playMusic call, so that the counts below speak of the screen alone.
    audio().clearCalls();
    open();
    EXPECT_EQ(audio().count("stopMusic"), 0);
    EXPECT_EQ(audio().count("playMusic"), 0);
    EXPECT_EQ(audio().music(), "the_last_crusade.mp3");
}

TEST_F(LoadingTest, TouchesAndKeysDoNothing) {
    open();
    audio().clearCalls();
    // The middle of the screen, a spot near the corner, and the place of the loading text.
    for (engine::Vec2 p : {engine::Vec2{512, 384}, engine::Vec2{5, 5}, engine::Vec2{471, 209}})
        tapAt(p);
    back();
    eng().input().keyRelease(engine::KeyCode::Enter);
    frame();
    EXPECT_EQ(topKind(), "New_Loading");
    EXPECT_TRUE(audio().calls().empty());
    expectNoReaction();
}

}  // namespace
