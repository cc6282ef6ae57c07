// The casefile program keeps a culprit's arrest when the player leaves the line-up with the back
// key before the ending: the case is closed in the store file, and a new launch opens the next
// case, while the ending is never shown.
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

TEST(ArrestLeftEarly, BackAfterArrestingTheCulpritKeepsTheCaseClosedAcrossALaunch) {
    e2e::TempDir data;
    const std::vector<std::string> args = {"--data-dir", data.path().string()};
    {
        Driver d(args);
        std::string road = road::launchToMap() + road::mapToCase1Levels();
        for (int level = 1; level <= 3; ++level)
            road += road::openLevel(level) + road::playLevel(1, level) + road::completeAndNext();
        d.send(road);
        Value s = d.state();
        ASSERT_EQ(s.has("scene") ? s["scene"].string : "", "ArrestView");

        d.send(road::wait(0.2) + road::tap(road::arrestButton(1, true)) + road::wait(1.0) +
               "key back\n" + road::wait(3.0));
        s = d.state();
        EXPECT_EQ(s["scene"].string, "LevelScreen");
        EXPECT_FALSE(hasOverlay(s, "Messagescreen")) << "the ending showed after leaving";
        const road::Store store = road::storeOf(s);
        EXPECT_EQ(store.at("actionNo"), 2);
        EXPECT_EQ(store.at("Level2"), 1);
        EXPECT_EQ(store.at("subLevel2"), 1);
        d.send("quit");
        EXPECT_EQ(d.finish(), 0);
    }

    auto file = engine::Settings::open(data.path() / "casefile.sqlite");
    EXPECT_EQ(file->getInt("actionNo"), 2);
    EXPECT_EQ(file->getInt("Level2"), 1);
    EXPECT_EQ(file->getInt("subLevel2"), 1);
    file.reset();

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
