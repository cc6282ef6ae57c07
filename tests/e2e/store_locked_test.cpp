// Another program holds the store locked while a level is completed: the completion does not
// wait on the lock, the game plays on, the player is told once, and the progress is saved on its
// own once the lock is released.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <thread>

#include "e2e/road_driver.h"
#include "engine/settings.h"

namespace {

TEST(StoreLocked, ACompletionUnderALockIsSavedWhenTheLockGoes) {
    e2e::TempDir data;
    const auto file = data / "casefile.sqlite";
    road::Driver game({"--data-dir", data.path().string()});
    game.send(road::launchToMap() + road::mapToCase1Levels());
    ASSERT_TRUE(game.state().has("scene"));

    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &holder), SQLITE_OK);
    ASSERT_EQ(
        sqlite3_exec(holder, "BEGIN IMMEDIATE; UPDATE settings SET value = value WHERE key = 'x';",
                     nullptr, nullptr, nullptr),
        SQLITE_OK);
    game.send(road::openLevel(1) + road::playLevel(1, 1) + road::completeAndNext());
    testjson::Value s = game.state();
    ASSERT_TRUE(s.has("scene"));
    EXPECT_EQ(s["scene"].string, "LevelScreen") << "the game did not play on under the lock";
    {
        auto stored = engine::Settings::open(file);
        EXPECT_EQ(stored->getInt("CURRENT_LEVEL1"), 1) << "saved through another's lock?";
    }

    sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(holder);
    // The frame loop tries again about once a second.
    std::this_thread::sleep_for(engine::Settings::kRetryInterval + std::chrono::milliseconds(200));
    game.send("wait 0.1");
    ASSERT_TRUE(game.state().has("scene"));
    const int status = game.finish();
    EXPECT_EQ(status, 0);
    auto stored = engine::Settings::open(file);
    EXPECT_EQ(stored->getInt("CURRENT_LEVEL1"), 2);
    EXPECT_EQ(stored->getInt("DEFAULT_LEVEL1"), 2);
    EXPECT_EQ(stored->getInt("subLevel1"), 2);
    EXPECT_GE(stored->getInt("CASE1_1"), 1);
}

}  // namespace
