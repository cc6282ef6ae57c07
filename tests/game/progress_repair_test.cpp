#include "game/app/ProgressRepair.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/settings.h"
#include "game/app/GameApplication.h"
#include "game/app/GameState.h"
#include "support/GameTest.h"

namespace {

using Keys = std::map<std::string, int>;

// The store of a player who closed case 1 (three stars, two, one) and won level 1 of case 2:
// every key as the game writes it.
Keys playedStore() {
    Keys k;
    for (int n = 1; n <= 10; ++n) {
        k["CURRENT_LEVEL" + std::to_string(n)] = 1;
        k["DEFAULT_LEVEL" + std::to_string(n)] = 1;
        k["Level" + std::to_string(n)] = 0;
        k["subLevel" + std::to_string(n)] = 0;
    }
    k["Level1"] = 1, k["subLevel1"] = 4, k["CURRENT_LEVEL1"] = 4, k["DEFAULT_LEVEL1"] = 4;
    k["CASE1_1"] = 3, k["CASE1_2"] = 2, k["CASE1_3"] = 1;
    k["Level2"] = 1, k["subLevel2"] = 2, k["CURRENT_LEVEL2"] = 2, k["DEFAULT_LEVEL2"] = 2;
    k["CASE2_1"] = 2;
    k["actionNo"] = 2;
    return k;
}

void fill(engine::Settings& s, const Keys& keys, bool flag = true) {
    if (flag) s.setBool("isRunMoreThanOnce", true);
    for (const auto& [key, value] : keys)
        s.setInt(key, value);
    s.flush();
}

TEST(ProgressRepair, EachLostKeyIsBroughtBackFromTheOthersAndNothingIsLowered) {
    const struct {
        const char* name;
        std::vector<std::string> dropped;
        Keys atLeast;  // what the mend must bring back (at least)
    } cases[] = {
        {"a won case's level counter", {"subLevel1"}, {{"subLevel1", 4}}},
        {"the open case's level counter", {"subLevel2"}, {{"subLevel2", 2}}},
        {"a case's progress value", {"CURRENT_LEVEL2"}, {{"CURRENT_LEVEL2", 2}}},
        {"both progress values of a closed case",
         {"CURRENT_LEVEL1", "DEFAULT_LEVEL1"},
         {{"CURRENT_LEVEL1", 3}, {"DEFAULT_LEVEL1", 3}}},
        {"the star rating of a won level", {"CASE2_1"}, {{"CASE2_1", 1}}},
        {"the open flag of a played case", {"Level2"}, {{"Level2", 1}}},
        {"the first case's open flag", {"Level1"}, {{"Level1", 1}}},
        {"the case in progress", {"actionNo"}, {{"actionNo", 2}}},
        {"everything of the closed case but its stars",
         {"Level1", "subLevel1", "CURRENT_LEVEL1", "DEFAULT_LEVEL1"},
         {{"Level1", 1}, {"subLevel1", 4}, {"CURRENT_LEVEL1", 3}, {"DEFAULT_LEVEL1", 3}}},
        {"everything of case 1, the next case open",
         {"Level1", "subLevel1", "CURRENT_LEVEL1", "DEFAULT_LEVEL1", "CASE1_1", "CASE1_2",
          "CASE1_3"},
         {{"Level1", 1}, {"subLevel1", 4}, {"CASE1_1", 1}, {"CASE1_3", 1}, {"CURRENT_LEVEL1", 2}}},
        {"every key of case 2 but its star",
         {"Level2", "subLevel2", "CURRENT_LEVEL2", "DEFAULT_LEVEL2", "actionNo"},
         {{"Level2", 1},
          {"subLevel2", 2},
          {"CURRENT_LEVEL2", 2},
          {"DEFAULT_LEVEL2", 2},
          {"actionNo", 2}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Keys keys = playedStore();
        for (const auto& key : c.dropped)
            keys.erase(key);
        engine::Settings s;
        GameState::registerProgressMerging(s);
        fill(s, keys);
        const auto raised = ProgressRepair::mendProgressKeys(s);
        for (const auto& [key, value] : c.atLeast)
            EXPECT_GE(s.getInt(key), value) << key;
        for (const auto& [key, value] : keys)
            EXPECT_GE(s.getInt(key), value) << key << " was lowered";
        // Nothing is claimed that the full store does not hold.
        for (const auto& key : raised) {
            if (key == "isRunMoreThanOnce") continue;
            EXPECT_LE(s.getInt(key), playedStore()[key]) << key;
        }
        EXPECT_FALSE(s.hasUnsaved());
    }
}

TEST(ProgressRepair, AStoreThatAgreesIsLeftAloneAndAFreshOneToo) {
    engine::Settings played;
    GameState::registerProgressMerging(played);
    fill(played, playedStore());
    EXPECT_TRUE(ProgressRepair::mendProgressKeys(played).empty());

    engine::Settings fresh;
    EXPECT_TRUE(ProgressRepair::mendProgressKeys(fresh).empty());
    EXPECT_TRUE(fresh.entries().empty());
}

// What the keys prove and no more: the third level can be won before the second (a replayed
// first level opens it), so a star on it does not say the second was won.
TEST(ProgressRepair, AStarOnTheThirdLevelAloneDoesNotOpenTheSecondsStars) {
    engine::Settings s;
    GameState::registerProgressMerging(s);
    fill(s, {{"Level1", 1}, {"CASE1_1", 2}, {"CASE1_3", 1}, {"actionNo", 1}});
    ProgressRepair::mendProgressKeys(s);
    EXPECT_EQ(s.getInt("CURRENT_LEVEL1"), 2);
    EXPECT_EQ(s.getInt("DEFAULT_LEVEL1"), 2);
    EXPECT_EQ(s.getInt("CASE1_2"), 0);
    EXPECT_EQ(s.getInt("subLevel1"), 4);
    EXPECT_EQ(s.getInt("Level2"), 0);
}

TEST(ProgressRepair, ACaseOpenedFarAheadClosesEveryCaseBeforeIt) {
    engine::Settings s;
    GameState::registerProgressMerging(s);
    fill(s, {{"Level7", 1}, {"subLevel7", 1}});
    ProgressRepair::mendProgressKeys(s);
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE("case " + std::to_string(n));
        EXPECT_EQ(s.getInt("Level" + std::to_string(n)), 1);
        EXPECT_EQ(s.getInt("subLevel" + std::to_string(n)), 4);
        EXPECT_GE(s.getInt("CURRENT_LEVEL" + std::to_string(n)), 2);
    }
    EXPECT_EQ(s.getInt("actionNo"), 7);
    EXPECT_EQ(s.getInt("Level8"), 0);

    engine::Settings all;
    GameState::registerProgressMerging(all);
    fill(all, {{"actionNo", 11}});
    ProgressRepair::mendProgressKeys(all);
    EXPECT_EQ(all.getInt("Level10"), 1);
    EXPECT_EQ(all.getInt("CASE10_3"), 1);
    EXPECT_EQ(all.getInt("actionNo"), 11);
}

class ProgressRepairAtLaunch : public GameTest {};

// The level counter of case 1 lost, no other copy: without the mend the level selection showed
// all three levels open, a win of level 2 stored the counter as 1 and the next visit locked
// levels 2 and 3 although the case's progress value says they were reached.
TEST_F(ProgressRepairAtLaunch, ALostLevelCounterIsRebuiltBeforeTheGameReadsIt) {
    fill(store(), {{"Level1", 1},
                   {"CURRENT_LEVEL1", 3},
                   {"DEFAULT_LEVEL1", 3},
                   {"CASE1_1", 3},
                   {"CASE1_2", 3},
                   {"actionNo", 1}});
    GameApplication app;
    app.applicationDidFinishLaunching(eng());
    GameState& played = app.game()->state();
    EXPECT_EQ(played.subLevel(1), 3);
    played.completeLevel(store(), 1, 2, 3);

    GameApplication next;
    next.applicationDidFinishLaunching(eng());
    const GameState& later = next.game()->state();
    EXPECT_GE(later.subLevel(1), 3) << "levels 2 and 3 must stay open";
    EXPECT_EQ(later.CURRENT_LEVEL(1), 3);
}

// A store whose first-launch flag was lost is not seeded over: seeding would set every case back
// to its first level for the rest of the run.
TEST_F(ProgressRepairAtLaunch, ALostFirstLaunchFlagDoesNotSeedOverTheProgress) {
    Keys keys = playedStore();
    fill(store(), keys, false);
    GameApplication app;
    app.applicationDidFinishLaunching(eng());
    const GameState& launched = app.game()->state();
    EXPECT_TRUE(store().getBool("isRunMoreThanOnce"));
    EXPECT_EQ(launched.CURRENT_LEVEL(1), 4);
    EXPECT_EQ(launched.Level(2), 1);
    EXPECT_EQ(launched.subLevel(2), 2);
    for (const auto& [key, value] : keys)
        EXPECT_EQ(store().getInt(key), value) << key;
}

}  // namespace
