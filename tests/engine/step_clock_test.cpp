// The frame loop's game clock: fixed steps, as many as the wall clock says are due, a late frame
// caught up, a stall cut off at the longest frame and reported.
#include <gtest/gtest.h>

#include "engine/step_clock.h"

namespace {

using engine::StepClock;

constexpr double kPeriod = 1.0 / 60;

TEST(StepClock, StepsFollowTheWallClock) {
    struct Frame {
        double at;  // wall time of the frame, seconds after the start
        int steps;
        bool longFrame;
    };
    struct Case {
        const char* name;
        std::vector<Frame> frames;
    };
    const Case cases[] = {
        {"one step a period",
         {{kPeriod, 1, false}, {2 * kPeriod, 1, false}, {3 * kPeriod, 1, false}}},
        {"a frame a little early still steps (display jitter)",
         {{kPeriod - 0.001, 1, false}, {2 * kPeriod + 0.001, 1, false}, {3 * kPeriod, 1, false}}},
        {"frames faster than the period step every other time",
         {{kPeriod / 2, 0, false},
          {kPeriod, 1, false},
          {1.5 * kPeriod, 0, false},
          {2 * kPeriod, 1, false}}},
        {"a late frame is caught up", {{3 * kPeriod, 3, false}, {4 * kPeriod, 1, false}}},
        {"slow frames keep up over time",
         {{0.030, 1, false}, {0.060, 2, false}, {0.090, 2, false}, {0.120, 2, false}}},
        {"at most the longest frame is caught up; the rest is dropped",
         {{0.5, 6, true}, {0.5 + kPeriod, 1, false}}},
        {"exactly the longest frame is not a long one", {{6 * kPeriod, 6, false}}},
        {"the clock going back runs nothing",
         {{kPeriod, 1, false}, {0, 0, false}, {kPeriod, 0, false}}},
    };
    for (const Case& c : cases) {
        StepClock clock(kPeriod, 0.1, 100.0);
        for (size_t i = 0; i < c.frames.size(); ++i) {
            const Frame& f = c.frames[i];
            StepClock::Due due = clock.advance(100.0 + f.at);
            EXPECT_EQ(due.steps, f.steps) << c.name << ", frame " << i;
            EXPECT_EQ(due.longFrame, f.longFrame) << c.name << ", frame " << i;
        }
    }
}

// "Below N frames per second" must read the same as "longer than 1/N s" at any whole N.
TEST(StepClock, TheFrameRateOfAFramesInterval) {
    struct Case {
        double seconds;
        int rate;
    };
    const Case cases[] = {
        {kPeriod, 60},
        {kPeriod / 2, 60},
        {0, 60},
        {kPeriod + 0.0009, 60},  // display jitter
        {kPeriod + 0.0012, 55},
        {1.0 / 55, 55},
        {1.0 / 55 + 1e-6, 54},
        {0.02, 50},
        {1.0 / 40, 40},
        {1.0 / 30, 30},
        {0.5, 2},
        {5.0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine::frameRateOf(c.seconds), c.rate) << c.seconds << " s";
    StepClock clock(kPeriod, 0.1, 0);
    EXPECT_EQ(clock.advance(0.02).frameRate, 50);
    EXPECT_EQ(clock.advance(0.02 + kPeriod).frameRate, 60);
}

TEST(StepClock, ALongFrameSaysHowMuchWasDropped) {
    StepClock clock(kPeriod, 0.1, 0);
    EXPECT_EQ(clock.maxSteps(), 6);
    StepClock::Due due = clock.advance(0.75);
    EXPECT_TRUE(due.longFrame);
    EXPECT_DOUBLE_EQ(due.clockSeconds, 0.75);
    EXPECT_NEAR(due.droppedSeconds, 0.65, 1e-9);
}

TEST(StepClock, ARestartForgetsTheTimeAway) {
    StepClock clock(kPeriod, 0.1, 0);
    clock.advance(kPeriod);
    clock.restart(30.0);  // back from the background half a minute later
    EXPECT_EQ(clock.advance(30.0 + kPeriod).steps, 1);
}

TEST(StepClock, GameTimeMatchesWallTimeOverAMinuteOfJitteryFrames) {
    StepClock clock(kPeriod, 0.1, 0);
    long long steps = 0;
    double t = 0;
    for (int i = 0; i < 3600; ++i) {
        t += kPeriod + ((i % 3) - 1) * 0.0015;  // early, on time, late
        steps += clock.advance(t).steps;
    }
    EXPECT_NEAR(static_cast<double>(steps), t * 60, 1.0);
}

}  // namespace
