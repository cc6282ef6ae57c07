// Which engine is the running one while several live at once (a test beside the program's own, a
// headless session inside a test): the newest still alive, whichever order the others go in.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace {

struct Ending {
    std::string name;
    std::vector<int> goingOrder;  // indexes of three engines made in order 0, 1, 2
    // The running engine after each one goes (-1: none).
    std::vector<int> runningAfter;
};

TEST(EngineLifetime, TheRunningEngineIsTheNewestStillAlive) {
    const std::vector<Ending> endings = {
        {"newest first", {2, 1, 0}, {1, 0, -1}},
        {"oldest first", {0, 1, 2}, {2, 2, -1}},
        {"the middle one, then the newest", {1, 2, 0}, {2, 0, -1}},
        {"the newest, then the oldest", {2, 0, 1}, {1, 1, -1}},
    };
    for (const auto& e : endings) {
        SCOPED_TRACE(e.name);
        ASSERT_FALSE(engine::Engine::exists());
        std::array<std::unique_ptr<engine::Engine>, 3> engines;
        std::array<engine::Engine*, 3> made{};
        for (int i = 0; i < 3; ++i) {
            engines[i] = std::make_unique<engine::Engine>();
            made[i] = engines[i].get();
            EXPECT_EQ(&engine::Engine::get(), made[i]);
        }
        for (size_t k = 0; k < e.goingOrder.size(); ++k) {
            engines[e.goingOrder[k]].reset();
            const int expected = e.runningAfter[k];
            if (expected < 0) {
                EXPECT_FALSE(engine::Engine::exists());
            } else {
                ASSERT_TRUE(engine::Engine::exists());
                EXPECT_EQ(&engine::Engine::get(), made[expected]) << "after step " << k;
            }
        }
    }
}

}  // namespace
