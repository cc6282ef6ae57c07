/*
 * Turns SDL events and clock time into game steps and drawn pictures, one pass per call of
 * frame(). Both frame() and waitForEvent() pass events to handle(), which alone changes
 * background_; that flag then decides whether the game steps. Drawing is decided apart from
 * stepping, so a game in the background whose output can still be seen is redrawn when something
 * changes. launch() comes before the first frame(), since it starts the application and then the
 * clock.
 */
#include "engine/sdl/frame_loop.h"

#include "engine/sdl/sdl_renderer.h"

namespace engine::sdl {

namespace {

bool ask(const std::function<bool()>& hook) {
    return hook && hook();
}

}  // namespace

// stepClock_ is started from the member clock_, because the parameter has been moved from by then;
// this relies on clock_ being declared before stepClock_ in the class.
FrameLoop::FrameLoop(Engine& eng, Application& app, SDL_Window* window, SdlRenderer& renderer,
                     std::function<double()> clock, float step, Hooks hooks)
    : eng_(eng),
      app_(app),
      window_(window),
      renderer_(renderer),
      clock_(std::move(clock)),
      step_(step),
      hooks_(std::move(hooks)),
      events_(eng.input(), eng.renderConfig().designResolution),
      stepClock_(kStepPeriod, kLongestFrame, clock_()) {
    redraw_.setOpaqueCore([this](const Node& node) { return renderer_.opaqueCore(node); });
}

void FrameLoop::launch() {
    app_.applicationDidFinishLaunching(eng_);
    eng_.step(0);
    stepClock_.restart(clock_());
}

void FrameLoop::handle(const SDL_Event& e) {
    if (losesDrawing(e)) redraw_.invalidate();
    if (hooks_.keepFromGame && hooks_.keepFromGame(e)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    switch (events_.handle(e, w, h)) {
        case EventMapper::Result::Quit:
            if (hooks_.quit) hooks_.quit();
            break;
        case EventMapper::Result::ToggleFullscreen:
            if (hooks_.toggleFullscreen) hooks_.toggleFullscreen();
            break;
        case EventMapper::Result::EnterBackground:
            // A repeated background event is ignored, so awaySince_ keeps the moment the game
            // first left.
            if (!background_) {
                background_ = true;
                awaySince_ = clock_();
                events_.cancelTouches();
                events_.setSuspended(true);
                app_.applicationDidEnterBackground(eng_);
            }
            break;
        case EventMapper::Result::ReturnToForeground:
            // A minimised window that gets an event of its own is still away.
            if (background_ && !ask(hooks_.hidden)) {
                background_ = false;
                events_.setSuspended(false);
                app_.applicationWillEnterForeground(eng_);
                // Restarted after the application's own return work, so the time that work takes
                // brings no catch-up steps.
                stepClock_.restart(clock_());
                if (hooks_.returned) hooks_.returned(clock_() - awaySince_);
            }
            break;
        case EventMapper::Result::None:
            break;
    }
}

void FrameLoop::waitForEvent(int ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) handle(e);
}

FrameLoop::Frame FrameLoop::frame() {
    Frame done;
    SDL_Event e;
    // stopped_ is tested before each poll: once a hook has called stop(), the events behind it
    // stay in SDL's queue.
    while (!stopped_ && SDL_PollEvent(&e))
        handle(e);
    if (stopped_) return done;

    if (!background_) {
        if (ask(hooks_.holdsGame)) {
            // Restarting on every held frame keeps the held time from turning into due steps; the
            // stepped hook still hears of 0 steps.
            stepClock_.restart(clock_());
        } else {
            StepClock::Due due = stepClock_.advance(clock_());
            if (due.longFrame && hooks_.longFrame) hooks_.longFrame(due);
            // The game is told the frame rate this frame's real interval makes, not only its
            // steps: a 50 fps device runs most of its frames in one step, yet is below 55 fps.
            eng_.runFrame(due.steps, step_, due.frameRate);
            done.steps = due.steps;
            done.frameRate = due.frameRate;
        }
        if (hooks_.stepped) hooks_.stepped(done.steps, done.frameRate);
    }

    if (ask(hooks_.overChanged)) redraw_.invalidate();
    if (ask(hooks_.hidden) || ask(hooks_.covered)) {
        redraw_.invalidate();
    } else if (redraw_.needsRedraw(eng_.screens())) {
        // The still part is handed over before either draw call, since both prepare the still
        // picture from it.
        renderer_.setStillPart(redraw_.hasStillPart(), redraw_.firstMoving(),
                               redraw_.stillSignature());
        if (!redraw_.changedWhole() && !ask(hooks_.overShown))
            renderer_.drawChanged(eng_.screens(), redraw_.damage());
        else
            renderer_.drawFrame(eng_.screens());
        if (hooks_.drawOver) hooks_.drawOver();
        renderer_.present();
        done.presented = true;
        ++drawn_;
    }
    return done;
}

}  // namespace engine::sdl
