// A running engine with one plain screen, stepped in fixed 1/60 s frames, for engine core tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/screens.h"

class CoreTest : public ::testing::Test {
  protected:
    static constexpr float kFrame = 1.0f / 60.0f;

    CoreTest() {
        engine::setWarningSink([this](const std::string& line) { warnings.push_back(line); });
        auto s = engine::Screen::create(eng);
        screen = s.get();
        eng.screens().runFirst(std::move(s));
        eng.step(0);
    }
    ~CoreTest() override { engine::setWarningSink(nullptr); }

    void frame() { eng.step(kFrame); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // A plain node added to the running screen.
    engine::Node* addNode(int z = 0) {
        return screen->addChild(std::make_unique<engine::Node>(eng), z);
    }

    std::vector<std::string> warnings;
    engine::Engine eng;
    engine::Screen* screen = nullptr;
};

// Sets a flag when destroyed.
class Watched : public engine::Node {
  public:
    Watched(engine::Engine& engine, bool* destroyed) : Node(engine), destroyed_(destroyed) {}
    ~Watched() override { *destroyed_ = true; }

  private:
    bool* destroyed_;
};
