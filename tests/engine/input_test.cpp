/*
 * Feeds touches and keys straight into the engine's input dispatcher and checks who hears them and
 * in what order. Nodes on the running screen own the listeners, and delivery follows the drawing
 * order from the top down, so the tests build small trees and compare a log of names. A listener
 * that claims a touch receives its later moves and its end; one that also swallows keeps it from
 * those below. Blocking stops delivery to listeners but not to the observer.
 */
#include "engine/input.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

class InputTest : public CoreTest {
  protected:
    InputDispatcher& input() { return eng.input(); }

    // A one-by-one listener on `owner` that claims every touch and logs its name.
    void claimer(Node* owner, const std::string& name, bool swallow) {
        TouchListener l;
        l.swallow = swallow;
        // Takes a copy of the name, since the callback outlives the parameter it came from.
        l.onBegan = [this, name](Touch&) {
            log.push_back(name);
            return true;
        };
        l.onMoved = [this, name](Touch&) { log.push_back(name + ":moved"); };
        l.onEnded = [this, name](Touch&) { log.push_back(name + ":ended"); };
        input().addTouchListener(owner, l);
    }

    std::vector<std::string> log;
};

// Two sibling nodes A (added first) and B, with a claiming listener each.
struct OrderCase {
    const char* name;
    int zA, zB;
    bool swallowA, swallowB;
    bool raiseA;  // setLocalZOrder(zA) on A after both were added
    std::vector<std::string> expected;
};

TEST_F(InputTest, OneByOneListenersAreVisitedTopmostFirstAndSwallowingStops) {
    const OrderCase cases[] = {
        {"later sibling on top", 0, 0, false, false, false, {"B", "A"}},
        {"higher z on top", 1, 0, false, false, false, {"A", "B"}},
        {"swallowing top stops the touch", 0, 0, true, true, false, {"B"}},
        {"swallow below the top changes nothing above", 0, 0, true, false, false, {"B", "A"}},
        {"re-set z-order counts as latest added", 0, 0, false, true, true, {"A", "B"}},
        {"negative z under zero", -1, 0, true, false, false, {"B", "A"}},
    };
    for (const auto& c : cases) {
        log.clear();
        Node* a = addNode(c.zA);
        Node* b = addNode(c.zB);
        // Setting the same z again still moves A behind B in order of arrival, which puts it on
        // top of B.
        if (c.raiseA) a->setLocalZOrder(c.zA);
        // A is registered before B in every row, so the rows that differ in their result do so
        // because of the tree, not the registration order.
        claimer(a, "A", c.swallowA);
        claimer(b, "B", c.swallowB);
        input().touchDown(0, {1, 1});
        // Frees the touch id for the next row. The claimers have no callback for a cancel, so the
        // log stays as it was.
        input().touchCancel(0);
        EXPECT_EQ(log, c.expected) << c.name;
        // The returned owner is dropped at once, which destroys the node. Without this the
        // listeners of earlier rows would also log the next row's touch.
        screen->detachChild(a);
        screen->detachChild(b);
    }
}

// Nobody swallows, so one touch shows the whole order: a child comes before its parent, and the
// overlay at z 10 with its child comes before everything on the page, however deep.
TEST_F(InputTest, OverlaysAndChildrenComeBeforeWhatTheyCover) {
    Node* page = addNode();
    Node* deepButton =
        page->addChild(std::make_unique<Node>(eng))->addChild(std::make_unique<Node>(eng));
    Node* overlay = addNode(10);
    Node* overlayChild = overlay->addChild(std::make_unique<Node>(eng));
    claimer(page, "page", false);
    claimer(deepButton, "deep", false);
    claimer(overlay, "overlay", false);
    claimer(overlayChild, "overlayChild", false);
    input().touchDown(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"overlayChild", "overlay", "deep", "page"}));
}

TEST_F(InputTest, SeveralListenersOnOneNodeLaterRegisteredFirst) {
    Node* n = addNode();
    claimer(n, "first", false);
    claimer(n, "second", false);
    input().touchDown(0, {1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first"}));
}

TEST_F(InputTest, AClaimedTouchBringsItsMovesAndEndToTheClaimerOnly) {
    Node* below = addNode();
    Node* above = addNode();
    claimer(below, "below", false);
    TouchListener decline;
    Vec2 previous, start;
    // Logs, then returns false through the comma operator: this listener sees the touch begin but
    // does not claim it. Its move callback exists to show that no moves follow.
    decline.onBegan = [&](Touch&) { return log.push_back("above"), false; };
    decline.onMoved = [&](Touch&) { log.push_back("above:moved"); };
    input().addTouchListener(above, decline);
    // A second listener on the same node claims the touch too. It does not log, so it leaves the
    // expected list alone and just keeps the positions it is given.
    TouchListener watcher;
    watcher.onBegan = [](Touch&) { return true; };
    watcher.onMoved = [&](Touch& t) {
        previous = t.previousLocation;
        start = t.startLocation;
    };
    input().addTouchListener(below, watcher);

    input().touchDown(3, {5, 5});
    input().touchMove(3, {6, 7});
    input().touchMove(3, {8, 9});
    input().touchUp(3, {8, 9});
    EXPECT_EQ(log, (std::vector<std::string>{"above", "below", "below:moved", "below:moved",
                                             "below:ended"}));
    // The last move went from 6,7 to 8,9. The previous location is the one before that event,
    // while the start stays at 5,5 throughout.
    EXPECT_EQ(previous, Vec2(6, 7));
    EXPECT_EQ(start, Vec2(5, 5));
    EXPECT_TRUE(input().activeTouches().empty());
}

TEST_F(InputTest, PausedStoppedAndOutsideOwnersHearNothing) {
    Node* paused = addNode();
    Node* child = paused->addChild(std::make_unique<Node>(eng));
    auto loose = std::make_unique<Node>(eng);
    claimer(paused, "paused", false);
    claimer(child, "child", false);
    claimer(loose.get(), "loose", false);
    int keys = 0;
    input().addKeyListener(paused, {[&](KeyCode) { ++keys; }});
    // Pausing a node silences its own listeners but not its child's, which is why "child" is still
    // logged. The loose node was never added to the screen, so it is not running.
    paused->pause();
    input().touchDown(0, {1, 1});
    input().keyRelease(KeyCode::Back);
    EXPECT_EQ(log, (std::vector<std::string>{"child"}));
    EXPECT_EQ(keys, 0);
}

TEST_F(InputTest, AllAtOnceListenersGetTouchesNotSwallowed) {
    Node* n = addNode();
    std::vector<int> seen;
    MultiTouchListener m;
    m.onBegan = [&](const TouchList& ts) {
        for (auto& t : ts)
            seen.push_back(t->id);
    };
    input().addMultiTouchListener(n, m);
    Node* swallower = addNode();
    TouchListener l;
    l.swallow = true;
    // Claims touches to the right of 100 only. Swallowing takes effect when a touch is claimed, so
    // touch 2 at 150 is withheld from the other listener, while 1 and 3 pass through.
    l.onBegan = [](Touch& t) { return t.location.x > 100; };
    input().addTouchListener(swallower, l);
    input().touchDown(1, {50, 50});
    input().touchDown(2, {150, 50});
    input().touchDown(3, {60, 50});
    EXPECT_EQ(seen, (std::vector<int>{1, 3}));
}

TEST_F(InputTest, KeyReleasesReachEveryKeyListenerTopmostFirst) {
    Node* low = addNode();
    Node* high = addNode(5);
    std::vector<std::string> order;
    input().addKeyListener(low,
                           {[&](KeyCode k) { order.push_back("low" + std::to_string(int(k))); }});
    input().addKeyListener(high,
                           {[&](KeyCode k) { order.push_back("high" + std::to_string(int(k))); }});
    input().keyRelease(KeyCode::Back);
    // While input is blocked the second release reaches no one, so each listener appears once.
    input().setBlocked(true);
    input().keyRelease(KeyCode::Back);
    EXPECT_EQ(order, (std::vector<std::string>{"high6", "low6"}));
}

TEST_F(InputTest, ListenersMayRemoveThemselvesAndDestroyOthersMidDispatch) {
    Node* victim = addNode();
    Node* killer = addNode();
    int victimCalls = 0;
    TouchListener v;
    v.onBegan = [&](Touch&) { return ++victimCalls, true; };
    input().addTouchListener(victim, v);
    // Captured by reference because the id is known only after the listener has been added, and
    // the callback needs it to remove itself.
    int id = 0;
    TouchListener k;
    k.onBegan = [&](Touch&) {
        // Removing itself keeps the callback from running again with a dangling victim pointer. It
        // goes on using its captures afterwards, so the dispatcher has to keep a running callback
        // alive until it returns.
        input().removeListener(id);
        screen->detachChild(victim).reset();
        // The touch is not claimed, so the dispatcher would carry on to the victim, which was next
        // in order and has just been destroyed.
        return false;
    };
    id = input().addTouchListener(killer, k);
    input().touchDown(0, {1, 1});
    input().touchUp(0, {1, 1});
    input().touchDown(0, {1, 1});
    EXPECT_EQ(victimCalls, 0);
}

TEST_F(InputTest, ATouchListenerMayKeepItsTouch) {
    Node* n = addNode();
    TouchPtr kept;
    MultiTouchListener m;
    // Kept once, at the start. The later moves and the end update this same touch object, and
    // holding it keeps it valid after the dispatcher has let it go.
    m.onBegan = [&](const TouchList& ts) { kept = ts.front(); };
    input().addMultiTouchListener(n, m);
    input().touchDown(4, {1, 2});
    input().touchMove(4, {3, 4});
    input().touchUp(4, {5, 6});
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->location, Vec2(5, 6));
    EXPECT_EQ(kept->startLocation, Vec2(1, 2));
}

}  // namespace

namespace {

// Fingers move one event at a time: a finger that did not move in an event has its previous
// location where it is, so two-finger gestures read each finger's own movement once.
TEST_F(InputTest, AMoveOfOneFingerLeavesTheOthersStandingStill) {
    input().touchDown(1, {0, 0});
    input().touchDown(2, {100, 0});
    input().touchMove(1, {10, 0});
    input().touchMove(2, {120, 0});
    // Finger 2 went from 100 to 120 in the event before. When finger 1 moves on, finger 2's
    // previous location must catch up to 120, or its movement would be read a second time.
    input().touchMove(1, {20, 0});
    const auto& touches = input().activeTouches();
    EXPECT_EQ(touches.at(1)->previousLocation, Vec2(10, 0));
    EXPECT_EQ(touches.at(2)->previousLocation, Vec2(120, 0));
    EXPECT_EQ(touches.at(2)->location, Vec2(120, 0));
}

}  // namespace

namespace {

// What a recorder is told: every call as it was made, in order, whether or not anything could
// receive it, and a repeated touch id's cancel only as part of its new down.
TEST_F(InputTest, TheObserverIsToldOfEveryCallAsItWasMade) {
    claimer(addNode(0), "A", false);
    std::vector<std::string> seen;
    input().setObserver([&](const InputEvent& e) {
        // Indexed by the event kind, so the order must be that of the enumeration.
        const char* kinds[] = {"down", "move", "up", "cancel", "key"};
        std::string s = kinds[static_cast<int>(e.kind)];
        if (e.kind == InputEvent::Kind::Key)
            s += " " + std::to_string(static_cast<int>(e.key));
        else
            s += " " + std::to_string(e.id);
        if (e.kind != InputEvent::Kind::Cancel && e.kind != InputEvent::Kind::Key)
            s += " " + std::to_string(static_cast<int>(e.point.x)) + "," +
                 std::to_string(static_cast<int>(e.point.y));
        seen.push_back(s);
    });
    input().touchDown(0, {1, 2});
    // The observer sees just a second down, with no cancel in between, while the claimer hears a
    // new touch begin.
    input().touchDown(0, {3, 4});  // the same id again
    input().touchMove(0, {5, 6});
    input().setBlocked(true);  // a fade: nothing is delivered, everything is told
    input().touchUp(0, {7, 8});
    input().keyRelease(KeyCode::Back);
    // No touch with this id is down, and the call is still reported.
    input().touchCancel(3);
    input().setBlocked(false);
    const std::vector<std::string> expected = {"down 0 1,2", "down 0 3,4", "move 0 5,6",
                                               "up 0 7,8",   "key 6",      "cancel 3"};
    EXPECT_EQ(seen, expected);
    // There is no "A:ended", because the release came while input was blocked.
    EXPECT_EQ(log, (std::vector<std::string>{"A", "A", "A:moved"}));
}

}  // namespace
