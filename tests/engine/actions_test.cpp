/*
 * Checks the back easing curves as plain functions, then steps actions on nodes with exact time
 * slices and compares position, scale, opacity, visibility and running-action counts with values
 * worked out by hand. Tests that need odd slices call eng.step with seconds, while the others
 * count fixed frames, 60 to the second. Together they pin down how time flows through nested
 * actions: what one action leaves of a frame goes to the next, instants take none, and a finished
 * action leaves the node's count. The later tests cover changes made while actions run, bad
 * durations, and nodes destroyed or outside the running tree.
 */
#include <cmath>

#include "engine/actions.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

struct CurveCase {
    const char* name;
    float (*curve)(float);
    float t, expected;
};

TEST(Easing, BackCurvesMeetTheirEndsAndOvershoot) {
    // The midpoints mirror each other: backOut(0.5) is 1 - backIn(0.5), that is 1 + 0.0876975.
    const CurveCase cases[] = {
        {"backIn(0)", backIn, 0.0f, 0.0f},           {"backIn(0.5)", backIn, 0.5f, -0.0876975f},
        {"backIn(1)", backIn, 1.0f, 1.0f},           {"backOut(0)", backOut, 0.0f, 0.0f},
        {"backOut(0.5)", backOut, 0.5f, 1.0876975f}, {"backOut(1)", backOut, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(c.curve(c.t), c.expected, 1e-5f) << c.name;
    // backIn pulls back below 0 early; backOut shoots past 1 late.
    EXPECT_LT(backIn(0.2f), 0.0f);
    EXPECT_GT(backOut(0.8f), 1.0f);
}

class ActionsTest : public CoreTest {};

TEST_F(ActionsTest, SequenceHandsLeftoverTimeToTheNextAction) {
    Node* n = addNode();
    // Each move covers 100 units in 0.25 s, so a 0.1 s step is worth 40 units. The third step
    // spends 0.05 s finishing x, and the other 0.05 s takes y to 20; dropping that leftover would
    // leave y at 0.
    n->runAction(sequence(moveTo(0.25f, {100, 0}), moveTo(0.25f, {100, 100})));
    eng.step(0.1f);
    EXPECT_NEAR(n->position().x, 40, 1e-3);
    eng.step(0.1f);
    EXPECT_NEAR(n->position().x, 80, 1e-3);
    eng.step(0.1f);  // 0.05 s of this frame belongs to the second move
    EXPECT_EQ(n->position().x, 100);
    EXPECT_NEAR(n->position().y, 20, 1e-3);
    eng.step(0.1f);
    EXPECT_NEAR(n->position().y, 60, 1e-3);
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    eng.step(0.1f);
    EXPECT_EQ(n->position(), Vec2(100, 100));
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SequenceOfInstantsCompletesInOneFrame) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(sequence(hide(), callFunc([&] { ++calls; }), moveTo(0, {5, 5}), delay(0),
                          callFunc([&] { ++calls; })));
    frame();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(n->isVisible());
    EXPECT_EQ(n->position(), Vec2(5, 5));
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, SpawnEndsWithItsLongestActionAndPassesTheRestOn) {
    Node* n = addNode();
    // The shorter delay must not end the spawn at 0.2 s: the second move starts only after 0.3 s,
    // when x has arrived.
    n->runAction(sequence(spawn(delay(0.2f), moveTo(0.3f, {30, 0})), moveTo(0.2f, {30, 100})));
    eng.step(0.1f);
    EXPECT_NEAR(n->position().x, 10, 1e-3);
    eng.step(0.1f);
    eng.step(0.1f);
    EXPECT_EQ(n->position().x, 30);
    EXPECT_NEAR(n->position().y, 0, 1e-3);
    eng.step(0.15f);  // spawn is over; 0.15 s into the last move
    EXPECT_NEAR(n->position().y, 75, 1e-2);
}

TEST_F(ActionsTest, RepeatForeverBlinksOnItsBeat) {
    // Hidden for 0.5 s, shown for 0.25 s, over and over: at 60 frames a second the node shows on
    // frames 30..44 of every 45.
    Node* n = addNode();
    n->setVisible(false);
    n->runAction(repeatForever(sequence(delay(0.5f), show(), delay(0.25f), hide())));
    // 200 frames span four full 45-frame cycles and part of a fifth, so time lost or gained at
    // each repeat would show up as a shifted beat.
    for (int f = 1; f <= 200; ++f) {
        frame();
        bool expected = f % 45 >= 30;
        ASSERT_EQ(n->isVisible(), expected) << "frame " << f;
    }
    EXPECT_EQ(n->numberOfRunningActions(), 1);
}

TEST_F(ActionsTest, RepeatForeverOfAnInstantRunsOncePerFrame) {
    Node* n = addNode();
    int calls = 0;
    // The repeated action uses no time, so the repeat has to stop after one pass per frame;
    // otherwise the first frame would never end.
    n->runAction(repeatForever(callFunc([&] { ++calls; })));
    frames(5);
    EXPECT_EQ(calls, 5);
}

TEST_F(ActionsTest, MoveStartsFromWhereTheNodeIsWhenItBegins) {
    Node* n = addNode();
    n->runAction(moveTo(1.0f, {60, 0}));
    n->setPosition(30, 0);  // before the first step
    frame();
    // The start is taken at the first step, not at runAction: from 30 there are 30 units left over
    // 60 frames, giving 30.5. A start taken at 0 would give 1.
    EXPECT_NEAR(n->position().x, 30.5f, 1e-3);
}

TEST_F(ActionsTest, EasedMoveOvershootsAndEndsExactly) {
    Node* n = addNode();
    n->runAction(easeBackOut(moveTo(1.0f, {100, 0})));
    frames(30);
    EXPECT_NEAR(n->position().x, 108.77f, 0.05f);
    frames(30);
    EXPECT_EQ(n->position().x, 100);
}

TEST_F(ActionsTest, ScaleToSetsBothAxes) {
    Node* n = addNode();
    n->runAction(scaleTo(0.5f, 2.0f, 3.0f));
    frames(15);
    EXPECT_NEAR(n->scaleX(), 1.5f, 1e-3);
    EXPECT_NEAR(n->scaleY(), 2.0f, 1e-3);
    frames(15);
    EXPECT_EQ(n->scaleX(), 2.0f);
    EXPECT_EQ(n->scaleY(), 3.0f);
}

struct FadeCase {
    const char* name;
    int from;
    // A plain function pointer, so each case builds its own action when its turn comes; the
    // lambdas in the table convert to it because they capture nothing.
    ActionPtr (*make)();
    int halfway, end;
};

TEST_F(ActionsTest, FadesLandOnExactOpacities) {
    // The halfway values fit a change cut toward zero and then added to the start: 255 to 250
    // gives 255 - 2 = 253, and 0 to 255 gives 127, while 255 to 0 gives 128.
    const FadeCase cases[] = {
        {"fadeTo 250", 255, [] { return fadeTo(1.0f, 250); }, 253, 250},
        {"fadeTo 254 from 0", 0, [] { return fadeTo(1.0f, 254); }, 127, 254},
        {"fadeIn", 0, [] { return fadeIn(1.0f); }, 127, 255},
        {"fadeOut", 255, [] { return fadeOut(1.0f); }, 128, 0},
        {"fadeOut from 100", 100, [] { return fadeOut(1.0f); }, 50, 0},
    };
    for (const auto& c : cases) {
        Node* n = addNode();
        n->setOpacity(c.from);
        n->runAction(c.make());
        frames(30);
        EXPECT_EQ(n->opacity(), c.halfway) << c.name;
        frames(30);
        EXPECT_EQ(n->opacity(), c.end) << c.name;
        EXPECT_EQ(n->numberOfRunningActions(), 0) << c.name;
    }
}

TEST_F(ActionsTest, StoppingAllActionsFromInsideACallbackGoesNoFurther) {
    Node* n = addNode();
    // The callback removes the very sequence that is running it, along with the move queued beside
    // it, so neither hide nor the move may take effect afterwards.
    n->runAction(sequence(callFunc([n] { n->stopAllActions(); }), hide()));
    n->runAction(moveTo(1.0f, {100, 0}));
    frame();
    EXPECT_TRUE(n->isVisible());
    EXPECT_EQ(n->numberOfRunningActions(), 0);
    frame();
    EXPECT_EQ(n->position().x, 0);
}

TEST_F(ActionsTest, ActionsAddedByACallbackBeginNextFrame) {
    Node* n = addNode();
    n->runAction(callFunc([n] { n->runAction(moveTo(6 * kFrame, {60, 0})); }));
    frame();
    EXPECT_EQ(n->position().x, 0);
    // The one action counted is the new move; it advances 10 units a frame once it begins.
    EXPECT_EQ(n->numberOfRunningActions(), 1);
    frame();
    EXPECT_NEAR(n->position().x, 10, 1e-3);
}

TEST_F(ActionsTest, InvalidDurationsAreTakenAsZeroWithAWarning) {
    Node* n = addNode();
    int calls = 0;
    n->runAction(sequence(delay(-1), moveTo(NAN, {7, 7}), fadeTo(INFINITY, 9),
                          callFunc([&] { ++calls; }), delay(0.5f)));
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(n->position(), Vec2(7, 7));
    EXPECT_EQ(n->opacity(), 9);
    EXPECT_EQ(warnings.size(), 3u);
    frames(29);  // the last delay got the whole first frame
    EXPECT_EQ(n->numberOfRunningActions(), 0);
}

TEST_F(ActionsTest, ActionsDieWithTheirNode) {
    Node* parent = addNode();
    Node* child = parent->addChild(std::make_unique<Node>(eng));
    int calls = 0;
    child->runAction(sequence(delay(0.1f), callFunc([&] { ++calls; })));
    // Detaching hands back ownership and reset destroys the parent with its child. The ten frames
    // that follow outlast the 0.1 s delay, so a surviving action would have made its call.
    screen->detachChild(parent).reset();
    frames(10);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(eng.actions().count(child), 0);
}

TEST_F(ActionsTest, ActionsWaitWhileTheNodeIsOffTheRunningTree) {
    auto loose = std::make_unique<Node>(eng);
    loose->runAction(moveTo(0.5f, {30, 0}));
    frames(10);
    EXPECT_EQ(loose->position().x, 0);
    Node* n = screen->addChild(std::move(loose));
    frames(15);
    // Half of the 30-frame move: the ten frames spent off the tree do not count, or x would be 25.
    EXPECT_NEAR(n->position().x, 15, 1e-3);
}

}  // namespace
