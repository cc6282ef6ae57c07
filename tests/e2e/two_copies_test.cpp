// Two copies of the game on one data folder, played interleaved: copy B is already running when
// copy A makes its progress, and completes levels on what it read at its start. Whatever the
// order, the store ends with at least the better of the two on every progress key.
#include <gtest/gtest.h>

#include <iostream>

#include "e2e/road_driver.h"
#include "engine/settings.h"

namespace {

using road::Driver;
using road::Store;

// Time left under a minute at the tenth find: one star.
constexpr double kLateFind = 75;

// The keys this story moves.
std::string progressOf(const Store& s) {
    std::string out;
    for (const char* key : {"actionNo", "Level2", "subLevel2", "DEFAULT_LEVEL1", "CURRENT_LEVEL1",
                            "subLevel1", "CASE1_1", "CASE1_2", "CASE1_3"}) {
        auto it = s.find(key);
        out += std::string(key) + "=" + (it == s.end() ? "-" : std::to_string(it->second)) + " ";
    }
    return out;
}

std::string levelFromSelection(int level, double beforeLast = 0) {
    return road::openLevel(level) + road::playLevel(1, level, beforeLast) + road::completeAndNext();
}

TEST(TwoCopies, NeitherUndoesTheOthersProgress) {
    e2e::TempDir data;
    const std::vector<std::string> args = {"--data-dir", data.path().string()};
    Driver a(args), b(args);
    a.send(road::launchToMap() + road::mapToCase1Levels());
    b.send(road::launchToMap() + road::mapToCase1Levels());
    ASSERT_TRUE(a.state().has("scene"));
    ASSERT_TRUE(b.state().has("scene"));

    // A: levels 1 and 2 of case 1. B, still on what it read at launch, wins level 1 late.
    a.send(levelFromSelection(1) + levelFromSelection(2));
    const Store aHalfway = road::storeOf(a.state());
    b.send(levelFromSelection(1, kLateFind));
    const Store bFirst = road::storeOf(b.state());

    // A finishes the case and closes it; then B wins level 1 late once more.
    a.send(levelFromSelection(3) + road::arrest(1, true) + road::skipMessage());
    const Store aOwn = road::storeOf(a.state());
    b.send(levelFromSelection(1, kLateFind));
    const Store bOwn = road::storeOf(b.state());
    // B last in, first out: it holds a copy of A's input pipe.
    EXPECT_EQ(b.finish(), 0);
    EXPECT_EQ(a.finish(), 0);

    Store final;
    {
        auto store = engine::Settings::open(data / "casefile.sqlite");
        EXPECT_TRUE(store->notice().empty()) << store->notice();
        for (const auto& [key, value] : store->entries())
            final[key] = value.value;
    }
    std::cout << "[two copies] A after levels 1-2: " << progressOf(aHalfway)
              << "\n[two copies] B after its first late win: " << progressOf(bFirst)
              << "\n[two copies] A after closing case 1: " << progressOf(aOwn)
              << "\n[two copies] B after its second late win: " << progressOf(bOwn)
              << "\n[two copies] final store: " << progressOf(final) << std::endl;

    // A's closed case stands, with its stars; B's completions count on top of it.
    EXPECT_EQ(aOwn.at("actionNo"), 2);
    EXPECT_EQ(final.at("actionNo"), 2);
    EXPECT_EQ(final.at("Level2"), 1);
    EXPECT_EQ(final.at("subLevel2"), 1);
    EXPECT_EQ(final.at("CURRENT_LEVEL1"), 4);
    EXPECT_EQ(final.at("DEFAULT_LEVEL1"), 4);
    for (const char* star : {"CASE1_1", "CASE1_2", "CASE1_3"})
        EXPECT_EQ(final.at(star), aOwn.at(star)) << star;
    EXPECT_GE(final.at("subLevel1"), aOwn.at("subLevel1"));
    // Every key is at least what either copy had.
    for (const Store* own : {&aHalfway, &bFirst, &aOwn, &bOwn})
        for (const auto& [key, value] : *own)
            EXPECT_GE(final[key], value) << key;
    // And B, once it flushed, plays on what A saved.
    EXPECT_EQ(bOwn.at("actionNo"), 2);
}

}  // namespace
