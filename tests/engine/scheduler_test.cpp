/*
 * Pins down when node timers and per-frame updates fire, by stepping the engine and comparing
 * counts, frame numbers or a log with exact values. Tests schedule callbacks on nodes, run frames
 * through the fixture, then read locals that the callbacks changed. The expected numbers rest on
 * sixty frames a second, so 0.1 s means frame 6. Time counts for a timer only while its node is
 * attached and not paused and the engine loop runs.
 */
#include "engine/scheduler.h"
#include "engine/actions.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

class SchedulerTest : public CoreTest {
  protected:
    // Frame numbers (counted from 1 after scheduling) on which `fired` grew.
    std::vector<int> firingFrames(const int& fired, int count) {
        std::vector<int> out;
        // Starting from the current count keeps firings from before the call out of the result.
        int seen = fired;
        for (int f = 1; f <= count; ++f) {
            frame();
            // A frame that fires twice is listed twice, so a burst can't pass for a single firing.
            for (; seen < fired; ++seen)
                out.push_back(f);
        }
        return out;
    }
};

struct TimerCase {
    const char* name;
    float seconds;
    bool once;
    int frames;
    std::vector<int> expected;
};

TEST_F(SchedulerTest, TimersFireOnTheFrameTheirTimeIsReached) {
    // The frame counts run past the last expected firing: the 10 s one-shot gets 700 frames, so a
    // wrong repeat soon after frame 600 would be seen.
    const TimerCase cases[] = {
        {"0.1 s repeating", 0.1f, false, 20, {6, 12, 18}},
        {"0.5 s repeating", 0.5f, false, 95, {30, 60, 90}},
        {"one frame repeating", kFrame, false, 3, {1, 2, 3}},
        {"10 s one-shot", 10.0f, true, 700, {600}},
        {"0.25 s one-shot", 0.25f, true, 60, {15}},
    };
    for (const auto& c : cases) {
        Node* n = addNode();
        int fired = 0;
        float argument = 0;
        auto fn = [&](float a) {
            ++fired;
            argument = a;
        };
        if (c.once)
            n->scheduleOnce(fn, c.seconds, "t");
        else
            n->schedule(fn, c.seconds, "t");
        EXPECT_EQ(firingFrames(fired, c.frames), c.expected) << c.name;
        // The callback is handed the interval it was scheduled with.
        EXPECT_EQ(argument, c.seconds) << c.name;
        EXPECT_EQ(n->isScheduled("t"), !c.once) << c.name;
        // The node stays on the screen after this pass, while the callback refers to locals of
        // this pass, so a repeating timer left running would write to dead variables.
        n->unscheduleAllCallbacks();
    }
}

TEST_F(SchedulerTest, OneSecondTimerFiresOncePerSecondOverTwoMinutes) {
    int fired = 0;
    addNode()->schedule([&](float) { ++fired; }, 1.0f, "tick");
    // The 121st firing is due on the very last frame, 7260, so rounding that made the timer one
    // frame late would lose it.
    frames(121 * 60);
    EXPECT_EQ(fired, 121);
}

TEST_F(SchedulerTest, AnInvalidIntervalFiresEveryFrameWithAWarning) {
    int fired = 0;
    addNode()->schedule([&](float) { ++fired; }, NAN, "t");
    frames(3);
    EXPECT_EQ(fired, 3);
    // One warning for three firings: it is not repeated each time the timer fires.
    EXPECT_EQ(warnings.size(), 1u);
}

TEST_F(SchedulerTest, ALongFrameFiresARepeatingTimerSeveralTimes) {
    int fired = 0;
    addNode()->schedule([&](float) { ++fired; }, 0.1f, "t");
    eng.step(0.35f);
    EXPECT_EQ(fired, 3);
    // The first step covers 0.1, 0.2 and 0.3 s and leaves 0.05 s over; this step brings the total
    // to 0.4 s.
    eng.step(0.05f);
    EXPECT_EQ(fired, 4);
}

TEST_F(SchedulerTest, AOneShotReschedulingItselfStartsAFreshCount) {
    Node* n = addNode();
    int fired = 0;
    std::function<void(float)> again = [&](float) {
        ++fired;
        n->scheduleOnce(again, 0.5f, "again");
    };
    n->scheduleOnce(again, 0.5f, "again");
    // Each new count starts with the frame after the one that fired.
    EXPECT_EQ(firingFrames(fired, 100), (std::vector<int>{30, 60, 90}));
}

TEST_F(SchedulerTest, RepeatingTimerReplacedInsideItsCallbackUsesTheNewInterval) {
    Node* n = addNode();
    int fired = 0;
    n->schedule(
        [&](float) {
            ++fired;
            // The same key replaces the timer whose callback is still running. Were the old
            // interval kept, frame 12 would be listed too.
            n->schedule([&](float) { ++fired; }, 0.5f, "t");
        },
        0.1f, "t");
    // Fires at frame 6; the replacement counts from frame 7 and fires 30 frames later.
    EXPECT_EQ(firingFrames(fired, 40), (std::vector<int>{6, 36}));
}

TEST_F(SchedulerTest, UnschedulingInsideACallbackIsSafe) {
    Node* n = addNode();
    int self = 0, other = 0;
    n->schedule(
        [&](float) {
            ++self;
            n->unschedule("self");
            // The first of three due firings removes both timers, so the other two are dropped and
            // "other", scheduled later, never gets its turn.
            n->unschedule("other");
        },
        0.1f, "self");
    n->schedule([&](float) { ++other; }, 0.1f, "other");
    eng.step(0.35f);  // would fire both three times
    frames(30);
    EXPECT_EQ(self, 1);
    EXPECT_EQ(other, 0);
    EXPECT_FALSE(n->isScheduled("self"));
}

TEST_F(SchedulerTest, PausingANodeLeavesItsChildrenRunning) {
    Node* parent = addNode();
    Node* child = parent->addChild(std::make_unique<Node>(eng));
    int parentFired = 0, childFired = 0;
    parent->schedule([&](float) { ++parentFired; }, 0.1f, "t");
    child->schedule([&](float) { ++childFired; }, 0.1f, "t");
    parent->runAction(moveTo(1.0f, {60, 0}));
    child->runAction(moveTo(1.0f, {60, 0}));
    parent->pause();
    frames(12);
    EXPECT_EQ(parentFired, 0);
    EXPECT_EQ(childFired, 2);
    EXPECT_EQ(parent->position().x, 0);
    EXPECT_NEAR(child->position().x, 12, 1e-3);
    parent->resume();
    // Six frames give one firing and 6 of the 60 units, so the twelve paused frames were not saved
    // up.
    frames(6);
    EXPECT_EQ(parentFired, 1);
    EXPECT_NEAR(parent->position().x, 6, 1e-3);
}

TEST_F(SchedulerTest, TimersCountOnlyWhileTheOwnerRuns) {
    auto loose = std::make_unique<Node>(eng);
    int fired = 0;
    loose->schedule([&](float) { ++fired; }, 0.1f, "t");
    frames(30);
    EXPECT_EQ(fired, 0);
    screen->addChild(std::move(loose));
    // Firing on frame 6, not on the first, shows that the 30 detached frames counted for nothing.
    EXPECT_EQ(firingFrames(fired, 6), (std::vector<int>{6}));
}

TEST_F(SchedulerTest, CallbacksDieWithTheirNode) {
    Node* parent = addNode();
    Node* child = parent->addChild(std::make_unique<Node>(eng));
    int fired = 0;
    child->schedule([&](float) { ++fired; }, kFrame, "t");
    child->scheduleUpdate();
    // Detaching hands over ownership, and the reset destroys the parent together with its child.
    screen->detachChild(parent).reset();
    frames(5);
    EXPECT_EQ(fired, 0);
}

class Recorder : public Node {
  public:
    Recorder(Engine& engine, std::vector<int>* log, int id) : Node(engine), log_(log), id_(id) {}
    void update(float) override { log_->push_back(id_); }

  private:
    std::vector<int>* log_;
    int id_;
};

TEST_F(SchedulerTest, PerFrameUpdatesRunByPriorityThenInOrderScheduled) {
    std::vector<int> log;
    // Lower values run first: -1 (id 1), 0 (id 3), then the two fives in scheduling order (ids 0
    // and 2).
    const int priorities[] = {5, -1, 5, 0};
    for (int i = 0; i < 4; ++i)
        screen->addChild(std::make_unique<Recorder>(eng, &log, i))->scheduleUpdate(priorities[i]);
    frame();
    EXPECT_EQ(log, (std::vector<int>{1, 3, 0, 2}));
}

TEST_F(SchedulerTest, PausedEngineLoopAdvancesNothing) {
    int fired = 0;
    addNode()->schedule([&](float) { ++fired; }, kFrame, "t");
    eng.pauseLoop();
    frames(10);
    EXPECT_EQ(fired, 0);
    EXPECT_EQ(eng.time(), 0);
    eng.resumeLoop();
    // A single firing shows that the ten paused frames are not made up for.
    frame();
    EXPECT_EQ(fired, 1);
}

}  // namespace
