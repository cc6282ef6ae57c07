// Small helpers shared by the tests of the loading screen, the main menu, the level selection
// and the case messages.
#pragma once

#include <string>
#include <vector>

#include "engine/node.h"
#include "support/GameTest.h"

namespace nav {

inline engine::Vec2 centreOf(const engine::Rect& r) {
    return {r.midX(), r.midY()};
}

// The names of a node's children in drawing order.
inline std::vector<std::string> childNames(const engine::Node& node) {
    std::vector<std::string> names;
    for (auto* c : node.children())
        names.push_back(c->name());
    return names;
}

class NavTest : public GameTest {
  protected:
    // Steps whole frames until `seconds` of game time have passed since launch.
    void advanceTo(double seconds) {
        while (eng().time() + kFrame * 0.5 < seconds)
            frame();
    }
    // After a handler asked for a screen change: the length of the fade that follows, in seconds
    // (0 when the change is immediate, negative when no change was asked for).
    float fadeLength() {
        if (!eng().screens().hasPending()) return -1;
        frame();  // the change starts, and the fade's first frame runs
        int frames = 1;
        while (eng().screens().inTransition() && frames < 600) {
            frame();
            ++frames;
        }
        return frames * kFrame;
    }
    void tapAt(engine::Vec2 p) { tap(p.x, p.y); }
    // A touch that begins (and ends) at p, without stepping a frame.
    void press(engine::Vec2 p, int id = 0) {
        down(id, p.x, p.y);
        up(id, p.x, p.y);
    }
    // Nothing was played, asked of the host, or asked of the screen stack.
    void expectNoReaction() {
        EXPECT_EQ(audio().effectCount(), 0);
        EXPECT_TRUE(host().calls().empty());
        EXPECT_FALSE(eng().screens().hasPending());
        EXPECT_FALSE(eng().screens().inTransition());
    }
};

// Tolerance for timings sampled at 1/60 s frames.
inline constexpr double kFrameSlack = 1.5 / 60.0;

}  // namespace nav
