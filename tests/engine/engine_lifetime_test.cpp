// What an engine keeps for the application (its game state) outlives the screens: a node that
// reaches it while its screen goes, as the engine goes, still finds it there.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/screens.h"

namespace {

// Says in the log when it goes.
struct Kept {
    std::vector<std::string>* log;
    ~Kept() { log->push_back("kept"); }
};

// Says in the log when it goes.
class Watcher : public engine::Node {
  public:
    Watcher(engine::Engine& eng, std::vector<std::string>& log) : engine::Node(eng), log_(log) {}
    ~Watcher() override { log_.push_back("node"); }

  private:
    std::vector<std::string>& log_;
};

TEST(EngineLifetime, WhatTheEngineKeepsGoesAfterItsScreens) {
    std::vector<std::string> log;
    {
        engine::Engine eng;
        auto kept = std::make_shared<Kept>();
        kept->log = &log;
        eng.keepUntilGone(std::move(kept));
        auto screen = engine::Screen::create(eng);
        screen->addChild(std::make_unique<Watcher>(eng, log));
        eng.screens().runFirst(std::move(screen));
        eng.step(0);
        EXPECT_TRUE(log.empty());
    }
    EXPECT_EQ(log, (std::vector<std::string>{"node", "kept"}));
}

TEST(EngineLifetime, TwoEnginesKeepTheirOwn) {
    std::vector<std::string> log;
    auto first = std::make_unique<engine::Engine>();
    {
        engine::Engine second;
        auto kept = std::make_shared<Kept>();
        kept->log = &log;
        second.keepUntilGone(std::move(kept));
    }
    EXPECT_EQ(log, (std::vector<std::string>{"kept"}));
    first.reset();
    EXPECT_EQ(log.size(), 1u);
}

}  // namespace
