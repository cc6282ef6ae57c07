// The whole road, played through the casefile program from a fresh data folder: launch, main
// menu, case map, briefing, three levels (every object, the puzzle, the magnifier), the arrest,
// the ending and back to the map, for every case, one program run per case on the same store.
// On the way it loses a level to the clock, pauses and resumes, replays levels and makes a wrong
// arrest; at the end every progress key and star record must be exactly what the play earned.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iostream>

#include "e2e/road_driver.h"
#include "engine/settings.h"
#include "game/app/GameState.h"
#include "game/tables/LevelTable.h"

namespace {

using level_content::kCases;
using level_content::kLevels;
using road::Driver;
using road::Store;
using testjson::Value;

std::string sceneOf(const Value& state) {
    return state.has("scene") ? state["scene"].string : "(no state)";
}

bool hasOverlay(const Value& state, const std::string& kind) {
    if (!state.has("overlays")) return false;
    for (const Value& o : state["overlays"].array)
        if (o.string == kind) return true;
    return false;
}

std::string textOf(const Value& tree, const std::string& name) {
    const Value* node = road::findNode(tree, name);
    return node && node->has("text") ? (*node)["text"].string : "(no " + name + ")";
}

// What the road below earns: every case closed, every level completed with three stars, the
// extra completions of the replays counted in subLevel.
Store expectedStore() {
    Store s;
    s["isRunMoreThanOnce"] = 1;
    s["actionNo"] = kCases + 1;
    for (int n = 1; n <= kCases; ++n) {
        s[GameState::levelKey(n)] = 1;
        s[GameState::currentLevelKey(n)] = 4;
        s[GameState::defaultLevelKey(n)] = 4;
        // Unlocked at 1, then one per completion: three levels, plus level 3 again after the
        // wrong arrest (case 1) and level 1 again after the replay (case 2).
        s[GameState::subLevelKey(n)] = n <= 2 ? 5 : 4;
        for (int l = 1; l <= kLevels; ++l)
            s[GameState::starKey(n, l)] = 3;
    }
    return s;
}

class Road : public ::testing::Test {
  protected:
    e2e::TempDir data;
    std::vector<std::string> args() const { return {"--data-dir", data.path().string()}; }
};

// One level from the level selection to the panel's Next, checking what it stored.
void playLevel(Driver& d, int caseNo, int level, const Store& before, double beforeLast = 0) {
    d.send(road::openLevel(level));
    Value s = d.state();
    ASSERT_EQ(sceneOf(s), "PlayArea") << "case " << caseNo << " level " << level;
    ASSERT_EQ(s["globals"]["isLevelNo"].number, level);
    if (level == 1) {
        // The fifth find opens the puzzle over the level; solving it brings the level back.
        d.send(road::findObjects(caseNo, 1, 0, 4));
        s = d.state();
        ASSERT_EQ(sceneOf(s), "PuzzleView") << "case " << caseNo;
        EXPECT_EQ(s["stack"].array.size(), 2u) << "the puzzle is not over the level";
        d.send(road::solvePuzzle(caseNo));
        s = d.state();
        ASSERT_EQ(sceneOf(s), "PlayArea") << "case " << caseNo << ": the puzzle was not solved";
        d.send(road::findObjects(caseNo, 1, 5, 8) + road::wait(beforeLast) +
               road::findObjects(caseNo, 1, 9, 9));
    } else {
        d.send(road::playLevel(caseNo, level, beforeLast));
    }
    if (level == 2) {
        const Value t = d.tree();
        const Value* glass = road::findNode(t, "magnifier");
        ASSERT_NE(glass, nullptr);
        // The drag left the glass 70 units above the finger's last point.
        EXPECT_NEAR((*glass)["x"].number, 200, 1) << "case " << caseNo;
        EXPECT_NEAR((*glass)["y"].number, 270, 1) << "case " << caseNo;
    }
    d.send(road::completeAndNext());
    s = d.state();
    ASSERT_EQ(sceneOf(s), level == 3 ? "ArrestView" : "LevelScreen")
        << "case " << caseNo << " level " << level << " did not complete";
    Store after = road::storeOf(s);
    EXPECT_EQ(after[GameState::starKey(caseNo, level)], 3) << "case " << caseNo << " l" << level;
    EXPECT_EQ(after[GameState::subLevelKey(caseNo)], before.at(GameState::subLevelKey(caseNo)) + 1);
    EXPECT_GE(after[GameState::currentLevelKey(caseNo)], level + 1);
    EXPECT_EQ(after[GameState::currentLevelKey(caseNo)], after[GameState::defaultLevelKey(caseNo)]);
}

// Case 1, level 1: pause and resume, then lose to the clock, then replay and win.
void pauseLoseAndReplay(Driver& d) {
    d.send(road::openLevel(1));
    ASSERT_EQ(sceneOf(d.state()), "PlayArea");
    const Store before = road::storeOf(d.state());

    d.send(road::wait(2.2) + road::tap(road::kPauseButton) + road::wait(0.5));
    const std::string pausedAt = textOf(d.tree(), "timeLabel");
    EXPECT_NE(pausedAt, "00:00") << "the clock had not started";
    ASSERT_NE(road::findNode(d.tree(), "pauseResumeButton"), nullptr);
    d.send(road::wait(6) + "background 30\n");
    EXPECT_EQ(textOf(d.tree(), "timeLabel"), pausedAt) << "the clock ran while paused";
    d.send(road::tap(road::kPauseResume) + road::wait(2.0));
    EXPECT_NE(textOf(d.tree(), "timeLabel"), pausedAt) << "the clock did not go on after resume";
    EXPECT_EQ(road::storeOf(d.state()), before);

    // Left alone, the clock runs out: the game-over panel, and nothing stored.
    d.send(road::wait(125));
    const Value over = d.tree();
    EXPECT_NE(road::findNode(over, "gameOverTitle"), nullptr);
    EXPECT_EQ(textOf(over, "timeLabel"), "00:00");
    Value s = d.state();
    EXPECT_EQ(sceneOf(s), "PlayArea");
    EXPECT_EQ(road::storeOf(s), before) << "losing changed the store";

    // Replay from the panel: a fresh level with a full clock.
    d.send(road::tap(road::kGameOverReplay) + road::wait(1.2));
    ASSERT_EQ(sceneOf(d.state()), "PlayArea");
    const std::string fresh = textOf(d.tree(), "timeLabel");
    EXPECT_TRUE(fresh == "00:00" || fresh == "01:59") << "replay started at " << fresh;
    d.send(road::playLevel(1, 1) + road::completeAndNext());
    s = d.state();
    ASSERT_EQ(sceneOf(s), "LevelScreen");
    EXPECT_EQ(road::storeOf(s)[GameState::starKey(1, 1)], 3);
    EXPECT_EQ(road::storeOf(s)[GameState::subLevelKey(1)], 2);
}

// One program run: launch to the map, the case chosen, and the whole case played.
void runCase(const std::vector<std::string>& args, int caseNo) {
    SCOPED_TRACE("case " + std::to_string(caseNo));
    Driver d(args);
    d.send(road::launchToMap());
    Value s = d.state();
    ASSERT_EQ(sceneOf(s), "MapView");
    EXPECT_EQ(s["globals"]["actionNo"].number, caseNo);
    const Store atStart = road::storeOf(s);

    std::string error;
    ASSERT_TRUE(d.chooseCase(caseNo, error)) << error;
    s = d.state();
    if (caseNo == 5)
        EXPECT_EQ(sceneOf(s), "Messagescreen");  // case 5's briefing has a screen of its own
    else
        EXPECT_TRUE(hasOverlay(s, "Messagescreen")) << "no briefing over the map";
    d.send(road::skipMessage());
    s = d.state();
    ASSERT_EQ(sceneOf(s), "LevelScreen");
    ASSERT_EQ(s["globals"]["isCaseNo"].number, caseNo);

    if (caseNo == 1) {
        pauseLoseAndReplay(d);
        if (::testing::Test::HasFatalFailure()) return;
    } else {
        playLevel(d, caseNo, 1, road::storeOf(d.state()));
        if (::testing::Test::HasFatalFailure()) return;
    }
    if (caseNo == 2) {
        // Replay the completed level from its panel, finishing slowly: two stars this time,
        // which must not lower the three already stored.
        d.send(road::openLevel(1) + road::playLevel(2, 1, 25) + road::wait(1.5) +
               road::tap(road::kCompleteReplay) + road::wait(1.2));
        s = d.state();
        ASSERT_EQ(sceneOf(s), "PlayArea");
        EXPECT_EQ(road::storeOf(s)[GameState::starKey(2, 1)], 3)
            << "a slower replay lowered the stars";
        EXPECT_EQ(road::storeOf(s)[GameState::subLevelKey(2)], 3);
        // The replayed level, abandoned through the pause panel's replay: nothing stored.
        const Store before = road::storeOf(s);
        d.send(road::findObjects(2, 1, 0, 2) + road::tap(road::kPauseButton) + road::wait(0.5) +
               road::tap(road::kPauseReplay) + road::wait(1.2));
        s = d.state();
        EXPECT_EQ(sceneOf(s), "PlayArea");
        EXPECT_EQ(road::storeOf(s), before);
        d.send("key back\n" + road::wait(0.8));
        ASSERT_EQ(sceneOf(d.state()), "LevelScreen");
    }
    for (int level = 2; level <= kLevels; ++level) {
        playLevel(d, caseNo, level, road::storeOf(d.state()));
        if (::testing::Test::HasFatalFailure()) return;
    }

    if (caseNo == 1) {
        // A wrong arrest: back to the level selection, the case still open, nothing stored.
        const Store before = road::storeOf(d.state());
        d.send(road::arrest(1, false));
        s = d.state();
        ASSERT_EQ(sceneOf(s), "LevelScreen");
        EXPECT_EQ(road::storeOf(s), before) << "a wrong arrest changed the store";
        playLevel(d, 1, 3, before);
        if (::testing::Test::HasFatalFailure()) return;
    }

    const Store beforeArrest = road::storeOf(d.state());
    d.send(road::arrest(caseNo, true));
    s = d.state();
    EXPECT_TRUE(hasOverlay(s, "Messagescreen")) << "no ending over the arrest screen";
    Store closed = road::storeOf(s);
    const int next = caseNo < kCases ? caseNo + 1 : kCases;
    EXPECT_EQ(closed["actionNo"], caseNo + 1);
    EXPECT_EQ(closed[GameState::levelKey(next)], 1);
    // The next case opens at its first level; closing the last case keeps its levels open.
    EXPECT_EQ(closed[GameState::subLevelKey(next)],
              caseNo < kCases ? 1 : beforeArrest.at(GameState::subLevelKey(kCases)));
    for (int n = 1; n <= kCases; ++n) {
        if (n == next || n == caseNo) continue;
        EXPECT_EQ(closed[GameState::subLevelKey(n)], atStart.at(GameState::subLevelKey(n)))
            << "closing case " << caseNo << " touched case " << n;
    }

    d.send(road::wait(0.5) + road::skipMessage());
    s = d.state();
    EXPECT_EQ(sceneOf(s), "MapView");
    EXPECT_EQ(s["globals"]["actionNo"].number, caseNo + 1);
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);
}

TEST_F(Road, TenCasesFromAFreshStoreToTheEnd) {
    const auto started = std::chrono::steady_clock::now();
    int closed = 0;
    for (int caseNo = 1; caseNo <= kCases; ++caseNo) {
        runCase(args(), caseNo);
        ASSERT_FALSE(HasFailure()) << "the road broke in case " << caseNo;
        ++closed;
    }

    // The store as a new launch sees it, and as the file holds it.
    Driver d(args());
    d.send(road::launchToMap());
    Value s = d.state();
    EXPECT_EQ(sceneOf(s), "MapView");
    EXPECT_EQ(s["globals"]["actionNo"].number, kCases + 1);
    const Store expected = expectedStore();
    EXPECT_EQ(road::storeOf(s), expected)
        << "got " << road::describe(road::storeOf(s)) << "\nwanted " << road::describe(expected);
    d.send("quit");
    EXPECT_EQ(d.finish(), 0);

    auto file = engine::Settings::open(data / "casefile.sqlite");
    EXPECT_TRUE(file->notice().empty()) << file->notice();
    Store stored;
    for (const auto& [key, value] : file->entries())
        stored[key] = value.value;
    EXPECT_EQ(stored, expected);

    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << "road: " << closed << " cases closed, " << expected.size() << " keys checked, "
              << seconds << " s\n";
    RecordProperty("cases_closed", closed);
    RecordProperty("keys_checked", static_cast<int>(expected.size()));
}

}  // namespace
