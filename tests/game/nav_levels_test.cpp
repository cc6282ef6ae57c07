// The level selection: locks by the case's level counter, stars of completed levels, choosing a
// level, and the ways back to the case map.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/sprite.h"
#include "game/app/GameState.h"
#include "game/host/HostBridge.h"
#include "game/screens/LevelScreen.h"
#include "nav_support.h"

namespace {

using nav::centreOf;
using nav::NavTest;

// Drives the level selection of a case on the headless engine and checks what it shows and where
// its buttons lead. A test first seeds the store and the shared game state, because the screen
// reads its level counters and progress while it is being built. It then opens the screen and
// reads the sprites directly, or lets time pass and taps on them. The outcome is read from the
// game state, the recorded sounds and host calls, and the kind of the top screen. Table tests run
// TearDown and SetUp for each row, so the seeding has to follow that reset.
class LevelsTest : public NavTest {
  protected:
    // Stores the level counter of a case and sets its progress value where the screen reads it:
    // case 1's from the store, the others' from the globals.
    void setProgress(int caseNo, int sub, int current) {
        // The counter goes to the store for every case, since building the screen overwrites the
        // global counters from there. Only the progress value differs between case 1 and the
        // others.
        store().setInt(GameState::subLevelKey(caseNo), sub);
        if (caseNo == 1)
            store().setInt(GameState::currentLevelKey(1), current);
        else
            state().CURRENT_LEVEL(caseNo) = current;
    }
    LevelScreen* open(int caseNo) {
        // The case number has to be set before the scene is created, because the build picks its
        // pictures and progress by it.
        state().isCaseNo = caseNo;
        run(LevelScreen::createScene(game()));
        return topLayer<LevelScreen>();
    }
    // The screen with its pictures slid into place and the recordings of the build cleared.
    LevelScreen* openSettled(int caseNo, int sub, int current = 1) {
        setProgress(caseNo, sub, current);
        LevelScreen* screen = open(caseNo);
        // The slide-in lasts 1 s, so after 1.1 s the pictures rest and their centres can be
        // tapped. The recordings are cleared only after that, so that later counts hold nothing
        // but the reaction to the test's own input.
        advance(1.1f);
        audio().clearCalls();
        host().clear();
        return screen;
    }
    std::vector<bool> openLevels(LevelScreen* screen) {
        std::vector<bool> open;
        // An open lock is told from a closed one by a single step of opacity, 254 against 255. The
        // result has one entry per level, in level order.
        for (auto* lock : screen->levelLocks)
            open.push_back(lock->opacity() == 254);
        return open;
    }
    engine::Vec2 levelCentre(LevelScreen* screen, int level) {
        // Levels count from 1 and the pictures from 0. The box is read at the time of the call, so
        // during the slide-in this gives the place of the picture at that moment.
        return centreOf(screen->levelPictures[level - 1]->boundingBox());
    }
};

TEST_F(LevelsTest, BuildsTheCasesPicturesWithLocksAndStarsAsChildren) {
    setProgress(7, 1, 1);
    LevelScreen* screen = open(7);
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> order = {"background",       "homeButton",
                                            "moreButton",       "levelPictures[0]",
                                            "levelPictures[1]", "levelPictures[2]"};
    // The locks and stars are missing from this list because they hang below the pictures, not
    // below the screen. That is also why they travel along when a picture slides in.
    EXPECT_EQ(nav::childNames(*screen), order);
    EXPECT_EQ(screen->background->pictureName(), "LC_BG.jpg");
    EXPECT_EQ(screen->background->position(), engine::Vec2(512, 384));
    EXPECT_EQ(screen->homeButton->pictureName(), "Panal_Home.png");
    EXPECT_EQ(screen->homeButton->position(), engine::Vec2(957, 702));
    EXPECT_EQ(screen->moreButton->pictureName(), "More_Btn.png");
    EXPECT_EQ(screen->moreButton->position(), engine::Vec2(85, 689));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto* picture = screen->levelPictures[i];
        EXPECT_EQ(picture->pictureName(), "LC_C7_L" + std::to_string(i + 1) + ".png");
        EXPECT_EQ(screen->levelLocks[i]->parent(), picture);
        EXPECT_EQ(screen->levelStars[i]->parent(), picture);
        EXPECT_EQ(screen->levelLocks[i]->position(), engine::Vec2(42, 208));
        EXPECT_EQ(screen->levelStars[i]->position(), engine::Vec2(263, 29));
        EXPECT_EQ(screen->levelLocks[i]->name(), "levelLocks[" + std::to_string(i) + "]");
        EXPECT_EQ(screen->levelStars[i]->name(), "levelStars[" + std::to_string(i) + "]");
    }
}

TEST_F(LevelsTest, MoreButtonWobblesForEver) {
    setProgress(1, 1, 1);
    LevelScreen* screen = open(1);
    // At rest both axes share one scale, the mean of the two screen factors times 1.3. The wobble
    // uses each axis's own factor instead, so the two states are computed differently.
    const float rest = (screen->scaleFactorX + screen->scaleFactorY) * 0.5f * 1.3f;
    // Each round: 1 s still at the resting scale, then six 0.1 s steps ending there again.
    for (int round = 0; round < 3; ++round) {
        // A round takes 1.0 + 6 x 0.1 = 1.6 s. For round 2 this looks at about 4.17 s, two frames
        // before the still second ends at 4.2 s, and then at 4.3 s, the end of the first wobble
        // step.
        advanceTo(round * 1.6 + 1.0 - 2.0 / 60.0);
        EXPECT_FLOAT_EQ(screen->moreButton->scaleX(), rest) << round;
        EXPECT_FLOAT_EQ(screen->moreButton->scaleY(), rest) << round;
        advanceTo(round * 1.6 + 1.1);
        EXPECT_FLOAT_EQ(screen->moreButton->scaleX(), screen->scaleFactorX * 1.3f) << round;
        EXPECT_FLOAT_EQ(screen->moreButton->scaleY(), screen->scaleFactorY * 1.5f) << round;
    }
}

TEST_F(LevelsTest, PicturesSlideInAndSettleInTheirPlaces) {
    setProgress(1, 3, 1);
    LevelScreen* screen = open(1);
    const engine::Vec2 starts[] = {{-100, 481}, {1200, 481}, {-100, 196}};
    const engine::Vec2 places[] = {{300, 481}, {746, 481}, {531, 196}};
    // A second scene is built but never run, so its pictures still stand at their starting points,
    // while those of the running screen may have moved already.
    auto built = LevelScreen::createScene(game());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(built->children()
                      .front()
                      ->childByName("levelPictures[" + std::to_string(i) + "]")
                      ->position(),
                  starts[i]);
    // Back-out easing overshoots the place before settling.
    bool overshot = false;
    // Picture 0 comes from the left, from x -100 to 300, so any x above 300 before the end is the
    // overshoot. The loop stops a frame short of 1 s, and the resting places are checked just
    // after it.
    while (eng().time() < 1.0 - 1.0 / 60.0) {
        frame();
        overshot = overshot || screen->levelPictures[0]->position().x > 300;
    }
    EXPECT_TRUE(overshot);
    advanceTo(1.0 + 1.0 / 60.0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(screen->levelPictures[i]->position().x, places[i].x) << i;
        EXPECT_FLOAT_EQ(screen->levelPictures[i]->position().y, places[i].y) << i;
    }
}

struct Locks {
    int sub;
    std::vector<bool> open;
};

// Counters 1 to 3 open that many levels. Anything outside that range, such as 0, 4, 57 or -1,
// opens all three, and the counter still reaches the game state unchanged, without being clamped.
TEST_F(LevelsTest, LevelCounterOpensTheLocks) {
    const Locks table[] = {
        {1, {true, false, false}}, {2, {true, true, false}}, {3, {true, true, true}},
        {0, {true, true, true}},   {4, {true, true, true}},  {57, {true, true, true}},
        {-1, {true, true, true}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.sub);
        TearDown();
        SetUp();
        setProgress(4, row.sub, 1);
        LevelScreen* screen = open(4);
        EXPECT_EQ(openLevels(screen), row.open);
        for (int i = 0; i < 3; ++i) {
            auto* lock = screen->levelLocks[i];
            EXPECT_EQ(lock->opacity(), row.open[i] ? 254 : 255) << i;
            EXPECT_EQ(lock->pictureName(), row.open[i] ? "open_lock.png" : "Lock.png") << i;
        }
        EXPECT_EQ(state().subLevel(4), row.sub);
    }
}

TEST_F(LevelsTest, LevelCountersComeFromTheStoreNotTheGlobals) {
    // The globals start with values that differ from the store, so the checks can tell which
    // source won: case 2 goes from 3 to 1, and case 9 from 2 to 3 although it is not the one
    // shown.
    state().subLevel(2) = 3;
    state().subLevel(9) = 2;
    store().setInt("subLevel2", 1);
    store().setInt("subLevel9", 3);
    LevelScreen* screen = open(2);
    EXPECT_EQ(openLevels(screen), (std::vector<bool>{true, false, false}));
    EXPECT_EQ(state().subLevel(2), 1);
    EXPECT_EQ(state().subLevel(9), 3);
    // Every case's counter is re-read, also those of cases not shown (absent keys read 0).
    EXPECT_EQ(state().subLevel(1), 0);
}

struct Stars {
    const char* what;
    int caseNo;
    int storedCurrent;  // "CURRENT_LEVEL"n in the store
    int globalCurrent;  // CURRENT_LEVEL n before the screen is built
    int stored[3];      // "CASE%d_%d" of levels 1..3 (-100: absent)
    const char* pictures[3];
};

// A level shows a star only if its number is below the progress value, and its picture follows the
// stored star count, with 5 shown as 3. In "level 1 completed" the progress is 2, so only level 1
// gets a star, star_2.png for its stored 2, although levels 2 and 3 have 3 stored. The most
// negative progress guards the comparison against overflow, as taking 1 from it would leave the
// range of int.
TEST_F(LevelsTest, StarsOnlyForLevelsBelowTheProgressValue) {
    const Stars table[] = {
        {"nothing completed yet", 1, 1, 1, {2, 2, 2}, {"", "", ""}},
        {"all completed", 1, 4, 1, {1, 2, 3}, {"star_1.png", "star_2.png", "star_3.png"}},
        {"stored 0 and 5", 1, 4, 1, {0, 5, -100}, {"", "star_3.png", ""}},
        {"level 1 completed", 1, 2, 4, {2, 3, 3}, {"star_2.png", "", ""}},
        {"case 1 reads its progress from the store", 1, 1, 4, {3, 3, 3}, {"", "", ""}},
        {"other cases use the global", 3, 1, 3, {1, 2, 2}, {"star_1.png", "star_2.png", ""}},
        {"progress beyond the last level",
         1,
         12,
         1,
         {1, 1, 1},
         {"star_1.png", "star_1.png", "star_1.png"}},
        {"negative progress", 1, -5, 1, {1, 1, 1}, {"", "", ""}},
        {"the most negative progress a store can hold",
         1,
         std::numeric_limits<int>::min(),
         1,
         {1, 1, 1},
         {"", "", ""}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.what);
        TearDown();
        SetUp();
        store().setInt(GameState::subLevelKey(row.caseNo), 3);
        // Both sources of the progress are filled in every row. Where they disagree, the stars
        // show which one the screen used: the store for case 1, the global for case 3.
        store().setInt(GameState::currentLevelKey(row.caseNo), row.storedCurrent);
        state().CURRENT_LEVEL(row.caseNo) = row.globalCurrent;
        for (int level = 1; level <= 3; ++level)
            if (row.stored[level - 1] != -100)
                store().setInt(GameState::starKey(row.caseNo, level), row.stored[level - 1]);
        LevelScreen* screen = open(row.caseNo);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(screen->levelStars[i]->pictureName(), row.pictures[i]) << "level " << i + 1;
    }
}

TEST_F(LevelsTest, ProgressOfCaseOneIsReloaded) {
    state().CURRENT_LEVEL(1) = 3;
    state().DEFAULT_LEVEL(1) = 3;
    store().setInt("CURRENT_LEVEL1", 2);
    store().setInt("DEFAULT_LEVEL1", 2);
    // Case 5 is the counterpart: its global 4 must survive although the store holds 1, since only
    // case 1 has its progress reloaded here.
    state().CURRENT_LEVEL(5) = 4;
    store().setInt("CURRENT_LEVEL5", 1);
    open(1);
    EXPECT_EQ(state().CURRENT_LEVEL(1), 2);
    EXPECT_EQ(state().DEFAULT_LEVEL(1), 2);
    EXPECT_EQ(state().CURRENT_LEVEL(5), 4);
}

TEST_F(LevelsTest, ClosedLevelsAreSilent) {
    // With the counter at 1 only level 1 is open, so the taps on levels 2 and 3 must leave the
    // level number, the sounds and the screen as they were.
    LevelScreen* screen = openSettled(1, 1);
    tapAt(levelCentre(screen, 2));
    tapAt(levelCentre(screen, 3));
    expectNoReaction();
    EXPECT_EQ(state().isLevelNo, 1);
    EXPECT_EQ(state().IS_playarea, 0);
    EXPECT_EQ(topKind(), "LevelScreen");
}

TEST_F(LevelsTest, AnOpenLevelStartsThroughTheLoadingScreen) {
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        TearDown();
        SetUp();
        LevelScreen* screen = openSettled(2, 3);
        press(levelCentre(screen, level));
        EXPECT_EQ(state().isLevelNo, level);
        EXPECT_EQ(state().IS_playarea, 1);
        EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
        // This has to be an ASSERT, because the next line reads the first recorded call and there
        // would be none to read if the host had not been called.
        ASSERT_EQ(host().count("openURL"), 1);
        EXPECT_EQ(host().calls()[0].args, std::vector<std::string>{HostBridge::kAdUnitId});
        EXPECT_NEAR(fadeLength(), 1.0, nav::kFrameSlack);
        EXPECT_EQ(topKind(), "New_Loading");
    }
}

TEST_F(LevelsTest, TheHostHearsOfTheAdUnitBeforeTheLoadingScreenIsBuilt) {
    LevelScreen* screen = openSettled(1, 2);
    // The loading screen starts its siren when it is built: at the host call it must not have.
    std::string musicAtCall = "not called";
    eng().host().add(host_methods::kOpenUrl.classPath, host_methods::kOpenUrl.name,
                     host_methods::kOpenUrl.signature,
                     [&](const std::vector<std::string>&) { musicAtCall = audio().music(); });
    tapAt(levelCentre(screen, 2));
    EXPECT_EQ(musicAtCall, "");
    EXPECT_EQ(audio().music(), "constant_wail_from_police_siren.mp3");
}

TEST_F(LevelsTest, WithSoundOffALevelStartsWithoutTapSound) {
    // With sound off no effect of any name may be counted, yet the level has to start just the
    // same.
    state().MUSIC = 0;
    LevelScreen* screen = openSettled(1, 1);
    tapAt(levelCentre(screen, 1));
    EXPECT_EQ(audio().effectCount(), 0);
    EXPECT_EQ(state().IS_playarea, 1);
    EXPECT_EQ(topKind(), "New_Loading");
}

TEST_F(LevelsTest, ALevelStillSlidingInCanBeChosen) {
    setProgress(1, 3, 1);
    LevelScreen* screen = open(1);
    advanceTo(0.3);
    const engine::Vec2 p = levelCentre(screen, 3);
    // Picture 3 travels from x -100 to 531, so a centre left of 531 proves that it has not arrived
    // yet and that the press really lands on a moving picture.
    ASSERT_LT(p.x, 531);
    press(p);
    EXPECT_EQ(state().isLevelNo, 3);
    EXPECT_GT(fadeLength(), 0);
    EXPECT_EQ(topKind(), "New_Loading");
}

TEST_F(LevelsTest, HomeButtonLeadsToTheCaseMap) {
    LevelScreen* screen = openSettled(1, 1);
    press(centreOf(screen->homeButton->boundingBox()));
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    // The play area flag must stay 0, which tells this way out from the start of a level, although
    // both use a fade of 1 s.
    EXPECT_EQ(state().IS_playarea, 0);
    EXPECT_NEAR(fadeLength(), 1.0, nav::kFrameSlack);
    EXPECT_EQ(topKind(), "MapView");
}

TEST_F(LevelsTest, MoreAsksTheHostAndStays) {
    LevelScreen* screen = openSettled(1, 1);
    tapAt(centreOf(screen->moreButton->boundingBox()));
    ASSERT_EQ(host().count("openURL"), 1);
    // More goes through the same host method as the start of a level, so only the argument tells
    // the two requests apart.
    EXPECT_EQ(host().calls()[0].args, std::vector<std::string>{"moreshow"});
    EXPECT_EQ(audio().effectCount("Button.mp3"), 1);
    EXPECT_FALSE(eng().screens().hasPending());
    EXPECT_EQ(topKind(), "LevelScreen");
}

TEST_F(LevelsTest, BackKeyLeadsToTheCaseMapOtherKeysDoNothing) {
    openSettled(1, 1);
    // The Menu key is tried first, while the screen is still up and the recordings are empty. The
    // back key then leaves without a tap sound and with a fade of 0.5 s, half that of the home
    // button.
    eng().input().keyRelease(engine::KeyCode::Menu);
    frame();
    expectNoReaction();
    back();
    EXPECT_NEAR(fadeLength(), 0.5, nav::kFrameSlack);
    EXPECT_EQ(topKind(), "MapView");
    EXPECT_EQ(audio().effectCount(), 0);
}

}  // namespace
