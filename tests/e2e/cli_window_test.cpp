// The program in window mode, on SDL's dummy video driver: it starts, runs its frames and ends
// at once when it is told to quit, with the store already on disk.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <thread>

#include "e2e/script_process.h"
#include "engine/settings.h"

namespace {

const e2e::Environment kDummyDisplay{{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};

TEST(CliWindow, QuitsAtOnceAndKeepsTheStore) {
    struct Case {
        std::vector<std::string> extra;
    };
    const Case cases[] = {{{}}, {{"--fullscreen", "--window", "800x600"}}, {{"--time-scale", "3"}}};
    for (const Case& c : cases) {
        e2e::TempDir data;
        std::vector<std::string> args{"--data-dir", data.path().string()};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        e2e::Running game(args, kDummyDisplay);
        // Up and running: the store is opened after the display, the loop soon after.
        for (int i = 0; i < 1000 && !std::filesystem::exists(data / "casefile.sqlite"); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_FALSE(game.wait(0).has_value()) << "ended on its own: " << game.err();
        // SDL turns the termination signal into a quit request, like closing the window.
        game.signal(SIGTERM);
        auto status = game.wait(5000);
        ASSERT_TRUE(status.has_value()) << "still running after the quit";
        EXPECT_EQ(*status, 0) << game.err();

        // The first launch's keys were flushed as they were written.
        ASSERT_TRUE(std::filesystem::exists(data / "casefile.sqlite"));
        auto store = engine::Settings::open(data / "casefile.sqlite");
        EXPECT_TRUE(store->getBool("isRunMoreThanOnce"));
        EXPECT_TRUE(store->has("Level1"));
    }
}

}  // namespace
