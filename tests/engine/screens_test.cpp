/*
 * Checks when screen changes asked of the screen stack take effect, which screens run meanwhile,
 * and when the replaced ones are destroyed. A request only waits until a following frame applies
 * it, so tests ask, run a frame and then look at the stack. During a fade the old and new screens
 * both run with input blocked, and the old one is destroyed when the fade ends. Probe screens
 * report their destruction through flags local to the test, so a probe still on the stack must be
 * replaced before those flags go out of scope.
 */
#include "engine/screens.h"

#include <functional>
#include <string>
#include <vector>

#include "engine/actions.h"
#include "engine/input.h"
#include "tests/engine/core_fixture.h"

using namespace engine;

namespace {

// A screen whose destruction is seen, with a key listener counting releases.
class Probe : public Screen {
  public:
    Probe(Engine& engine, bool* destroyed, int* keys = nullptr)
        : Screen(engine), destroyed_(destroyed) {
        // The listener holds a copy of the pointer, and a null one means that releases are not
        // counted.
        engine.input().addKeyListener(this, {[keys](KeyCode) {
                                          if (keys) ++*keys;
                                      }});
    }
    ~Probe() override { *destroyed_ = true; }

  private:
    // Not owned. The destructor writes through it, so the flag must outlive the screen.
    bool* destroyed_;
};

class ScreensTest : public CoreTest {
  protected:
    ScreenStack& screens() { return eng.screens(); }
};

TEST_F(ScreensTest, ReplaceAskedInsideAHandlerWaitsForTheNextFrame) {
    bool firstGone = false, secondGone = false;
    screens().replace(std::make_unique<Probe>(eng, &firstGone));
    frame();
    Screen* first = screens().top();
    bool handlerRan = false;
    // Due after one frame, so the handler runs in the next frame() and its request is applied only
    // in the one after that.
    first->scheduleOnce(
        [&](float) {
            screens().replace(std::make_unique<Probe>(eng, &secondGone));
            // The screen whose handler this is lives on to the end of the handler and frame.
            handlerRan = first->isRunning();
        },
        kFrame, "go");
    frame();
    EXPECT_TRUE(handlerRan);
    EXPECT_FALSE(firstGone);
    EXPECT_EQ(screens().top(), first);
    frame();
    EXPECT_TRUE(firstGone);
    // The first screen is destroyed by now, so its pointer is only compared, never followed. The
    // new screen was built while the first was alive, so the two addresses differ.
    EXPECT_NE(screens().top(), first);
    EXPECT_TRUE(screens().top()->isRunning());
    EXPECT_FALSE(secondGone);
    screens().replace(Screen::create(eng));  // the probe goes while its flag still exists
    frame();
}

TEST_F(ScreensTest, FadeDarkensTheOldScreenThenShowsTheNewOneWithInputBlocked) {
    bool oldGone = false, newGone = false;
    int oldKeys = 0, newKeys = 0;
    screens().replace(std::make_unique<Probe>(eng, &oldGone, &oldKeys));
    frame();
    Screen* old = screens().top();
    auto incoming = std::make_unique<Probe>(eng, &newGone, &newKeys);
    Screen* next = incoming.get();
    int newTicks = 0;
    // Scheduled before the screen is shown, so ticks before the fade ends prove that the incoming
    // screen already runs under it.
    next->schedule([&](float) { ++newTicks; }, kFrame, "tick");
    screens().replaceWithFade(std::move(incoming), 1.0f);
    frame();  // the fade begins: both screens run

    EXPECT_TRUE(screens().inTransition());
    EXPECT_EQ(screens().top(), next);
    EXPECT_TRUE(next->isRunning());
    EXPECT_TRUE(old->isRunning());
    EXPECT_EQ(screens().fadeShownScreen(), old);
    EXPECT_TRUE(eng.input().isBlocked());
    eng.input().keyRelease(KeyCode::Back);
    // A sum of zero means that neither the leaving nor the incoming screen heard the key.
    EXPECT_EQ(oldKeys + newKeys, 0);

    // The frame that began the fade counts as its first. One second is 60 frames, so the shown
    // screen changes around frame 30: frame 29 still has the old one and frame 31 the new one.
    frames(28);  // 29 frames into the fade
    EXPECT_EQ(screens().fadeShownScreen(), old);
    EXPECT_GT(screens().fadeBlackness(), 0.9f);
    frames(2);  // past the midpoint
    EXPECT_EQ(screens().fadeShownScreen(), next);
    EXPECT_GT(screens().fadeBlackness(), 0.9f);
    EXPECT_FALSE(oldGone);
    EXPECT_GT(newTicks, 0);

    // This reaches frame 59, the last one on which the old screen must still be alive and running.
    frames(28);
    EXPECT_TRUE(screens().inTransition());
    EXPECT_LT(screens().fadeBlackness(), 0.1f);
    EXPECT_TRUE(old->isRunning());
    frame();  // one second of fade has passed
    EXPECT_FALSE(screens().inTransition());
    EXPECT_TRUE(oldGone);
    EXPECT_FALSE(eng.input().isBlocked());
    eng.input().keyRelease(KeyCode::Back);
    EXPECT_EQ(newKeys, 1);
    EXPECT_EQ(oldKeys, 0);
    screens().replace(Screen::create(eng));  // the probe goes while its flags still exist
    frame();
}

TEST_F(ScreensTest, TheLeavingScreenKeepsItsActionsAndCallbacksUntilTheFadeEnds) {
    bool oldGone = false;
    screens().replace(std::make_unique<Probe>(eng, &oldGone));
    frame();
    Screen* old = screens().top();
    Node* button = old->addChild(std::make_unique<Node>(eng));
    // The two scalings take 0.4 s together and so fit inside the 0.5 s fade, which lasts 30
    // frames.
    button->runAction(sequence(scaleTo(0.2f, 2.0f), scaleTo(0.2f, 1.0f)));
    int ticks = 0;
    old->schedule([&](float) { ++ticks; }, 0.1f, "tick");
    bool lateRan = false;
    old->scheduleOnce([&](float) { lateRan = old->isRunning(); }, 0.45f, "late");

    screens().replaceWithFade(Screen::create(eng), 0.5f);
    frame();  // the fade begins
    // Six frames, or 0.1 s, into the fade the button is halfway through growing from 1 to 2.
    frames(5);
    EXPECT_GT(button->scaleX(), 1.2f) << "the press feedback grows under the fade";
    // Frame 24 is 0.4 s, the end of the second scaling.
    frames(18);
    EXPECT_NEAR(button->scaleX(), 1.0f, 0.1f) << "and shrinks back";
    // Frame 28 is just past the 0.45 s callback, due on frame 27, and two frames short of the end
    // of the fade. The 0.1 s timer has come due on frames 6, 12, 18 and 24.
    frames(4);
    EXPECT_TRUE(lateRan) << "a callback due before the fade ends runs on a running screen";
    EXPECT_GE(ticks, 4);
    EXPECT_TRUE(screens().inTransition());
    EXPECT_TRUE(old->isRunning());
    frames(4);  // the fade is over
    EXPECT_FALSE(screens().inTransition());
    EXPECT_TRUE(oldGone);
}

// One kind of screen change, with the name that marks it in failure messages.
struct LeavingRequest {
    const char* name;
    std::function<void(ScreenStack&)> ask;
};

TEST_F(ScreensTest, AScreenChangeAskedByTheLeavingScreenIsDropped) {
    const LeavingRequest table[] = {
        {"replace", [this](ScreenStack& s) { s.replace(Screen::create(eng)); }},
        {"fade", [this](ScreenStack& s) { s.replaceWithFade(Screen::create(eng), 1.0f); }},
        {"push", [this](ScreenStack& s) { s.push(Screen::create(eng)); }},
        {"pop", [](ScreenStack& s) { s.pop(); }},
    };
    for (const auto& r : table) {
        // Timers and actions are both tried, since a request from either must be recognised as
        // coming from the leaving screen.
        for (bool fromAction : {false, true}) {
            SCOPED_TRACE(std::string(r.name) + (fromAction ? " from an action" : " from a timer"));
            screens().replace(Screen::create(eng));
            frame();
            Screen* old = screens().top();
            bool asked = false;
            auto ask = [&] {
                asked = true;
                r.ask(screens());
            };
            if (fromAction)
                old->runAction(sequence(delay(0.2f), callFunc(ask)));
            else
                old->scheduleOnce([&](float) { ask(); }, 0.2f, "ask");
            auto incoming = Screen::create(eng);
            Screen* next = incoming.get();
            screens().replaceWithFade(std::move(incoming), 0.5f);
            // The request is made 0.2 s in, at frame 12, and the fade lasts 30 frames. Looking at
            // frame 20 leaves time for a wrongly kept request to act.
            frames(20);
            EXPECT_TRUE(asked);
            EXPECT_FALSE(screens().hasPending());
            // An empty queue alone could mean that the request had been applied, but that would
            // have ended the fade early.
            EXPECT_TRUE(screens().inTransition());
            frames(12);
            EXPECT_FALSE(screens().inTransition());
            // Only the incoming screen remains, so a dropped push or pop left no trace on the
            // stack either.
            EXPECT_EQ(screens().stack(), (std::vector<Screen*>{next}));
        }
    }
}

TEST_F(ScreensTest, TheIncomingScreenMayStillChangeScreenDuringTheFade) {
    screens().replace(Screen::create(eng));
    frame();
    auto incoming = Screen::create(eng);
    Screen* next = incoming.get();
    bool gone = false;
    // Comes due on frame 6 of a 60-frame fade, so the change is asked while both screens are still
    // running.
    next->scheduleOnce([&](float) { screens().replace(std::make_unique<Probe>(eng, &gone)); }, 0.1f,
                       "go");
    screens().replaceWithFade(std::move(incoming), 1.0f);
    frames(10);
    // Only 10 of the 60 frames have run: the request cut the fade short.
    EXPECT_FALSE(screens().inTransition());
    EXPECT_NE(screens().top(), next);
    screens().replace(Screen::create(eng));  // the probe goes while its flag still exists
    frame();
    EXPECT_TRUE(gone);
}

TEST_F(ScreensTest, ATouchBegunDuringAFadeIsIgnoredUntilItEnds) {
    screens().replaceWithFade(Screen::create(eng), 0.2f);
    frame();
    int began = 0, ended = 0;
    TouchListener l;
    // The comma expression counts the touch and then returns true.
    l.onBegan = [&](Touch&) { return ++began, true; };
    l.onEnded = [&](Touch&) { ++ended; };
    eng.input().addTouchListener(screens().top(), l);
    eng.input().touchDown(0, {10, 10});
    // The fade lasts 12 frames, so it is well over while the finger is still down.
    frames(20);
    ASSERT_FALSE(screens().inTransition());
    // The press was never delivered, so the rest of that touch is withheld too, even though input
    // is open again.
    eng.input().touchMove(0, {20, 20});
    eng.input().touchUp(0, {20, 20});
    EXPECT_EQ(began, 0);
    EXPECT_EQ(ended, 0);
    // The same touch id works again once the ignored finger has been lifted.
    eng.input().touchDown(0, {10, 10});
    eng.input().touchUp(0, {10, 10});
    EXPECT_EQ(began, 1);
    EXPECT_EQ(ended, 1);
}

TEST_F(ScreensTest, PushSuspendsAndPopResumes) {
    bool aGone = false, bGone = false;
    screens().replace(std::make_unique<Probe>(eng, &aGone));
    frame();
    Screen* a = screens().top();
    screens().push(std::make_unique<Probe>(eng, &bGone));
    frame();
    Screen* b = screens().top();
    EXPECT_EQ(screens().stack(), (std::vector<Screen*>{a, b}));
    // The covered screen stays on the stack and alive, but stops running until the pop brings it
    // back.
    EXPECT_FALSE(a->isRunning());
    EXPECT_TRUE(b->isRunning());
    screens().pop();
    frame();
    EXPECT_TRUE(bGone);
    EXPECT_EQ(screens().stack(), (std::vector<Screen*>{a}));
    EXPECT_TRUE(a->isRunning());
    screens().pop();  // nothing below: stays
    frame();
    EXPECT_FALSE(aGone);
    EXPECT_EQ(screens().top(), a);
    screens().replace(Screen::create(eng));  // the probe goes while its flag still exists
    frame();
}

struct ReplaceCase {
    const char* name;
    bool fade;
};

TEST_F(ScreensTest, ReplacingWhilePushedReleasesTheWholeStack) {
    // Both ways of replacing must release the covered screen as well as the top one.
    for (auto c : {ReplaceCase{"plain", false}, ReplaceCase{"fade", true}}) {
        bool aGone = false, bGone = false, cGone = false;
        screens().replace(std::make_unique<Probe>(eng, &aGone));
        screens().push(std::make_unique<Probe>(eng, &bGone));
        frame();
        if (c.fade)
            screens().replaceWithFade(std::make_unique<Probe>(eng, &cGone), 0.5f);
        else
            screens().replace(std::make_unique<Probe>(eng, &cGone));
        // Enough for the 30 frames of the 0.5 s fade; the plain replacement needs only the first.
        frames(31);
        EXPECT_TRUE(aGone) << c.name;
        EXPECT_TRUE(bGone) << c.name;
        EXPECT_FALSE(cGone) << c.name;
        EXPECT_EQ(screens().stack().size(), 1u) << c.name;
        EXPECT_FALSE(screens().inTransition()) << c.name;
        screens().replace(Screen::create(eng));  // C goes while its flag still exists
        frame();
    }
}

TEST_F(ScreensTest, ARequestDuringAFadeFinishesTheFadeFirst) {
    bool aGone = false, bGone = false, cGone = false;
    screens().replace(std::make_unique<Probe>(eng, &aGone));
    frame();
    screens().replaceWithFade(std::make_unique<Probe>(eng, &bGone), 1.0f);
    // Stops 10 frames into a 60-frame fade, so the next request finds both screens alive.
    frames(10);
    screens().replace(std::make_unique<Probe>(eng, &cGone));
    frame();
    // One frame does both steps: ending the fade destroys A, and applying the request then
    // destroys B, which had just taken over.
    EXPECT_TRUE(aGone);
    EXPECT_TRUE(bGone);
    EXPECT_FALSE(cGone);
    EXPECT_FALSE(screens().inTransition());
    // Cutting a fade short must lift the input block too, or the new screen would stay deaf.
    EXPECT_FALSE(eng.input().isBlocked());
    screens().replace(Screen::create(eng));  // the probe goes while its flag still exists
    frame();
}

TEST_F(ScreensTest, ScreenChangesApplyEvenWhileTheLoopIsPaused) {
    eng.pauseLoop();
    auto s = Screen::create(eng);
    Screen* raw = s.get();
    screens().replace(std::move(s));
    frame();
    EXPECT_EQ(screens().top(), raw);
    // The frame applied the change without advancing engine time, so a paused loop holds back time
    // but not screen requests.
    EXPECT_EQ(eng.time(), 0);
}

}  // namespace
