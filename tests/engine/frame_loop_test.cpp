// The frame loop body every SDL platform runs: fixed steps as the clock says, a late frame run as
// one, nothing stepped or caught up while away or held, only a changed frame drawn, and the
// program's own events handed to its hooks.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <string>

#include "engine/engine.h"
#include "engine/node.h"
#include "engine/sdl/frame_loop.h"
#include "engine/sdl/sdl_renderer.h"

namespace {

using engine::sdl::FrameLoop;

constexpr double kStep = 1.0 / 60;

// Counts the calls, and that each was handed the loop's engine.
class CountingApp : public engine::Application {
  public:
    explicit CountingApp(engine::Engine& eng) : eng_(eng) {}
    bool applicationDidFinishLaunching(engine::Engine& eng) override {
        EXPECT_EQ(&eng, &eng_);
        auto screen = engine::Screen::create(eng);
        screen->addChild(engine::Layer::create(eng));
        eng.screens().runFirst(std::move(screen));
        return true;
    }
    void applicationDidEnterBackground(engine::Engine& eng) override {
        EXPECT_EQ(&eng, &eng_);
        ++away;
    }
    void applicationWillEnterForeground(engine::Engine& eng) override {
        EXPECT_EQ(&eng, &eng_);
        ++back;
    }
    int away = 0, back = 0;

  private:
    engine::Engine& eng_;
};

class FrameLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
            GTEST_SKIP() << "no video: " << SDL_GetError();
        window_ = SDL_CreateWindow("frame loop test", 0, 0, 256, 192, SDL_WINDOW_HIDDEN);
        ASSERT_TRUE(window_) << SDL_GetError();
        std::string error;
        renderer_ =
            engine::sdl::SdlRenderer::forWindow(window_, false, eng_.assets(), {1024, 768}, &error);
        ASSERT_TRUE(renderer_) << error;
        FrameLoop::Hooks hooks;
        hooks.hidden = [this] { return hidden_; };
        hooks.covered = [this] { return covered_; };
        hooks.holdsGame = [this] { return held_; };
        hooks.quit = [this] {
            ++quits_;
            loop_->stop();
        };
        hooks.longFrame = [this](const engine::StepClock::Due& due) {
            dropped_ = due.droppedSeconds;
        };
        hooks.returned = [this](double seconds) { away_ = seconds; };
        loop_ = std::make_unique<FrameLoop>(
            eng_, app_, window_, *renderer_, [this] { return now_; }, static_cast<float>(kStep),
            std::move(hooks));
        loop_->launch();
        flushEvents();
    }
    void TearDown() override {
        loop_.reset();
        renderer_.reset();
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    // The window's own events (shown, exposed) are not the test's.
    void flushEvents() { SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT); }
    void push(Uint32 type) {
        SDL_Event e{};
        e.type = type;
        SDL_PushEvent(&e);
    }
    FrameLoop::Frame frameAfter(double seconds) {
        now_ += seconds;
        return loop_->frame();
    }

    engine::Engine eng_;
    CountingApp app_{eng_};
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::sdl::SdlRenderer> renderer_;
    std::unique_ptr<FrameLoop> loop_;
    double now_ = 100;
    bool hidden_ = false, covered_ = false, held_ = false;
    int quits_ = 0;
    // Minus one is a value that no test expects, so a hook that was not called shows up as a
    // failure.
    double dropped_ = -1, away_ = -1;
};

TEST_F(FrameLoopTest, StepsFollowTheClockAndALateFrameRunsAsOne) {
    struct Case {
        const char* name;
        double clock;  // wall time since the frame before
        int steps;
        int frameRate;  // what the rules that ask how fast frames come see
    };
    const Case cases[] = {
        {"a frame on time", kStep, 1, 60},
        {"a frame faster than the step", kStep / 2, 0, 60},
        {"the rest of that step", kStep / 2, 1, 60},
        {"a late frame catches up as one", 3 * kStep, 3, 20},
        {"a stall catches up the longest frame only", 0.5, engine::kMaxFrameSteps, 2},
        // One step, as most frames of a 50 fps device run, yet the game is told 50.
        {"a frame at 50 fps", 0.02, 1, 50},
        {"a 60 Hz frame that came 0.8 ms late", kStep + 0.0008, 1, 60},
        {"a frame at 54 fps", 1.0 / 54, 1, 54},
    };
    for (const Case& c : cases) {
        FrameLoop::Frame f = frameAfter(c.clock);
        EXPECT_EQ(f.steps, c.steps) << c.name;
        EXPECT_EQ(eng_.frameRate(), c.frameRate) << c.name;
        if (f.steps > 0) {
            EXPECT_EQ(f.frameRate, c.frameRate) << c.name;
        }
    }
    EXPECT_NEAR(dropped_, 0.5 - engine::kLongestFrame, 1e-6);
    // The launch frame too.
    EXPECT_EQ(eng_.frames(), 1u + 1 + 1 + 3 + engine::kMaxFrameSteps + 1 + 1 + 1);
}

TEST_F(FrameLoopTest, AwayOrHeldNothingStepsAndTheTimeIsNotCaughtUp) {
    push(SDL_APP_DIDENTERBACKGROUND);
    EXPECT_EQ(frameAfter(kStep).steps, 0);
    EXPECT_TRUE(loop_->inBackground());
    EXPECT_EQ(frameAfter(2.0).steps, 0);
    EXPECT_EQ(app_.away, 1);
    push(SDL_APP_DIDENTERFOREGROUND);
    EXPECT_EQ(frameAfter(0.5).steps, 0) << "the time away was caught up";
    EXPECT_EQ(app_.back, 1);
    // Counted from the pass that saw the background event to the one that saw the return: 2.0 +
    // 0.5. The step's time before leaving is not part of it.
    EXPECT_NEAR(away_, 2.5, 1e-9);
    EXPECT_EQ(frameAfter(kStep).steps, 1);

    held_ = true;
    // The hold is asked for through a hook on each pass, so setting the flag is enough and no
    // event is needed.
    EXPECT_EQ(frameAfter(1.0).steps, 0);
    held_ = false;
    EXPECT_EQ(frameAfter(kStep).steps, 1) << "the time held was caught up";
}

TEST_F(FrameLoopTest, OnlyAChangedFrameIsDrawnAndAHiddenOneNever) {
    EXPECT_TRUE(frameAfter(kStep).presented) << "the first frame";
    EXPECT_FALSE(frameAfter(kStep).presented) << "nothing changed";
    eng_.screens().top()->children().front()->setPosition({10, 10});
    EXPECT_TRUE(frameAfter(kStep).presented) << "a node moved";
    hidden_ = true;
    // Moved while hidden, so there is a change waiting that must still not be drawn.
    eng_.screens().top()->children().front()->setPosition({20, 20});
    EXPECT_FALSE(frameAfter(kStep).presented) << "hidden";
    hidden_ = false;
    EXPECT_TRUE(frameAfter(kStep).presented) << "shown again: drawn whatever changed";
    // Exactly the three passes above that reported presented; the skipped ones leave the count
    // alone.
    EXPECT_EQ(loop_->framesDrawn(), 3u);
}

// The page's cover over the game: the game goes on behind it, undrawn, and still comes back from
// the background while covered (a hidden output would keep it away).
TEST_F(FrameLoopTest, UnderACoverTheGameRunsUndrawn) {
    EXPECT_TRUE(frameAfter(kStep).presented) << "the first frame";
    covered_ = true;
    eng_.screens().top()->children().front()->setPosition({10, 10});
    FrameLoop::Frame f = frameAfter(kStep);
    EXPECT_EQ(f.steps, 1);
    EXPECT_FALSE(f.presented) << "covered";
    push(SDL_APP_DIDENTERBACKGROUND);
    frameAfter(kStep);
    push(SDL_APP_DIDENTERFOREGROUND);
    frameAfter(kStep);
    EXPECT_FALSE(loop_->inBackground()) << "the cover kept the game away";
    EXPECT_EQ(frameAfter(kStep).steps, 1);
    covered_ = false;
    EXPECT_TRUE(frameAfter(kStep).presented) << "uncovered: drawn whatever changed";
    EXPECT_FALSE(frameAfter(kStep).presented) << "nothing changed since";
}

TEST_F(FrameLoopTest, QuittingIsThePlatformsAndStopsTheFrame) {
    push(SDL_QUIT);
    FrameLoop::Frame f = frameAfter(kStep);
    EXPECT_EQ(quits_, 1);
    EXPECT_TRUE(loop_->stopped());
    // A whole step was due and the first picture was still to be drawn, yet the pass that handles
    // the quit does neither.
    EXPECT_EQ(f.steps, 0);
    EXPECT_FALSE(f.presented);
}

}  // namespace
