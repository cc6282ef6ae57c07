// The window's events as the game sees them: the mouse is touch 0, fingers are touches of their
// own, the back keys are key code 6, and the program keeps quit, fullscreen and background.
#include <gtest/gtest.h>

#include "engine/engine.h"
#include "engine/sdl/events.h"

namespace {

using engine::sdl::EventMapper;
using Result = EventMapper::Result;

// Feeds hand-made SDL events to an EventMapper and checks what comes out on its two sides.
// Touches, keys and wheel turns go through the engine's input to listeners on a layer, which store
// them in the fixture's lists. Quit, fullscreen and background come back as the Result of the call
// and are left to the caller. The mapper remembers state between events, such as a held button,
// fingers that are down and suspension, so the order of the events in a test matters.
struct Seen {
    std::string what;  // "began", "moved", "ended", "cancelled"
    int id;
    float x, y;
};

// Holds an engine with one screen and one listening layer, plus the mapper under test. Each test
// gets a new fixture, so no held touch or key carries over.
class WindowEvents : public ::testing::Test {
  protected:
    void SetUp() override {
        auto screen = engine::Screen::create(eng_);
        // The layer becomes a child of the screen, and layer_ is a plain pointer to it. It stays
        // good when the screen is moved into runFirst below, since the move hands over the screen
        // and does not copy it.
        layer_ = screen->addChild(engine::Layer::create(eng_));
        engine::TouchListener l;
        l.onBegan = [this](engine::Touch& t) { return record("began", t), true; };
        // A began callback has to answer with a bool; the comma records the touch first and then
        // yields true.
        l.onMoved = [this](engine::Touch& t) { record("moved", t); };
        l.onEnded = [this](engine::Touch& t) { record("ended", t); };
        l.onCancelled = [this](engine::Touch& t) { record("cancelled", t); };
        eng_.input().addTouchListener(layer_, l);
        eng_.input().addKeyListener(layer_, {[this](engine::KeyCode k) { keys_.push_back(k); }});
        eng_.input().addWheelListener(layer_, {[this](engine::Vec2 at, float n) {
                                          wheels_.push_back({"wheel", 0, at.x, n});
                                      }});
        eng_.screens().runFirst(std::move(screen));
        // One frame runs before a test sends its first event, so the events meet a screen that is
        // already in place.
        eng_.step(1.0f / 60);
    }
    void record(const char* what, const engine::Touch& t) {
        seen_.push_back({what, t.id, t.location.x, t.location.y});
    }
    // A 512 x 384 window: half the design size in each direction.
    Result send(const SDL_Event& e) { return mapper_.handle(e, 512, 384); }

    // SDL_Event is a union, so the type decides which member may be filled. For a motion event the
    // button argument is ignored.
    static SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT,
                           Uint32 which = 0) {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_MOUSEMOTION) {
            e.motion.x = x;
            e.motion.y = y;
            e.motion.which = which;
        } else {
            e.button.x = x;
            e.button.y = y;
            e.button.button = button;
            e.button.which = which;
        }
        return e;
    }
    // SDL gives finger positions as fractions of the window from 0 to 1, not in window points as
    // for the mouse.
    static SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    static SDL_Event key(Uint32 type, SDL_Keycode sym, Uint16 mod = 0, Uint8 repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        e.key.repeat = repeat;
        return e;
    }
    static SDL_Event window(Uint8 event) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = event;
        return e;
    }

    engine::Engine eng_;
    engine::Layer* layer_ = nullptr;
    // Takes the engine's input, so it has to be declared after eng_: members are built in the
    // order of their declaration.
    EventMapper mapper_{eng_.input(), {1024, 768}};
    std::vector<Seen> seen_;
    std::vector<engine::KeyCode> keys_;
    std::vector<Seen> wheels_;  // x: the pointer's design x; y: the notches
};

TEST_F(WindowEvents, TheMouseIsTouchZeroInDesignPoints) {
    send(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    send(mouse(SDL_MOUSEMOTION, 256, 192));
    send(mouse(SDL_MOUSEBUTTONUP, 512, 384));
    ASSERT_EQ(seen_.size(), 3u);
    // Window points (y down) stretched to the design area (y up).
    EXPECT_EQ(seen_[0].what, "began");
    EXPECT_EQ(seen_[0].id, 0);
    EXPECT_FLOAT_EQ(seen_[0].x, 0);
    // The top edge of the window is y 0, but the top of the design area is 768.
    EXPECT_FLOAT_EQ(seen_[0].y, 768);
    EXPECT_EQ(seen_[1].what, "moved");
    // The x of 256 in a window 512 wide doubles to 512 of 1024. The y of 192 doubles to 384 and is
    // then taken from 768, which leaves 384.
    EXPECT_FLOAT_EQ(seen_[1].x, 512);
    EXPECT_FLOAT_EQ(seen_[1].y, 384);
    EXPECT_EQ(seen_[2].what, "ended");
    EXPECT_FLOAT_EQ(seen_[2].x, 1024);
    EXPECT_FLOAT_EQ(seen_[2].y, 0);
}

TEST_F(WindowEvents, MouseEventsThatAreNotTheMousesTouchAreDropped) {
    send(mouse(SDL_MOUSEMOTION, 10, 10));                        // no button held
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT));  // not the left button
    // SDL can make mouse events out of finger events and marks them with this id. If they got
    // through, one finger would arrive as two touches.
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));  // from a finger
    send(mouse(SDL_MOUSEBUTTONUP, 10, 10));  // up with nothing down
    EXPECT_TRUE(seen_.empty());

    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    // The real button is held by now, so these two would move and end its touch if the mapper did
    // not look at where they come from.
    send(mouse(SDL_MOUSEMOTION, 20, 20, 0, SDL_TOUCH_MOUSEID));
    send(mouse(SDL_MOUSEBUTTONUP, 20, 20, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID));
    ASSERT_EQ(seen_.size(), 1u);  // only the real press
    EXPECT_EQ(seen_[0].what, "began");
}

TEST_F(WindowEvents, FingersAreTouchesOfTheirOwn) {
    // The finger ids are SDL's own and can be large; the game sees other ids, which must differ
    // from each other and from the mouse's 0.
    send(finger(SDL_FINGERDOWN, 9001, 0.25f, 0.5f));
    send(finger(SDL_FINGERDOWN, 42, 0.75f, 0.5f));
    send(mouse(SDL_MOUSEBUTTONDOWN, 0, 0));
    send(finger(SDL_FINGERMOTION, 42, 1.0f, 0.0f));
    send(finger(SDL_FINGERUP, 9001, 0.25f, 0.5f));
    send(finger(SDL_FINGERUP, 7, 0.5f, 0.5f));  // never went down
    // Two fingers down, the mouse down, one move and one release make five. The release of finger
    // 7 adds nothing.
    ASSERT_EQ(seen_.size(), 5u);
    int first = seen_[0].id, second = seen_[1].id;
    EXPECT_NE(first, 0);
    EXPECT_NE(second, 0);
    EXPECT_NE(first, second);
    // A quarter of 1024 is 256, and half of 768 is 384.
    EXPECT_FLOAT_EQ(seen_[0].x, 256);
    EXPECT_FLOAT_EQ(seen_[0].y, 384);
    EXPECT_EQ(seen_[2].id, 0);  // the mouse, beside the fingers
    EXPECT_EQ(seen_[3].what, "moved");
    EXPECT_EQ(seen_[3].id, second);
    // The fraction 1, 0 is the top right corner of the window, so the flipped y gives the full
    // 768.
    EXPECT_FLOAT_EQ(seen_[3].x, 1024);
    EXPECT_FLOAT_EQ(seen_[3].y, 768);
    EXPECT_EQ(seen_[4].what, "ended");
    EXPECT_EQ(seen_[4].id, first);

    // Leaving for the background ends what is still down: finger 42 and the mouse.
    mapper_.cancelTouches();
    EXPECT_EQ(eng_.input().activeTouches().size(), 0u);
}

TEST_F(WindowEvents, KeysReleaseTheGamesKeyCodes) {
    using K = engine::KeyCode;
    struct Case {
        SDL_Keycode sym;
        K code;  // None: nothing reaches the game
    };
    // Several keys share a code: three lead to Back and two to Enter. A letter still arrives, as
    // Other, while F11 and Alt stay hidden from the game.
    const Case cases[] = {
        {SDLK_ESCAPE, K::Back},  {SDLK_BACKSPACE, K::Back}, {SDLK_AC_BACK, K::Back},
        {SDLK_RETURN, K::Enter}, {SDLK_KP_ENTER, K::Enter}, {SDLK_SPACE, K::Space},
        {SDLK_MENU, K::Menu},    {SDLK_a, K::Other},        {SDLK_F11, K::None},
        {SDLK_LALT, K::None},
    };
    for (const Case& c : cases) {
        // Emptied for each key, so the comparison below sees only that key's release.
        keys_.clear();
        // F11 acts on the press, whereas the game's keys act on the release.
        EXPECT_EQ(send(key(SDL_KEYDOWN, c.sym)),
                  c.sym == SDLK_F11 ? Result::ToggleFullscreen : Result::None);
        EXPECT_TRUE(keys_.empty()) << "a press releases nothing";
        send(key(SDL_KEYUP, c.sym));
        if (c.code == K::None)
            EXPECT_TRUE(keys_.empty()) << c.sym;
        else
            EXPECT_EQ(keys_, std::vector<K>{c.code}) << c.sym;
    }
}

TEST_F(WindowEvents, AltEnterTogglesFullscreenAndReleasesNoEnter) {
    EXPECT_EQ(send(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT)), Result::ToggleFullscreen);
    // A held key sends further presses with the repeat flag set. Without the check for it, the
    // window would flip back and forth.
    EXPECT_EQ(send(key(SDL_KEYDOWN, SDLK_RETURN, KMOD_LALT, 1)), Result::None);  // key repeat
    // The toggle happened on the press, so this release must be swallowed, or the game would take
    // it as an Enter.
    send(key(SDL_KEYUP, SDLK_RETURN, KMOD_LALT));
    EXPECT_TRUE(keys_.empty());
    send(key(SDL_KEYUP, SDLK_RETURN));  // a later plain Enter is the game's again
    EXPECT_EQ(keys_, std::vector<engine::KeyCode>{engine::KeyCode::Enter});
}

// The wheel turns where the pointer is, up as positive; a flipped wheel (natural scrolling) turns
// the other way, a burst of notches counts as three at most, and the touch mouse turns nothing.
TEST_F(WindowEvents, TheWheelTurnsNotchesAtThePointer) {
    auto wheel = [](float y, int x, Uint32 direction = SDL_MOUSEWHEEL_NORMAL, Uint32 which = 0) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // The half notch lives only in preciseY: the cast to an integer below turns -0.5 into 0. A
        // mapper that read the integer field would lose that turn.
        e.wheel.preciseY = y;
        e.wheel.y = static_cast<Sint32>(y);
        e.wheel.mouseX = x;
        e.wheel.mouseY = 192;
        e.wheel.direction = direction;
        e.wheel.which = which;
        return e;
    };
    send(wheel(1, 256));
    send(wheel(-0.5f, 128));
    send(wheel(2, 0, SDL_MOUSEWHEEL_FLIPPED));
    send(wheel(40, 512));
    send(wheel(0, 10));
    send(wheel(1, 10, SDL_MOUSEWHEEL_NORMAL, SDL_TOUCH_MOUSEID));
    // Six events give four turns, because the one with no movement and the one from the touch
    // mouse are dropped.
    ASSERT_EQ(wheels_.size(), 4u);
    EXPECT_FLOAT_EQ(wheels_[0].x, 512);
    EXPECT_FLOAT_EQ(wheels_[0].y, 1);
    EXPECT_FLOAT_EQ(wheels_[1].x, 256);
    EXPECT_FLOAT_EQ(wheels_[1].y, -0.5f);
    // Two notches on a flipped wheel change sign and become -2.
    EXPECT_FLOAT_EQ(wheels_[2].y, -2);
    EXPECT_FLOAT_EQ(wheels_[3].x, 1024);
    // The burst of 40 is cut to 3.
    EXPECT_FLOAT_EQ(wheels_[3].y, 3);

    mapper_.setSuspended(true);
    send(wheel(1, 256));
    EXPECT_EQ(wheels_.size(), 4u) << "the wheel reaches nothing in the background";
}

// Suspension holds back the game's input but not the results meant for the program. Without the
// restored event, the program could not learn that it is time to resume.
TEST_F(WindowEvents, NothingReachesTheGameInTheBackground) {
    mapper_.setSuspended(true);
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    send(mouse(SDL_MOUSEBUTTONUP, 10, 10));
    send(finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f));
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    EXPECT_TRUE(seen_.empty());
    EXPECT_TRUE(keys_.empty());
    // The program's own keys and window events still count.
    EXPECT_EQ(send(key(SDL_KEYDOWN, SDLK_F11)), Result::ToggleFullscreen);
    EXPECT_EQ(send(window(SDL_WINDOWEVENT_RESTORED)), Result::ReturnToForeground);

    mapper_.setSuspended(false);
    send(mouse(SDL_MOUSEBUTTONDOWN, 10, 10));
    send(key(SDL_KEYUP, SDLK_ESCAPE));
    // Counts only the press sent after suspension ended, so the earlier one was dropped and not
    // kept for later.
    EXPECT_EQ(seen_.size(), 1u);
    EXPECT_EQ(keys_, std::vector<engine::KeyCode>{engine::KeyCode::Back});
}

TEST_F(WindowEvents, WindowEventsBecomeQuitAndBackground) {
    struct Case {
        Uint8 event;
        Result result;
    };
    // The rows run one after another on the same mapper. Minimized and focus lost each give
    // EnterBackground in turn, so the caller has to cope with the same result twice in a row.
    const Case cases[] = {
        {SDL_WINDOWEVENT_CLOSE, Result::Quit},
        {SDL_WINDOWEVENT_MINIMIZED, Result::EnterBackground},
        {SDL_WINDOWEVENT_FOCUS_LOST, Result::EnterBackground},
        {SDL_WINDOWEVENT_RESTORED, Result::ReturnToForeground},
        {SDL_WINDOWEVENT_FOCUS_GAINED, Result::ReturnToForeground},
        {SDL_WINDOWEVENT_RESIZED, Result::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(send(window(c.event)), c.result) << int(c.event);
    // Quitting the application is a separate SDL event from closing the window, and both have to
    // give Quit.
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_EQ(send(quit), Result::Quit);
    SDL_Event away{};
    away.type = SDL_APP_DIDENTERBACKGROUND;
    EXPECT_EQ(send(away), Result::EnterBackground);
}

}  // namespace
