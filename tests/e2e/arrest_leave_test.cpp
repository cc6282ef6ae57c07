// The casefile program closes a case 4.0 s after the culprit's arrest and only then: a player
// who is back at the level selection before that has left the case open (in the store file too),
// while a back press in the last half second still closes it under the fade, and a new launch
// opens the next case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/road_driver.h"
#include "engine/settings.h"

namespace {

using road::Driver;
using testjson::Value;

bool hasOverlay(const Value& state, const std::string& kind) {
    if (!state.has("overlays")) return false;
    for (const Value& o : state["overlays"].array)
        if (o.string == kind) return true;
    return false;
}

TEST(ArrestLeftEarly, BackEarlyLeavesTheCaseOpenAndBackUnderTheClosingStepClosesIt) {
    e2e::TempDir data;
    const std::vector<std::string> args = {"--data-dir", data.path().string()};
    const auto fileStore = [&] { return engine::Settings::open(data.path() / "casefile.sqlite"); };
    {
        Driver d(args);
        std::string road = road::launchToMap() + road::mapToCase1Levels();
        for (int level = 1; level <= 3; ++level)
            road += road::openLevel(level) + road::playLevel(1, level) + road::completeAndNext();
        d.send(road);
        Value s = d.state();
        ASSERT_EQ(s.has("scene") ? s["scene"].string : "", "ArrestView");

        // Back 1.0 s after the arrest: the level selection is on top well before 4.0 s.
        d.send(road::wait(0.2) + road::tap(road::arrestButton(1, true)) + road::wait(1.0) +
               "key back\n" + road::wait(4.0));
        s = d.state();
        EXPECT_EQ(s["scene"].string, "LevelScreen");
        EXPECT_FALSE(hasOverlay(s, "Messagescreen")) << "the ending showed after leaving";
        road::Store store = road::storeOf(s);
        EXPECT_EQ(store.at("actionNo"), 1);
        EXPECT_EQ(store.count("Level2") ? store.at("Level2") : 0, 0) << road::describe(store);
        {
            auto file = fileStore();
            EXPECT_EQ(file->getInt("actionNo"), 1);
            EXPECT_EQ(file->getInt("Level2"), 0);
        }

        // The line-up again, and back 3.8 s after the arrest: the closing step runs at 4.0 s
        // while the line-up fades out.
        d.send(road::openLevel(3) + road::playLevel(1, 3) + road::completeAndNext());
        s = d.state();
        ASSERT_EQ(s.has("scene") ? s["scene"].string : "", "ArrestView");
        d.send(road::wait(0.2) + road::tap(road::arrestButton(1, true)) + road::wait(3.8) +
               "key back\n" + road::wait(1.0));
        s = d.state();
        EXPECT_EQ(s["scene"].string, "LevelScreen");
        store = road::storeOf(s);
        EXPECT_EQ(store.at("actionNo"), 2);
        EXPECT_EQ(store.at("Level2"), 1);
        EXPECT_EQ(store.at("subLevel2"), 1);
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }

    {
        auto file = fileStore();
        EXPECT_EQ(file->getInt("actionNo"), 2);
        EXPECT_EQ(file->getInt("Level2"), 1);
        EXPECT_EQ(file->getInt("subLevel2"), 1);
    }

    Driver again(args);
    again.send(road::launchToMap());
    const Value s = again.state();
    EXPECT_EQ(s["scene"].string, "MapView");
    EXPECT_EQ(s["globals"]["actionNo"].number, 2) << "case 2 is the case in progress";
    EXPECT_EQ(s["globals"]["Level2"].number, 1) << "case 2 is open on the map";
    again.send("quit");
    EXPECT_EQ(again.finish(), 0);
}

}  // namespace
